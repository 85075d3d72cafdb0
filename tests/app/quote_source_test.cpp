// A source described in the site configuration, reading the answers of the
// shapes real sources give: configuration x answer -> what the banner shows.
#include "../web/qstring_print.h"
#include "app/quote_source_config.h"
#include "app/site_config.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace brivana {
namespace {

// A configuration file made of the given keys.
SiteConfig Config(const QString& keys) {
    QString problem;
    SiteConfig config = ParseSiteConfig(
        (QStringLiteral("<?xml version=\"1.0\"?><Website><WebsiteName>x</WebsiteName>") + keys +
         QStringLiteral("</Website>"))
            .toUtf8(),
        &problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    return config;
}

const QString kChart = QStringLiteral(
    "<Format>json</Format><Reachability>none</Reachability>"
    "<QuoteAddress>https://chart.test/v8/finance/chart/{SYMBOL}?range=1d</QuoteAddress>"
    "<InvalidWhen>status:404</InvalidWhen><TradeTimeFormat>unix</TradeTimeFormat>"
    "<TimeZone>chart.result.0.meta.exchangeTimezoneName</TimeZone>"
    "<LastTrade>chart.result.0.meta.regularMarketPrice</LastTrade>"
    "<TradeTime>chart.result.0.meta.regularMarketTime</TradeTime>"
    "<Volume>chart.result.0.meta.regularMarketVolume</Volume>"
    "<PrevClose>chart.result.0.meta.previousClose</PrevClose>");
// 2026-12-11 16:00 New York (EST) is 21:00 UTC.
const QString kChartAnswer = QStringLiteral(
    R"({"chart":{"result":[{"meta":{"currency":"USD","regularMarketPrice":117.25,)"
    R"("regularMarketTime":1797022800,"exchangeTimezoneName":"America/New_York",)"
    R"("regularMarketVolume":999999999999,"previousClose":118,"chartPreviousClose":90.5}}],)"
    R"("error":null}})");

// The chart source that also reads the day's prices, and its answer with the
// day's arrays (`arrays` follows the meta object).
const QString kChartDay =
    kChart + QStringLiteral("<IntradayTimes>chart.result.0.timestamp</IntradayTimes>"
                            "<IntradayPrices>chart.result.0.indicators.quote.0.close"
                            "</IntradayPrices>");
QString ChartAnswerWith(const char* arrays) {
    QString answer = kChartAnswer;
    return answer.replace(QStringLiteral("\"chartPreviousClose\":90.5}"),
                          QStringLiteral("\"chartPreviousClose\":90.5},") + arrays);
}

const QString kKeyed = QStringLiteral(
    "<Format>json</Format><QuoteAddress>https://key.test/quote?symbol={SYMBOL}&amp;token={KEY}"
    "</QuoteAddress><InvalidWhen>zero:LastTrade</InvalidWhen><TradeTimeFormat>unix"
    "</TradeTimeFormat><TimeZone>America/New_York</TimeZone><LastTrade>c</LastTrade>"
    "<TradeTime>t</TradeTime><PrevClose>pc</PrevClose>");

const QString kCsv = QStringLiteral(
    "<Format>csv</Format><SymbolColumn>Symbol</SymbolColumn>"
    "<TradeTimeFormat>yyyy-MM-dd HH:mm:ss</TradeTimeFormat><TimeZone>Europe/Berlin</TimeZone>"
    "<LastTrade>Close</LastTrade><TradeTime>Date+Time</TradeTime><Volume>#8</Volume>"
    "<PrevClose>Open</PrevClose><NumberFormat>de_DE</NumberFormat>");
const QString kCsvAnswer =
    QStringLiteral("Symbol;Date;Time;Open;High;Low;Close;Volume\r\n"
                   "SAP.DE;2026-12-11;17:35:00;\"1.234,50\";1.240;1.230;1.236,75;2.345.678\r\n"
                   "BMW.DE;N/D;N/D;N/D;N/D;N/D;N/D;N/D\r\n");

struct Case {
    const char* name;
    QString keys;
    QString symbol;
    long status;
    QString body;
    QuoteReading::Outcome outcome;
    // last, time as shown, bid, ask, volume, previous close; "-" for no value
    std::array<const char*, 6> shown;
    std::vector<DayPoint> day = {}; // the day's prices
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const QString kHtmlPage =
    QStringLiteral("<html><td>Last:</td><td> 12.5 </td><td>Time</td><td>4:00PM</td>"
                   "<p>Bid [7.25] Ask [7.5]</p></html>");

class ReadQuoteTable : public ::testing::TestWithParam<Case> {};

TEST_P(ReadQuoteTable, ShowsWhatTheAnswerSays) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Case& c = GetParam();
    const QuoteSource source = QuoteSourceFromConfig(Config(c.keys));
    // "Today" for the time: the day after the trades above, in every zone.
    const QDateTime sameDay(QDate(2026, 12, 11), QTime(22, 0), QTimeZone::utc());
    const QuoteReading reading = ReadQuote(source, c.symbol, c.status, c.body, sameDay);
    ASSERT_EQ(int(reading.outcome), int(c.outcome));
    for (int i = 0; i < kQuoteFieldCount; ++i) {
        const auto& value = reading.values[i];
        QString shown = value ? *value : QStringLiteral("-");
        if (i == int(QuoteField::TradeTime) && value)
            shown = TradeTimeText(reading, sameDay);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown[i])) << "field " << i;
    }
    ASSERT_EQ(reading.day.size(), c.day.size());
    for (std::size_t i = 0; i < c.day.size(); ++i) {
        EXPECT_EQ(reading.day[i].time, c.day[i].time) << "point " << i;
        EXPECT_EQ(reading.day[i].price, c.day[i].price) << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ReadQuoteTable,
    ::testing::Values(
        // The no-account chart answer: time in the exchange's zone, no bid or
        // ask, the previous close (not the chart's older close), plain numbers.
        Case{"chart",
             kChart,
             "ACME",
             200,
             kChartAnswer,
             QuoteReading::Outcome::Values,
             {"117.25", "16:00 EST", "-", "-", "999999999999", "118"}},
        Case{"chart unknown symbol",
             kChart,
             "NOPE",
             404,
             R"({"chart":{"result":null,"error":{"code":"Not Found"}}})",
             QuoteReading::Outcome::UnknownSymbol,
             {"-", "-", "-", "-", "-", "-"}},
        Case{"chart answered by a consent page",
             kChart,
             "ACME",
             200,
             "<!DOCTYPE html><html><body>Before you continue</body></html>",
             QuoteReading::Outcome::UnexpectedFormat,
             {"-", "-", "-", "-", "-", "-"}},
        Case{"chart without the price",
             kChart,
             "ACME",
             200,
             R"({"chart":{"result":[{"meta":{"currency":"USD"}}]}})",
             QuoteReading::Outcome::UnexpectedFormat,
             {"-", "-", "-", "-", "-", "-"}},
        Case{"chart price not a number",
             kChart,
             "ACME",
             200,
             R"({"chart":{"result":[{"meta":{"regularMarketPrice":"soon"}}]}})",
             QuoteReading::Outcome::UnexpectedFormat,
             {"-", "-", "-", "-", "-", "-"}},
        // The day's prices from the same answer: moments and closes, a null
        // close kept as a gap. Arrays that do not pair up give no points and
        // leave the quote as it is.
        Case{"chart with the day",
             kChartDay,
             "ACME",
             200,
             ChartAnswerWith(R"("timestamp":[1797001200,1797001500,1797001800,1797002100],)"
                             R"("indicators":{"quote":[{"close":[4.227,null,4.25,4.275]}]})"),
             QuoteReading::Outcome::Values,
             {"117.25", "16:00 EST", "-", "-", "999999999999", "118"},
             {{1797001200, 4.227}, {1797001500, {}}, {1797001800, 4.25}, {1797002100, 4.275}}},
        Case{"chart with arrays of two lengths",
             kChartDay,
             "ACME",
             200,
             ChartAnswerWith(R"("timestamp":[1797001200,1797001500],)"
                             R"("indicators":{"quote":[{"close":[4.227]}]})"),
             QuoteReading::Outcome::Values,
             {"117.25", "16:00 EST", "-", "-", "999999999999", "118"}},
        Case{"chart with moments that are no numbers",
             kChartDay,
             "ACME",
             200,
             ChartAnswerWith(R"("timestamp":["09:30","09:35"],)"
                             R"("indicators":{"quote":[{"close":[4.227,4.25]}]})"),
             QuoteReading::Outcome::Values,
             {"117.25", "16:00 EST", "-", "-", "999999999999", "118"}},
        Case{"chart without the day's arrays",
             kChartDay,
             "ACME",
             200,
             kChartAnswer,
             QuoteReading::Outcome::Values,
             {"117.25", "16:00 EST", "-", "-", "999999999999", "118"}},
        // The keyed answer, and its way of saying "unknown": every field 0.
        Case{"keyed",
             kKeyed,
             "ACME",
             200,
             R"({"c":0.1,"d":null,"pc":0.30000000000000004,"t":1797022800})",
             QuoteReading::Outcome::Values,
             {"0.1", "16:00 EST", "-", "-", "-", "0.30000000000000004"}},
        Case{"keyed unknown symbol",
             kKeyed,
             "NOPE",
             200,
             R"({"c":0,"d":null,"dp":null,"h":0,"l":0,"o":0,"pc":0,"t":0})",
             QuoteReading::Outcome::UnknownSymbol,
             {"-", "-", "-", "-", "-", "-"}},
        // CSV: the row of the symbol, separator found, quoted cells, a decimal
        // comma, columns by name and by number, a date and a time joined.
        Case{"csv",
             kCsv,
             "sap.de",
             200,
             kCsvAnswer,
             QuoteReading::Outcome::Values,
             {"1.236,75", "17:35 CET", "-", "-", "2.345.678", "1.234,50"}},
        Case{"csv row of N/D",
             kCsv,
             "BMW.DE",
             200,
             kCsvAnswer,
             QuoteReading::Outcome::UnknownSymbol,
             {"-", "-", "-", "-", "-", "-"}},
        Case{"csv symbol not in the table",
             kCsv,
             "VOW.DE",
             200,
             kCsvAnswer,
             QuoteReading::Outcome::UnknownSymbol,
             {"-", "-", "-", "-", "-", "-"}},
        Case{"csv answered by a page",
             kCsv,
             "SAP.DE",
             200,
             "<html>busy</html>",
             QuoteReading::Outcome::UnexpectedFormat,
             {"-", "-", "-", "-", "-", "-"}},
        // HTML: labels with delimiters of their own; a missing label reads
        // empty, as pages always have.
        Case{"html",
             QStringLiteral("<LastTrade>Last:</LastTrade><TradeTime>Time</TradeTime>"
                            "<Bid>Bid</Bid><BidPf>[</BidPf><BidSf>]</BidSf>"
                            "<Ask>Ask</Ask><AskPf>[</AskPf><AskSf>]</AskSf>"),
             "ACME",
             200,
             kHtmlPage,
             QuoteReading::Outcome::Values,
             {"12.5", "4:00PM", "7.25", "7.5", "", ""}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(TradeTimeText, ShowsTheDateWhenTheTradeWasNotTodayAtTheExchange) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QuoteSource source = QuoteSourceFromConfig(Config(kChart));
    const QuoteReading reading =
        ReadQuote(source, "ACME", 200, kChartAnswer,
                  QDateTime(QDate(2026, 12, 12), QTime(3, 0), QTimeZone::utc()));
    // 03:00 UTC on the 12th is still the 11th in New York; 06:00 is not.
    EXPECT_EQ(TradeTimeText(reading, QDateTime(QDate(2026, 12, 12), QTime(3, 0), QTimeZone::utc())),
              "16:00 EST");
    EXPECT_EQ(TradeTimeText(reading, QDateTime(QDate(2026, 12, 12), QTime(6, 0), QTimeZone::utc())),
              "12/11/26 16:00 EST");
}

TEST(QuoteSourceConfig, AddressesCarryTheSymbolAndKeyEncodedAndLogsMaskTheKey) {
    const QuoteSource keyed = QuoteSourceFromConfig(Config(kKeyed));
    EXPECT_TRUE(keyed.needsKey());
    const QString url = keyed.quoteUrl("BRK A&B", "s3cr/t");
    EXPECT_EQ(url, "https://key.test/quote?symbol=BRK%20A%26B&token=s3cr%2Ft");
    EXPECT_EQ(MaskKey(url, "s3cr/t"), "https://key.test/quote?symbol=BRK%20A%26B&token=***");
    EXPECT_EQ(keyed.name, "key.test"); // the host, when the file names none

    // Without the new keys: today's page at the prefix, after the reachability test.
    SiteConfig old =
        Config(QStringLiteral("<QuotePagePrefix>http://p.test/q?s=</QuotePagePrefix>"));
    const QuoteSource page = QuoteSourceFromConfig(old);
    EXPECT_FALSE(page.needsKey());
    EXPECT_TRUE(page.reachabilityTest);
    EXPECT_EQ(page.quoteUrl("^GSPC", ""), "http://p.test/q?s=%5EGSPC");
    EXPECT_EQ(page.minInterval.count(), 0);
}

TEST(QuoteSourceConfig, ValuesItCannotUseAreNamedAndTheirDefaultsTaken) {
    QStringList problems;
    const QuoteSource source = QuoteSourceFromConfig(
        Config(QStringLiteral("<Format>xml</Format><MinInterval>-5</MinInterval>"
                              "<InvalidWhen>status:404 never:x</InvalidWhen>"
                              "<Reachability>sometimes</Reachability>"
                              "<IntradayTimes>chart.result.0.timestamp</IntradayTimes>")),
        &problems);
    // The day's moments without its prices (and in no JSON answer) are named too.
    EXPECT_EQ(problems.size(), 5) << problems.join("; ").toStdString();
    EXPECT_TRUE(source.intradayTimes.isEmpty());
    EXPECT_EQ(source.format, AnswerFormat::Html);
    EXPECT_EQ(source.minInterval.count(), 0);
    ASSERT_EQ(source.invalidWhen.size(), 1u);
    EXPECT_EQ(source.invalidWhen[0].status, 404);
    EXPECT_TRUE(source.reachabilityTest);
}

} // namespace
} // namespace brivana
