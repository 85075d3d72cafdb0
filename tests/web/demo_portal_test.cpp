// The demo portal, run as its own process, read the way the program reads it:
// through the shipped Data/KeyData.xml, the curl client and the scanners. Its
// quote services (chart, key-checked JSON, CSV) are read with the curl client
// too, and with a bare socket where headers matter.
#include "platform/http/curl_http_client.h"
#include "qstring_print.h"
#include "web/page_fetch.h"
#include "web/scanners.h"

#include <QDateTime>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <optional>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using namespace brivana;

namespace {

// Element name -> text of the shipped site configuration, with the portal's
// port replaced by `port`.
QMap<QString, QString> ShippedKeys(int port) {
    // The path comes from a compile-time source directory, so the test reads the checked-in
    // configuration and not an installed copy. EXPECT is used instead of ASSERT because ASSERT
    // needs a void function; if the open fails, an empty map is returned.
    QFile file(QStringLiteral(BRIVANA_SOURCE_DIR "/data/KeyData.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QMap<QString, QString> keys;
    // Every start element except Website becomes a key. A repeated element name keeps the last
    // text read.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() != QLatin1String("Website")) {
            const QString name = xml.name().toString();
            // Every value has the fixed port rewritten, because the portal listens on a port it
            // chooses at run time.
            keys[name] = xml.readElementText().replace(":8765", ":" + QString::number(port));
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return keys;
}

// An answer read off a bare socket: every header visible, and no header sent
// that the caller did not ask for.
struct RawAnswer {
    // Stays 0 when the connection fails, so status checks then fail and do not hang.
    int status = 0;
    QByteArray head;
    QByteArray body;

    // Head lines are split on '\n' only, so each keeps its '\r'; trimmed() removes it from the
    // value. Names match without regard to case, and the first match wins. A missing header gives
    // an empty array, which compares unequal to any expected value.
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0) {
                return line.mid(colon + 1).trimmed();
            }
        }
        return {};
    }
};

// `withAgent` false sends no User-Agent line at all, which the chart test needs. The Connection:
// close header makes the server end the stream after one answer, and the read loop stops on that
// close.
RawAnswer RawGet(int port, const std::string& target, bool withAgent = true) {
    RawAnswer answer;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A 10-second receive timeout makes recv fail, instead of blocking, if the server never
    // closes.
    const timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string request = "GET " + target +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                    (withAgent ? "User-Agent: demo-portal-test\r\n" : "") + "\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        QByteArray all;
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
            all.append(buf, n);
        }
        // The head ends at the first blank line, and the body is everything after its four bytes.
        const qsizetype end = all.indexOf("\r\n\r\n");
        answer.head = all.left(end);
        answer.body = all.mid(end + 4);
        answer.status = answer.head.mid(9, 3).toInt(); // "HTTP/1.1 200 OK"
    }
    ::close(fd);
    return answer;
}

// A parse failure is reported along with the body, but the function still returns: a null document
// yields an empty object, so later comparisons fail as well.
QJsonValue JsonOf(const std::string& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << body;
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// The last trade as a quote page shows it.
struct PageTrade {
    QString time;
    double last = 0;
    // The defaulted comparison matches the time text and the price exactly, as double equality.
    bool operator==(const PageTrade&) const = default;
};

class WebDemoPortal : public ::testing::Test {
  protected:
    void SetUp() override {
        // With port 0 the portal chooses a free port itself. The fixed seed makes the generated
        // market data repeatable from run to run.
        portal.start(QStringLiteral(BRIVANA_DEMO_PORTAL), {"--port", "0", "--seed", "7"});
        ASSERT_TRUE(portal.waitForStarted());
        // Wait for the readiness line; no fixed delay.
        QByteArray out;
        // Output is read until the first newline arrives or a 30-second wait for more output
        // fails.
        while (!out.contains('\n') && portal.waitForReadyRead(30'000)) {
            out += portal.readAllStandardOutput();
        }
        const auto match = QRegularExpression("^listening on (\\d+)\n").match(out);
        ASSERT_TRUE(match.hasMatch()) << out.toStdString();
        port = match.captured(1).toInt();
        // The configuration can only be read once the port is known, because its addresses carry
        // that port.
        keys = ShippedKeys(port);
    }
    void TearDown() override {
        // The portal ends once no kept-alive connection is left open.
        http.reset();
        // Tests that stop the portal themselves leave it NotRunning, so it is not terminated
        // twice.
        if (portal.state() != QProcess::NotRunning) {
            portal.terminate();
            portal.waitForFinished();
        }
    }
    // An element name missing from the configuration gives an empty QString.
    QString key(const char* name) const { return keys.value(name); }
    QString quoteUrl(const QString& symbol) const { return key("QuotePagePrefix") + symbol; }
    // The portal echoes the mode it switched to. A fatal failure here returns only from setFault:
    // the calling test goes on and is marked failed.
    void setFault(const char* mode) {
        const QString url = key("ServiceAddress") + "/control/fault?mode=" + mode;
        ASSERT_EQ(FetchPage(client, url), QString("fault %1\n").arg(mode));
    }

    std::string address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // The JSON an address answers, after checking the status and content type.
    QJsonValue json(const std::string& path, long status = 200) {
        const HttpResponse res = client.get(address(path));
        EXPECT_EQ(res.status, status) << path;
        EXPECT_EQ(res.contentType, "application/json") << path;
        return JsonOf(res.body);
    }
    PageTrade pageTrade(const char* symbol) {
        const QString page = FetchPage(client, quoteUrl(symbol));
        return {ExtractAfter(page, key("TradeTime"), ">", "<"),
                ExtractAfter(page, key("LastTrade"), ">", "<").toDouble()};
    }

    QProcess portal;
    int port = 0;
    QMap<QString, QString> keys;
    // The client sits in an optional so that TearDown can destroy it before stopping the portal.
    // `client` is bound to it at construction, so `http` must stay declared above it. After reset,
    // `client` must not be used.
    std::optional<CurlHttpClient> http{std::in_place};
    CurlHttpClient& client = *http;
};

TEST_F(WebDemoPortal, QuotePagesHoldEveryValueTheConfigurationNames) {
    EXPECT_TRUE(PageContains(client, key("WebsiteName"), key("SrchKeyWord")));
    // Matches digits grouped by commas in threes: "1,234,567" passes, "1234" does not.
    const QRegularExpression volume("^\\d{1,3}(,\\d{3})*$");
    const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d$");
    // Symbols are given in mixed case and with an exchange suffix, to check that lookup accepts
    // both.
    for (const char* symbol : {"ACW", "hooli", "CYBD.TO"}) {
        SCOPED_TRACE(symbol);
        EXPECT_FALSE(PageContains(client, quoteUrl(symbol), key("InvalidKeyWord")));
        const QString page = FetchPage(client, quoteUrl(symbol));
        const auto value = [&](const char* k) { return ExtractAfter(page, key(k), ">", "<"); };
        // PrevClose is parsed only for its flag, so a non-numeric value is still caught.
        bool ok[4];
        const double last = value("LastTrade").toDouble(&ok[0]);
        const double bid = value("Bid").toDouble(&ok[1]);
        const double ask = value("Ask").toDouble(&ok[2]);
        value("PrevClose").toDouble(&ok[3]);
        EXPECT_TRUE(ok[0] && ok[1] && ok[2] && ok[3]) << page.toStdString();
        // Bid must be strictly below the last trade and ask strictly above it.
        EXPECT_LT(bid, last);
        EXPECT_GT(ask, last);
        EXPECT_TRUE(volume.match(value("Volume")).hasMatch()) << value("Volume").toStdString();
        EXPECT_TRUE(time.match(value("TradeTime")).hasMatch()) << value("TradeTime").toStdString();
    }
    EXPECT_TRUE(PageContains(client, quoteUrl("NOPE"), key("InvalidKeyWord")));
}

TEST_F(WebDemoPortal, LookupPageGivesNameAndMarket) {
    const QString page = FetchPage(client, key("URLPrefix") + "ACW");
    const QString market = ExtractLettersAfter(page, "<small><b>", "(", ":");
    EXPECT_EQ(market, "NYSE");
    // The page is reversed and searched for the reversed "(NYSE:" marker, with the two delimiters
    // swapped, so the name is the text just before the market tag. Reversing the result turns it
    // back into readable order.
    const QString name =
        ReverseText(ExtractAfter(ReverseText(page), ":" + ReverseText(market) + "(", "<", ">"));
    EXPECT_EQ(name, "Acme Widgets Inc");
}

TEST_F(WebDemoPortal, ServiceSignsInOnlyTheDemoAccountAndLogsNoPassword) {
    const QString signin = key("ServiceAddress") + "/registration/signin.php?email=";
    // Only the demo address with its own password answers "yes". A password holding an encoded '&'
    // and an empty email both fail.
    EXPECT_EQ(FetchPage(client, signin + "demo%40brivana.test&passwd=demo123"), "yes");
    EXPECT_FALSE(
        FetchPage(client, signin + "demo%40brivana.test&passwd=Secret%26pw").contains("yes"));
    EXPECT_FALSE(FetchPage(client, signin + "&passwd=").contains("yes"));
    for (const char* page : {"/registration/signup.php", "/registration/forgot.php", "/"}) {
        EXPECT_EQ(client.get((key("ServiceAddress") + page).toStdString()).status, 200) << page;
    }

    // The portal is stopped so its whole standard-error log can be read. A normal exit with code 0
    // shows that it handles termination cleanly.
    portal.terminate();
    ASSERT_TRUE(portal.waitForFinished());
    EXPECT_EQ(portal.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(portal.exitCode(), 0);
    const QString log = QString::fromUtf8(portal.readAllStandardError());
    EXPECT_TRUE(log.contains("/registration/signin.php")) << log.toStdString();
    // The log must show the path but not the password or even the parameter name, so query strings
    // stay out of the log.
    for (const char* secret : {"demo123", "Secret", "passwd"}) {
        EXPECT_FALSE(log.contains(secret)) << secret;
    }
}

// The file keeps its .swf name, but its format is judged from the content. It must be a GIF with
// more than one frame whose first frame decodes. The temporary directory is removed at the end of
// scope.
TEST_F(WebDemoPortal, AdvertIsAnAnimatedPicture) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Adv.swf");
    DownloadToFile(client, key("ServiceAddress") + "/advertise.swf", path);
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "gif");
    EXPECT_GT(reader.imageCount(), 1);
    EXPECT_FALSE(reader.read().isNull());
}

TEST_F(WebDemoPortal, FaultModesBreakThePagesAsNamed) {
    // Each setFault replaces the previous mode. With "nolabels" the page still loads, but the
    // label is gone, so extraction gives an empty string.
    setFault("nolabels");
    EXPECT_TRUE(
        ExtractAfter(FetchPage(client, quoteUrl("ACW")), key("LastTrade"), ">", "<").isEmpty());
    for (const char* mode : {"cutoff", "redirectloop"}) {
        setFault(mode);
        EXPECT_FALSE(client.get(quoteUrl("ACW").toStdString()).complete) << mode;
    }
    setFault("binary");
    EXPECT_EQ(client.get(quoteUrl("ACW").toStdString()).contentType, "application/octet-stream");
    setFault("huge");
    // The body is capped at exactly kMaxBodyBytes, and the answer is marked incomplete.
    const HttpResponse huge = client.get(quoteUrl("ACW").toStdString());
    EXPECT_FALSE(huge.complete);
    EXPECT_EQ(huge.body.size(), CurlHttpClient::kMaxBodyBytes);
    setFault("offline");
    EXPECT_FALSE(PageContains(client, key("WebsiteName"), key("SrchKeyWord")));
    setFault("signin-down");
    EXPECT_FALSE(FetchPage(client, key("ServiceAddress") +
                                       "/registration/signin.php?email=demo%40brivana.test&"
                                       "passwd=demo123")
                     .contains("yes"));
    // Switching back to "none" must restore the site, so the faults leave no lasting state.
    setFault("none");
    EXPECT_TRUE(PageContains(client, key("WebsiteName"), key("SrchKeyWord")));
}

TEST_F(WebDemoPortal, ChartCarriesTheQuotePagesTradeInItsExchangesZone) {
    const struct {
        const char* symbol;
        const char* zone;
        const char* currency;
    } cases[] = {
        {"ACW", "America/New_York", "USD"},
        {"cybd.to", "America/Toronto", "CAD"},
        {"VDYN.L", "Europe/London", "GBP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        // Reading the quote page before and after the chart request brackets it. A trade that
        // ticks in between still matches one of the two reads.
        const PageTrade before = pageTrade(c.symbol);
        const QJsonObject result = json("/v8/finance/chart/" + std::string(c.symbol) +
                                        "?range=1d&interval=1d")["chart"]["result"][0]
                                       .toObject();
        const PageTrade after = pageTrade(c.symbol);
        const QJsonObject meta = result["meta"].toObject();
        EXPECT_EQ(meta["symbol"].toString(), QString(c.symbol).toUpper());
        EXPECT_EQ(meta["currency"].toString(), c.currency);
        EXPECT_FALSE(meta["longName"].toString().isEmpty());
        EXPECT_FALSE(meta["shortName"].toString().isEmpty());

        // The expected abbreviation and UTC offset are computed by Qt for the same zone at the
        // current moment.
        const QTimeZone zone(c.zone);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        EXPECT_EQ(meta["exchangeTimezoneName"].toString(), c.zone);
        EXPECT_EQ(meta["timezone"].toString(), zone.abbreviation(now));
        EXPECT_EQ(meta["gmtoffset"].toInt(), zone.offsetFromUtc(now));

        // The same trade the quote page showed just before or just after.
        const PageTrade chart = {
            QDateTime::fromSecsSinceEpoch(meta["regularMarketTime"].toInteger())
                .toString("HH:mm:ss"),
            meta["regularMarketPrice"].toDouble()};
        EXPECT_TRUE(chart == before || chart == after)
            << chart.time.toStdString() << " " << chart.last;

        const double previousClose = meta["previousClose"].toDouble();
        EXPECT_GT(previousClose, 0);
        EXPECT_GT(meta["chartPreviousClose"].toDouble(), 0);
        // The two previous-close fields must both be positive and differ from each other.
        EXPECT_NE(meta["chartPreviousClose"].toDouble(), previousClose);
        // A one-day range at a one-day interval gives a single bar, and its close is the last
        // trade price.
        EXPECT_EQ(result["timestamp"].toArray().size(), 1);
        EXPECT_EQ(result["indicators"]["quote"][0]["close"][0].toDouble(), chart.last);
    }
}

TEST_F(WebDemoPortal, IntradayChartHasFiveMinuteBarsFromMidnightToTheLastTrade) {
    const QJsonObject result =
        json("/v8/finance/chart/HOOLI?range=1d&interval=5m")["chart"]["result"][0].toObject();
    const QJsonObject meta = result["meta"].toObject();
    const qint64 lastTrade = meta["regularMarketTime"].toInteger();
    const QJsonArray times = result["timestamp"].toArray();
    const QJsonArray closes = result["indicators"]["quote"][0]["close"].toArray();
    ASSERT_FALSE(times.isEmpty());
    ASSERT_EQ(times.size(), closes.size());
    // The first bar starts at local midnight of the last trade's day, and every following bar
    // starts exactly 300 seconds later.
    EXPECT_EQ(times.first().toInteger(),
              QDateTime::fromSecsSinceEpoch(lastTrade).date().startOfDay().toSecsSinceEpoch());
    for (qsizetype i = 1; i < times.size(); ++i) {
        ASSERT_EQ(times[i].toInteger() - times[i - 1].toInteger(), 300) << i;
    }
    // These two checks together mean the last bar is the one still in progress when the last trade
    // happened.
    EXPECT_LE(times.last().toInteger(), lastTrade);
    EXPECT_LT(lastTrade, times.last().toInteger() + 300);
    int gaps = 0;
    for (const QJsonValue& close : closes) {
        gaps += close.isNull();
        EXPECT_TRUE(close.isNull() || close.toDouble() > 0);
    }
    // The bars from 00:05 and 00:35 had no trade.
    EXPECT_EQ(gaps, int(times.size() > 1) + int(times.size() > 7));
    // The in-progress bar may itself be a gap, and then there is no price to compare.
    if (!closes.last().isNull()) {
        EXPECT_EQ(closes.last().toDouble(), meta["regularMarketPrice"].toDouble());
    }
    // Finished bars keep their closes: the prices at their own moments, not now.
    const QJsonArray again =
        json("/v8/finance/chart/HOOLI?range=1d&interval=5m")["chart"]["result"][0]["indicators"]
                                                            ["quote"][0]["close"]
                                                                .toArray();
    // A new bar may start between the two requests, so the second answer can be longer. Only the
    // finished bars, all but the last, must match.
    ASSERT_GE(again.size(), closes.size());
    QSet<double> distinct;
    for (qsizetype i = 0; i + 1 < closes.size(); ++i) {
        EXPECT_EQ(again[i], closes[i]) << i;
        distinct << closes[i].toDouble();
    }
    // Null closes read as 0 and count as one distinct value. For example, 10 closes need at least
    // min(7, 3) = 3 distinct values.
    EXPECT_GE(distinct.size(), std::min<qsizetype>(closes.size() - 3, 3));

    // An unsupported interval gets 400, still as application/json, since json() checks the content
    // type.
    json("/v8/finance/chart/HOOLI?interval=7m", 400);
}

// Days of every shape the day's line draws: STLW trades at its previous close
// all day, PNDL opens below it and crosses it an hour later (and, like every
// listing, its day has gaps).
TEST_F(WebDemoPortal, IntradayChartsHoldAFlatDayAndADayAcrossThePreviousClose) {
    struct Day {
        int above = 0, on = 0, below = 0, gaps = 0;
        QJsonObject meta;
    };
    const auto day = [&](const char* symbol) {
        const QJsonObject result = json("/v8/finance/chart/" + std::string(symbol) +
                                        "?range=1d&interval=5m")["chart"]["result"][0]
                                       .toObject();
        Day d;
        d.meta = result["meta"].toObject();
        const double previousClose = d.meta["previousClose"].toDouble();
        EXPECT_GT(previousClose, 0) << symbol;
        for (const QJsonValue close : result["indicators"]["quote"][0]["close"].toArray()) {
            const double price = close.toDouble();
            // Null is tested first because a null close reads as 0.0, which would otherwise count
            // as below the previous close.
            ++(close.isNull()          ? d.gaps
               : price > previousClose ? d.above
               : price < previousClose ? d.below
                                       : d.on);
        }
        return d;
    };

    const Day flat = day("STLW");
    EXPECT_EQ(flat.above + flat.below, 0);
    EXPECT_GT(flat.on, 0);
    EXPECT_EQ(flat.meta["regularMarketPrice"], flat.meta["previousClose"]);
    // A flat day has equal day low and high and never leaves the previous close.
    EXPECT_EQ(flat.meta["regularMarketDayLow"], flat.meta["regularMarketDayHigh"]);

    // The day opens below the previous close (its first bar is over at
    // 00:05); from the fifteenth bar on (01:10) it has been above too.
    const Day swing = day("PNDL");
    const int bars = swing.above + swing.on + swing.below + swing.gaps;
    // Once a second bar exists, the first one is finished and must have been below. From 15 bars
    // on, both sides have been seen and exactly the two known gaps exist.
    EXPECT_TRUE(bars < 2 || swing.below > 0);
    if (bars >= 15) {
        EXPECT_GT(swing.above, 0);
        EXPECT_GT(swing.below, 0);
        EXPECT_EQ(swing.gaps, 2);
    }
}

TEST_F(WebDemoPortal, BothSearchesFindSymbolPrefixesAndNameParts) {
    const struct {
        const char* query;
        QStringList symbols;
    } cases[] = {
        {"dyn", {"CYBD.TO", "VDYN.L"}},            // inside names
        {"INC", {"ACW", "HOOLI", "SOYL", "AAPL"}}, // letter case ignored
        {"oc", {"OCPR"}},                          // symbol start
        {"cw", {}},                                // inside a symbol only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        QStringList found;
        for (const QJsonValue q :
             json("/v1/finance/search?q=" + std::string(c.query))["quotes"].toArray()) {
            found << q["symbol"].toString();
            EXPECT_EQ(q["quoteType"].toString(), "EQUITY");
            EXPECT_TRUE(q["longname"].toString().startsWith(q["shortname"].toString()));
            EXPECT_FALSE(q["exchDisp"].toString().isEmpty());
        }
        // QStringList equality also checks order, so both services must list matches in the same
        // order.
        EXPECT_EQ(found, c.symbols);

        found.clear();
        const QJsonValue keyed = json("/api/v1/search?token=demo-key&q=" + std::string(c.query));
        for (const QJsonValue r : keyed["result"].toArray()) {
            found << r["symbol"].toString();
            EXPECT_EQ(r["displaySymbol"], r["symbol"]);
            EXPECT_EQ(r["type"].toString(), "Common Stock");
        }
        EXPECT_EQ(found, c.symbols);
        // The keyed search reports a count equal to the number of results.
        EXPECT_EQ(keyed["count"].toInt(), c.symbols.size());
    }
}

TEST_F(WebDemoPortal, EveryServiceAnswersAnUnknownSymbolInItsOwnShape) {
    const struct {
        const char* path;
        long status;
        const char* answer;
    } cases[] = {
        {"/v8/finance/chart/NOPE?range=1d&interval=1d", 404,
         R"({"chart":{"result":null,"error":{"code":"Not Found",)"
         R"("description":"No data found, symbol may be delisted"}}})"},
        {"/v1/finance/search?q=NOPE", 200, R"({"quotes":[]})"},
        {"/api/v1/quote?symbol=NOPE&token=demo-key", 200,
         R"({"c":0,"d":null,"dp":null,"h":0,"l":0,"o":0,"pc":0,"t":0})"},
        {"/api/v1/search?q=NOPE&token=demo-key", 200, R"({"count":0,"result":[]})"},
        {"/api/v1/stock/profile2?symbol=NOPE&token=demo-key", 200, "{}"},
    };
    for (const auto& c : cases) {
        // Whole JSON values are compared, so key order does not matter but an extra or missing
        // field fails. Only the chart service answers with 404.
        EXPECT_EQ(json(c.path, c.status), JsonOf(c.answer)) << c.path;
    }
}

TEST_F(WebDemoPortal, KeyCheckedServiceWantsTheDemoKeyAndLogsNoKey) {
    for (const char* route : {"/api/v1/quote?symbol=ACW", "/api/v1/search?q=ACW",
                              "/api/v1/stock/profile2?symbol=ACW"}) {
        // The empty, missing, wrong and upper-cased keys are all rejected, so the key check is
        // exact and case-sensitive.
        for (const char* token : {"", "&token=", "&token=wrong", "&token=DEMO-KEY"}) {
            EXPECT_EQ(json(std::string(route) + token, 401),
                      JsonOf(R"({"error":"Invalid API key."})"))
                << route << token;
        }
    }

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonValue q = json("/api/v1/quote?symbol=acw&token=demo-key");
    const double c = q["c"].toDouble(), h = q["h"].toDouble(), l = q["l"].toDouble();
    const double o = q["o"].toDouble(), pc = q["pc"].toDouble(), d = q["d"].toDouble();
    EXPECT_GT(l, 0);
    EXPECT_TRUE(l <= c && c <= h && l <= o && o <= h) << l << " " << o << " " << c << " " << h;
    // The change is checked to within a cent plus slack; for example, c = 101 and pc = 100 need d
    // near 1 and dp near 1.
    EXPECT_NEAR(d, c - pc, 0.0051);
    EXPECT_NEAR(q["dp"].toDouble(), 100 * (c - pc) / pc, 0.0001);
    // The quote time must be within 10 seconds of the test's clock.
    EXPECT_NEAR(static_cast<double>(q["t"].toInteger()), static_cast<double>(now), 10);

    const QJsonValue profile = json("/api/v1/stock/profile2?symbol=acw&token=demo-key");
    EXPECT_EQ(profile["ticker"].toString(), "ACW");
    EXPECT_EQ(profile["name"].toString(), "Acme Widgets Inc");
    EXPECT_EQ(profile["country"].toString(), "US");

    portal.terminate();
    ASSERT_TRUE(portal.waitForFinished());
    const QString log = QString::fromUtf8(portal.readAllStandardError());
    // The log keeps the route and the lowercase symbol, but shows the token as ***.
    EXPECT_TRUE(log.contains("GET /api/v1/quote symbol=acw token=*** -> 200")) << log.toStdString();
    for (const char* secret : {"demo-key", "wrong", "DEMO-KEY"}) {
        EXPECT_FALSE(log.contains(secret)) << secret;
    }
}

TEST_F(WebDemoPortal, CsvHasARowPerAskedSymbolInOrder) {
    const PageTrade before = pageTrade("ACW");
    const HttpResponse res = client.get(address("/csv/q?s=ACW,nope,vdyn.l"));
    const PageTrade after = pageTrade("ACW");
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.contentType, "text/csv");
    const QStringList lines =
        QString::fromStdString(res.body).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << res.body;
    EXPECT_EQ(lines[0], "Symbol,Date,Time,Open,High,Low,Close,Volume");
    // An unknown symbol keeps its row, in its place and upper-cased, with every value N/D.
    EXPECT_EQ(lines[2], "NOPE,N/D,N/D,N/D,N/D,N/D,N/D,N/D");
    for (const QString& line : {lines[1], lines[3]}) {
        SCOPED_TRACE(line.toStdString());
        const QStringList f = line.split(',');
        ASSERT_EQ(f.size(), 8);
        EXPECT_TRUE(QDate::fromString(f[1], "yyyy-MM-dd").isValid());
        EXPECT_TRUE(QTime::fromString(f[2], "HH:mm:ss").isValid());
        const double open = f[3].toDouble(), high = f[4].toDouble(), low = f[5].toDouble();
        const double close = f[6].toDouble();
        EXPECT_TRUE(low > 0 && low <= open && open <= high && low <= close && close <= high);
        // The CSV volume is plain digits, unlike the comma-grouped volume on the quote page.
        EXPECT_TRUE(QRegularExpression("^\\d+$").match(f[7]).hasMatch());
    }
    EXPECT_TRUE(lines[1].startsWith("ACW,"));
    EXPECT_TRUE(lines[3].startsWith("VDYN.L,"));
    const QStringList acw = lines[1].split(',');
    // The CSV time and close for ACW must match the quote page read just before or just after.
    const PageTrade csv{acw[2], acw[6].toDouble()};
    EXPECT_TRUE(csv == before || csv == after);
}

TEST_F(WebDemoPortal, ServiceFaultsRefuseInEachServicesForm) {
    const std::string routes[] = {
        "/v8/finance/chart/ACW?range=1d&interval=1d",
        "/v1/finance/search?q=ac",
        "/api/v1/quote?symbol=ACW&token=demo-key",
        "/csv/q?s=ACW",
        "/q?s=ACW",
        "/lookup?s=ACW",
    };
    // The quote page (/q) and the lookup page (/lookup) are HTML pages. /csv does not start with
    // /q, so it counts as a service.
    const auto isPage = [](const std::string& route) {
        return route.starts_with("/q") || route.starts_with("/l");
    };
    setFault("ratelimit");
    for (const std::string& route : routes) {
        // The bare socket is used where the exact headers matter, such as Retry-After.
        const RawAnswer a = RawGet(port, route);
        EXPECT_EQ(a.status, 429) << route;
        EXPECT_EQ(a.header("Retry-After"), "120") << route;
        EXPECT_FALSE(a.body.isEmpty()) << route;
    }
    setFault("unauthorized");
    for (const std::string& route : routes) {
        const RawAnswer a = RawGet(port, route);
        // The pages take no key and carry on.
        EXPECT_EQ(a.status, isPage(route) ? 200 : 401) << route;
        // The error body is compared only where the answer is JSON, since the pages keep answering
        // normally.
        if (a.header("Content-Type") == "application/json") {
            EXPECT_EQ(JsonOf(a.body.toStdString()), JsonOf(R"({"error":"Invalid API key."})"));
        }
    }
    setFault("htmlpage");
    for (const std::string& route : routes) {
        const RawAnswer a = RawGet(port, route);
        EXPECT_EQ(a.status, 200) << route;
        EXPECT_TRUE(a.header("Content-Type").startsWith("text/html")) << route;
        EXPECT_TRUE(a.body.contains("<html>")) << route;
        // The fault page must not carry the LastTrade label, so no value can be taken from it.
        EXPECT_FALSE(a.body.contains(key("LastTrade").toUtf8())) << route;
    }
    setFault("binary");
    for (const std::string& route : routes) {
        EXPECT_EQ(RawGet(port, route).header("Content-Type"), "application/octet-stream") << route;
    }
    setFault("cutoff");
    for (const std::string& route : routes) {
        // A cut-off answer is detected through the curl client's `complete` flag.
        EXPECT_FALSE(client.get(address(route)).complete) << route;
    }
    setFault("none");
    for (const std::string& route : routes) {
        EXPECT_EQ(RawGet(port, route).status, 200) << route;
    }
}

TEST_F(WebDemoPortal, ChartRefusesARequestWithoutAnAgentName) {
    const std::string chart = "/v8/finance/chart/ACW?range=1d&interval=1d";
    // A request without a User-Agent header is refused as rate-limited; the same request with one
    // succeeds.
    EXPECT_EQ(RawGet(port, chart, false).status, 429);
    EXPECT_EQ(RawGet(port, chart, true).status, 200);
}

} // namespace
