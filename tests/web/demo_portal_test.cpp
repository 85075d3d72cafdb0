// The demo portal, run as its own process, read the way the program reads it:
// through the shipped Data/KeyData.xml, the curl client and the scanners.
#include "platform/http/curl_http_client.h"
#include "qstring_print.h"
#include "web/page_fetch.h"
#include "web/scanners.h"

#include <QFile>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace brivana;

namespace {

// Element name -> text of the shipped site configuration, with the portal's
// port replaced by `port`.
QMap<QString, QString> ShippedKeys(int port) {
    QFile file(QStringLiteral(BRIVANA_SOURCE_DIR "/data/KeyData.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QMap<QString, QString> keys;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() != QLatin1String("Website")) {
            const QString name = xml.name().toString();
            keys[name] = xml.readElementText().replace(":8765", ":" + QString::number(port));
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return keys;
}

class WebDemoPortal : public ::testing::Test {
  protected:
    void SetUp() override {
        portal.start(QStringLiteral(BRIVANA_DEMO_PORTAL), {"--port", "0", "--seed", "7"});
        ASSERT_TRUE(portal.waitForStarted());
        // Wait for the readiness line; no fixed delay.
        QByteArray out;
        while (!out.contains('\n') && portal.waitForReadyRead(30'000)) {
            out += portal.readAllStandardOutput();
        }
        const auto match = QRegularExpression("^listening on (\\d+)\n").match(out);
        ASSERT_TRUE(match.hasMatch()) << out.toStdString();
        port = match.captured(1).toInt();
        keys = ShippedKeys(port);
    }
    void TearDown() override {
        if (portal.state() != QProcess::NotRunning) {
            portal.terminate();
            portal.waitForFinished();
        }
    }
    QString key(const char* name) const { return keys.value(name); }
    QString quoteUrl(const QString& symbol) const { return key("QuotePagePrefix") + symbol; }
    void setFault(const char* mode) {
        const QString url = key("ServiceAddress") + "/control/fault?mode=" + mode;
        ASSERT_EQ(FetchPage(client, url), QString("fault %1\n").arg(mode));
    }

    QProcess portal;
    int port = 0;
    QMap<QString, QString> keys;
    CurlHttpClient client;
};

TEST_F(WebDemoPortal, QuotePagesHoldEveryValueTheConfigurationNames) {
    EXPECT_TRUE(PageContains(client, key("WebsiteName"), key("SrchKeyWord")));
    const QRegularExpression volume("^\\d{1,3}(,\\d{3})*$");
    const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d$");
    for (const char* symbol : {"ACW", "hooli", "CYBD.TO"}) {
        SCOPED_TRACE(symbol);
        EXPECT_FALSE(PageContains(client, quoteUrl(symbol), key("InvalidKeyWord")));
        const QString page = FetchPage(client, quoteUrl(symbol));
        const auto value = [&](const char* k) { return ExtractAfter(page, key(k), ">", "<"); };
        bool ok[4];
        const double last = value("LastTrade").toDouble(&ok[0]);
        const double bid = value("Bid").toDouble(&ok[1]);
        const double ask = value("Ask").toDouble(&ok[2]);
        value("PrevClose").toDouble(&ok[3]);
        EXPECT_TRUE(ok[0] && ok[1] && ok[2] && ok[3]) << page.toStdString();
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
    const QString name =
        ReverseText(ExtractAfter(ReverseText(page), ":" + ReverseText(market) + "(", "<", ">"));
    EXPECT_EQ(name, "Acme Widgets Inc");
}

TEST_F(WebDemoPortal, ServiceSignsInOnlyTheDemoAccountAndLogsNoPassword) {
    const QString signin = key("ServiceAddress") + "/registration/signin.php?email=";
    EXPECT_EQ(FetchPage(client, signin + "demo%40brivana.test&passwd=demo123"), "yes");
    EXPECT_FALSE(
        FetchPage(client, signin + "demo%40brivana.test&passwd=Secret%26pw").contains("yes"));
    EXPECT_FALSE(FetchPage(client, signin + "&passwd=").contains("yes"));
    for (const char* page : {"/registration/signup.php", "/registration/forgot.php", "/"}) {
        EXPECT_EQ(client.get((key("ServiceAddress") + page).toStdString()).status, 200) << page;
    }

    portal.terminate();
    ASSERT_TRUE(portal.waitForFinished());
    EXPECT_EQ(portal.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(portal.exitCode(), 0);
    const QString log = QString::fromUtf8(portal.readAllStandardError());
    EXPECT_TRUE(log.contains("/registration/signin.php")) << log.toStdString();
    for (const char* secret : {"demo123", "Secret", "passwd"}) {
        EXPECT_FALSE(log.contains(secret)) << secret;
    }
}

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
    setFault("none");
    EXPECT_TRUE(PageContains(client, key("WebsiteName"), key("SrchKeyWord")));
}

} // namespace
