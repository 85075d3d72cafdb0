// The quote refresh against the demo portal's JSON and CSV services on the
// loopback, each described by the example configuration that ships with the
// program, and how the refresh paces a source that says "too many requests"
// or refuses its key (a clock of the test's own).
#include "app/app_state.h"
#include "app/site_config.h"
#include "banner/banner_logic.h"
#include "platform/http/curl_http_client.h"
#include "platform/sqlite/sqlite_database.h"
#include "quote_portal.h"
#include "support/fake_banner.h"
#include "support/manual_clock.h"
#include "support/test_database.h"
#include "web/page_fetch.h"
#include "web/qstring_print.h"
#include "web/testing/inline_web_worker.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace brivana {
namespace {

using test::FakeDisplay;

// A moment when both listings the tests read stand about 3.5 % below their
// previous close, whatever the hour the tests run (10 June 2026, 15:30 UTC).
constexpr qint64 kMarketMoment = 1781105400;

// The demo portal in a process of its own, on a free port, its market's
// clock started at kMarketMoment in UTC.
class DemoPortal {
  public:
    DemoPortal() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        process_.setProcessEnvironment(env);
        process_.start(QStringLiteral(BRIVANA_DEMO_PORTAL),
                       {"--port", "0", "--seed", "7", "--time", QString::number(kMarketMoment)});
        process_.waitForStarted();
        QByteArray out;
        while (!out.contains('\n') && process_.waitForReadyRead(30'000))
            out += process_.readAllStandardOutput();
        const auto match = QRegularExpression("^listening on (\\d+)\n").match(out);
        if (match.hasMatch())
            port_ = match.captured(1).toInt();
    }
    ~DemoPortal() {
        process_.terminate();
        process_.waitForFinished();
    }
    int port() const { return port_; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    void setFault(const char* mode) {
        CurlHttpClient http;
        FetchPage(http, address() + "/control/fault?mode=" + mode);
    }

  private:
    QProcess process_;
    int port_ = 0;
};

// An example configuration of data/examples, pointed at `portal`.
SiteConfig Example(const char* name, const DemoPortal& portal) {
    QFile file(QStringLiteral(BRIVANA_SOURCE_DIR "/data/examples/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    QByteArray xml = file.readAll();
    xml.replace("127.0.0.1:8765", portal.address().mid(7).toUtf8());
    QString problem;
    SiteConfig config = ParseSiteConfig(xml, &problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    return config;
}

// The real client, keeping the body of every answer.
struct KeepingAnswers : HttpClient {
    explicit KeepingAnswers(HttpClient& inner) : inner(inner) {}
    HttpClient& inner;
    std::vector<std::string> bodies;
    HttpResponse get(const std::string& url) override { return keep(inner.get(url)); }
    HttpResponse get(const std::string& url, const HttpLimits& limits) override {
        return keep(inner.get(url, limits));
    }
    HttpResponse keep(HttpResponse response) {
        bodies.push_back(response.body);
        return response;
    }
};

class SourceRefreshTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_GT(portal.port(), 0);
        store = db.open();
        ASSERT_TRUE(store);
        for (const char* symbol : {"ACW", "NOPE", "VDYN.L"})
            ASSERT_TRUE(store->ReplaceStock(symbol, "Name", "Market").ok());
        state.paths = AppPaths::Portable(db.dir.path());
        state.StockDatabase = store.get();
    }
    void use(const char* example) { state.siteConfig = Example(example, portal); }
    QString caption(Field f) const { return display.caption(f); }
    void later(int seconds) { clock.advance(std::chrono::seconds(seconds)); }

    DemoPortal portal;
    TestDatabase db;
    std::unique_ptr<Store> store;
    AppState state;
    CurlHttpClient curl;
    KeepingAnswers http{curl};
    test::InlineWebWorker web{http};
    test::RecordingSound sound;
    test::RecordingTray tray;
    FakeDisplay display;
    test::ManualClock clock{QDateTime::fromSecsSinceEpoch(kMarketMoment, QTimeZone::utc())};
    BannerLogic logic{state, web, sound, display, &tray, clock};
};

// A trade time shown in the exchange's zone, with the date when not today.
const QRegularExpression
    kExchangeTime(QStringLiteral("^Trade Time:(\\S+ )?\\d\\d:\\d\\d (EST|EDT|GMT|BST)$"));

TEST_F(SourceRefreshTest, EachFormatShowsTheQuoteItsTimeAndTheArrow) {
    struct Example {
        const char* file;
        const char* symbol;
        bool givesVolume;
    };
    for (const Example& e :
         {Example{"chart-json.xml", "ACW", true}, Example{"chart-json.xml", "VDYN.L", true},
          Example{"keyed-json.xml", "ACW", false}, Example{"csv.xml", "ACW", true}}) {
        SCOPED_TRACE(std::string(e.file) + " " + e.symbol);
        use(e.file);
        state.sourceKey = QStringLiteral("demo-key");
        later(60);
        logic.RefreshQuote(e.symbol);

        const QString last = caption(Field::lastTrade);
        bool number = false;
        EXPECT_GT(last.toDouble(&number), 0);
        EXPECT_TRUE(number) << last.toStdString();
        if (std::string(e.file) != "csv.xml") { // the CSV table gives the portal's local time
            EXPECT_TRUE(kExchangeTime.match(caption(Field::tradeTime)).hasMatch())
                << caption(Field::tradeTime).toStdString();
        }
        // Neither service gives bid and ask: a dash, never an older value.
        EXPECT_EQ(caption(Field::bid), BannerLogic::kNotGiven);
        EXPECT_EQ(caption(Field::ask), BannerLogic::kNotGiven);
        EXPECT_EQ(caption(Field::volume) != BannerLogic::kNotGiven, e.givesVolume);
        EXPECT_NE(display.arrow, Arrow::None);
        EXPECT_EQ(caption(Field::messageLine), " Stock Name :  Name    Stock Market:  Market");
        EXPECT_EQ(tray.states.back(), true);
    }
}

TEST_F(SourceRefreshTest, UnknownSymbolsAndAnswersOfAnotherShapeLeaveNoValues) {
    use("chart-json.xml");
    logic.RefreshQuote("ACW");
    ASSERT_FALSE(caption(Field::lastTrade).isEmpty());

    later(60);
    logic.RefreshQuote("NOPE");
    EXPECT_EQ(caption(Field::lastTrade), "");
    EXPECT_EQ(display.arrow, Arrow::None);
    EXPECT_EQ(caption(Field::messageLine), " Chart (demo) does not know the symbol NOPE");

    for (const char* example : {"chart-json.xml", "csv.xml"}) {
        use(example);
        later(60);
        logic.RefreshQuote("ACW");
        ASSERT_FALSE(caption(Field::lastTrade).isEmpty()) << example;
        portal.setFault("htmlpage");
        later(60);
        logic.RefreshQuote("ACW");
        EXPECT_EQ(caption(Field::lastTrade), "") << example;
        EXPECT_EQ(display.arrow, Arrow::None) << example;
        EXPECT_TRUE(caption(Field::messageLine)
                        .startsWith(" The quote source answered in an unexpected format ("))
            << caption(Field::messageLine).toStdString();
        portal.setFault("none");
        later(60);
        logic.RefreshQuote("ACW");
        EXPECT_FALSE(caption(Field::lastTrade).isEmpty()) << example;
        EXPECT_EQ(caption(Field::messageLine), " Stock Name :  Name    Stock Market:  Market");
    }
}

TEST_F(SourceRefreshTest, TooManyRequestsKeepsTheValuesGreyedUntilThePauseIsOver) {
    use("chart-json.xml");
    logic.RefreshQuote("ACW");
    const QString last = caption(Field::lastTrade);
    ASSERT_FALSE(last.isEmpty());

    portal.setFault("ratelimit"); // 429, Retry-After: 120
    later(10);
    logic.RefreshQuote("ACW");
    EXPECT_EQ(caption(Field::lastTrade), last);
    EXPECT_TRUE(display.stale);
    EXPECT_TRUE(caption(Field::messageLine).contains("asks for fewer requests"));
    EXPECT_TRUE(tray.note.startsWith("Quotes from 0 min ago;")) << tray.note.toStdString();

    // The source is not asked during the pause, even after it would answer.
    portal.setFault("none");
    later(110);
    logic.RefreshQuote("ACW");
    EXPECT_TRUE(display.stale);
    EXPECT_TRUE(tray.note.startsWith("Quotes from 2 min ago;")) << tray.note.toStdString();

    later(11);
    logic.RefreshQuote("ACW");
    EXPECT_FALSE(display.stale);
    EXPECT_EQ(tray.note, "");
    EXPECT_EQ(caption(Field::messageLine), " Stock Name :  Name    Stock Market:  Market");
}

TEST_F(SourceRefreshTest, ARefusedKeyStopsTheRequestsUntilAnotherKeyIsGiven) {
    use("keyed-json.xml");
    int asked = 0;
    state.sourceKeyRefused = [&asked] { ++asked; };
    state.sourceKey = QStringLiteral("wrong-key");
    logic.RefreshQuote("ACW");
    EXPECT_EQ(asked, 1); // the application asks the user for another key
    EXPECT_EQ(caption(Field::lastTrade), "");
    EXPECT_EQ(caption(Field::messageLine),
              " Keyed (demo) refused the key: no quotes until a valid key is given");

    later(60);
    logic.RefreshQuote("ACW");
    EXPECT_EQ(caption(Field::lastTrade), "");

    state.sourceKey = QStringLiteral("demo-key");
    logic.RefreshQuote("ACW");
    EXPECT_FALSE(caption(Field::lastTrade).isEmpty());
}

// Only the product's service has an advertisement: a source without it is
// never asked for one, and the panel shows the day's prices where the source
// gives them, else the program's logo; once, however often it is reloaded.
TEST_F(SourceRefreshTest, ASourceWithoutTheServiceShowsTheDayOrTheLogoInsteadOfAnAdvert) {
    for (const auto& [example, shown] :
         {std::pair{"keyed-json.xml", "logo"}, std::pair{"chart-json.xml", "chart"}}) {
        SCOPED_TRACE(example);
        use(example);
        display.movies.clear();
        logic.ClearQuoteDisplay(); // a new load
        logic.ReloadAdvert();
        logic.ReloadAdvert();
        EXPECT_EQ(display.movies, QStringList{shown});
        EXPECT_FALSE(QFile::exists(logic.AdvertPath()));
    }
}

// The chart source's quote answer carries the day's prices: the refresh
// hands the points of that one answer to the panel, with the previous close
// and the symbol's thresholds, and asks for nothing more. Another symbol's
// line never stays beside a symbol the source does not know.
TEST_F(SourceRefreshTest, TheDaysPricesOfTheQuoteAnswerGoToThePanel) {
    use("chart-json.xml");
    ASSERT_TRUE(store->SaveThresholds("40", "60.5", "ACW").ok());
    logic.RefreshQuote("ACW");
    logic.ReloadAdvert();
    EXPECT_EQ(display.movies, QStringList{"chart"});
    ASSERT_EQ(display.dayCharts.size(), 1u);
    const DayChart& chart = display.dayCharts.back();

    ASSERT_FALSE(http.bodies.empty());
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(
        http.bodies.front()))["chart"]["result"][0]
                                   .toObject();
    const QJsonArray times = answer["timestamp"].toArray();
    const QJsonArray closes = answer["indicators"]["quote"][0]["close"].toArray();
    ASSERT_GE(times.size(), 1);
    ASSERT_EQ(chart.points.size(), std::size_t(times.size()));
    for (qsizetype i = 0; i < times.size(); ++i) {
        EXPECT_EQ(chart.points[i].time, times[i].toInteger()) << i;
        EXPECT_EQ(chart.points[i].price,
                  closes[i].isNull() ? std::nullopt : std::optional(closes[i].toDouble()))
            << i;
    }
    const double previousClose = answer["meta"]["previousClose"].toDouble();
    EXPECT_EQ(chart.previousClose, previousClose);
    EXPECT_EQ(chart.low, 40);
    EXPECT_EQ(chart.high, 60.5);
    EXPECT_TRUE(chart.summary.startsWith("Today's prices: ")) << chart.summary.toStdString();
    EXPECT_TRUE(chart.summary.endsWith(", previous close " + PlainNumberText(previousClose) +
                                       ", low 40, high 60.5"))
        << chart.summary.toStdString();

    later(60);
    logic.RefreshQuote("NOPE");
    EXPECT_EQ(display.dayCharts.back(), DayChart{});
}

TEST(SourcePacing, PausesGrowStepByStepOrAsTheSourceSays) {
    SourcePacing pacing;
    const QDateTime t0(QDate(2026, 12, 11), QTime(15, 0), QTimeZone::utc());
    std::vector<qint64> pauses;
    for (int i = 0; i < 5; ++i)
        pauses.push_back(pacing.tooManyRequests(t0, std::nullopt).count());
    EXPECT_EQ(pauses, (std::vector<qint64>{60, 120, 300, 600, 600}));
    EXPECT_EQ(pacing.tooManyRequests(t0, std::chrono::seconds(30)).count(), 30);
    EXPECT_EQ(pacing.tooManyRequests(t0, std::chrono::hours(100)), SourcePacing::kLongestPause);
    pacing.answered();
    EXPECT_EQ(pacing.tooManyRequests(t0, std::nullopt).count(), 60);

    EXPECT_EQ(RetryAfterDelay("120", t0), std::chrono::seconds(120));
    EXPECT_EQ(RetryAfterDelay("Fri, 11 Dec 2026 15:02:00 GMT", t0), std::chrono::seconds(120));
    EXPECT_EQ(RetryAfterDelay("soon", t0), std::nullopt);

    SourcePacing interval;
    interval.setMinInterval(std::chrono::seconds(30));
    interval.asked(t0);
    EXPECT_EQ(interval.waitAt(t0.addSecs(10)).count(), 20'000);
    EXPECT_EQ(interval.waitAt(t0.addSecs(31)).count(), 0);
}

// The least interval of a source holds for the tick's refreshes and a
// symbol change alike: the request waits, and no other symbol's values stay;
// it goes out once the interval is over.
TEST(SourceRefreshInterval, ASourceIsNeverAskedFasterThanItsInterval) {
    test::Portal portal;
    portal.page("ACME", test::QuotePage("23.50", "22.00"));
    portal.page("INIT", test::QuotePage("3.50", "4.00"));
    TestDatabase db;
    auto store = db.open();
    ASSERT_TRUE(store->ReplaceStock("ACME", "Acme", "NYSE").ok());
    ASSERT_TRUE(store->ReplaceStock("INIT", "Initech", "NYSE").ok());
    AppState state;
    state.paths = AppPaths::Portable(db.dir.path());
    state.StockDatabase = store.get();
    test::PointAtPortal(state.siteConfig, portal);
    state.siteConfig.MinInterval = QStringLiteral("30");
    CurlHttpClient http;
    test::InlineWebWorker web{http};
    test::RecordingSound sound;
    FakeDisplay display;
    test::ManualClock clock;
    BannerLogic logic{state, web, sound, display, nullptr, clock};

    logic.RefreshQuote("ACME");
    logic.RefreshQuote("ACME");
    EXPECT_EQ(portal.quoteRequests(), 1u);
    EXPECT_EQ(display.caption(Field::lastTrade), "23.50");
    logic.RefreshQuote("INIT");
    EXPECT_EQ(portal.quoteRequests(), 1u);
    EXPECT_EQ(display.caption(Field::lastTrade), ""); // not ACME's price beside INIT

    clock.advance(std::chrono::seconds(29));
    EXPECT_EQ(portal.quoteRequests(), 1u);
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(portal.quoteRequests(), 2u);
    EXPECT_EQ(display.caption(Field::lastTrade), "3.50");
}

} // namespace
} // namespace brivana
