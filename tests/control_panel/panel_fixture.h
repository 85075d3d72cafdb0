#pragma once
// What the control-panel tests share: a fresh database, a quote portal on
// loopback that records which symbols were asked for, the demo portal with
// the example sources pointed at it, and a message box that records instead
// of waiting for a user.
#include "app/app_state.h"
#include "app/site_config.h"
#include "platform/http/curl_http_client.h"
#include "platform/message_box.h"
#include "platform/sqlite/sqlite_database.h"
#include "store/store.h"
#include "support/test_database.h"
#include "web/local_servers.h"
#include "web/qstring_print.h"
#include "web/testing/inline_web_worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <map>
#include <mutex>

namespace brivana::test {

struct RecordingMessages : MessageBox {
    QStringList shown;
    void show(const QString& text, const QString& title) override {
        EXPECT_EQ(title, kAppTitle);
        shown << text;
    }
    bool ask(const QString& text, const QString&) override {
        ADD_FAILURE() << "the control panel asks nothing: " << text.toStdString();
        return false;
    }
};

// The quote page says "NOSUCHSYMBOL" for the symbols in `unknown`; the
// look-up page of a symbol is `pages[symbol]`, or `page` for any other.
class LocalPortal {
  public:
    LocalPortal() {
        server_.server.Get("/q", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            const QString symbol = Record("q", req);
            res.set_content(unknown_.contains(symbol) ? "<html>NOSUCHSYMBOL</html>"
                                                      : "<html>Last Trade: 1.00</html>",
                            "text/html");
        });
        // A source that answers in JSON: 404 for an unknown symbol.
        server_.server.Get("/json", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            const QString symbol = Record("json", req);
            if (unknown_.contains(symbol))
                res.status = 404;
            res.set_content(unknown_.contains(symbol) ? R"({"error":"Not Found"})"
                                                      : R"({"price":1.5})",
                            "application/json");
        });
        server_.server.Get("/lookup", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            const QString symbol = Record("lookup", req);
            const auto it = pages_.find(symbol);
            const QString page = it != pages_.end() ? it->second : page_;
            if (page.isNull()) {
                res.status = 404; // an unreadable page: empty body
                return;
            }
            res.set_content(page.toStdString(), "text/html; charset=utf-8");
        });
        server_.start();
    }

    void SetPage(const QString& page) {
        std::lock_guard lock(mutex_);
        page_ = page;
    }
    void SetPage(const QString& symbol, const QString& page) {
        std::lock_guard lock(mutex_);
        pages_[symbol] = page;
    }
    void SetUnknown(const QString& symbol) {
        std::lock_guard lock(mutex_);
        unknown_ << symbol;
    }
    // "q:<symbol>" and "lookup:<symbol>" in the order they came; a request
    // made while the busy pointer was not shown is marked with "(idle)".
    QStringList Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    void ClearRequests() {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

    void Configure(SiteConfig& site) const {
        site.InvalidKeyWord = QStringLiteral("NOSUCHSYMBOL");
        site.QuotePagePrefix = QString::fromStdString(server_.url("/q?s="));
        site.URLPrefix = QString::fromStdString(server_.url("/lookup?s="));
    }
    void ConfigureJson(SiteConfig& site) const {
        site.Format = QStringLiteral("json");
        site.QuoteAddress = QString::fromStdString(server_.url("/json?s={SYMBOL}"));
        site.InvalidWhen = QStringLiteral("status:404");
        site.LastTrade = QStringLiteral("price");
    }

    std::atomic<bool> busy{false}; // set by the view under test

  private:
    QString Record(const char* page, const httplib::Request& req) {
        const QString symbol = QString::fromStdString(req.get_param_value("s"));
        requests_ << QString::fromLatin1(page) + QLatin1Char(':') + symbol +
                         (busy ? QString() : QStringLiteral("(idle)"));
        return symbol;
    }

    LocalHttpServer server_;
    std::mutex mutex_;
    QStringList requests_;
    QStringList unknown_;
    QString page_ = QStringLiteral("");
    std::map<QString, QString> pages_;
};

// The demo portal in a process of its own, on a free loopback port.
class DemoPortal {
  public:
    DemoPortal() {
        process_.setStandardErrorFile(QProcess::nullDevice()); // its request log
        process_.start(QStringLiteral(BRIVANA_DEMO_PORTAL), {"--port", "0", "--seed", "7"});
        EXPECT_TRUE(process_.waitForStarted());
        QByteArray out;
        while (!out.contains('\n') && process_.waitForReadyRead(30'000))
            out += process_.readAllStandardOutput();
        if (out.startsWith("listening on "))
            address_ = "http://127.0.0.1:" + QString::fromLatin1(out.mid(13).trimmed());
        EXPECT_FALSE(address_.isEmpty()) << "the demo portal did not start";
    }
    ~DemoPortal() {
        process_.terminate();
        process_.waitForFinished(10'000);
    }
    QString address() const { return address_; }

  private:
    QProcess process_;
    QString address_;
};

// The text of data/examples/<name>, pointed at `portal`.
inline QByteArray ExampleXml(const char* name, const DemoPortal& portal) {
    QFile file(QStringLiteral(BRIVANA_SOURCE_DIR "/data/examples/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().replace("http://127.0.0.1:8765", portal.address().toUtf8());
}
inline SiteConfig Example(const char* name, const DemoPortal& portal) {
    QString problem;
    SiteConfig config = ParseSiteConfig(ExampleXml(name, portal), &problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    return config;
}

// The program's files in a folder of their own: the chart and keyed examples
// are the sources to choose from, the CSV example is the user's own
// KeyData.xml; all of them ask `portal`.
struct SourceFiles {
    QTemporaryDir dir;
    AppPaths paths = AppPaths::Portable(dir.path());

    explicit SourceFiles(const DemoPortal& portal) {
        Write("sources/chart-json.xml", ExampleXml("chart-json.xml", portal));
        Write("sources/keyed-json.xml", ExampleXml("keyed-json.xml", portal));
        Write("Data/KeyData.xml", ExampleXml("csv.xml", portal));
    }
    void Write(const QString& name, const QByteArray& text) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

// A look-up page as the portal answers one.
inline const QString kAcmePage =
    QStringLiteral("<p><b>Acme Widgets Inc</b></p><small><b> (NYSE:ACW)</b></small>");

// A fresh database, the program-wide state pointing at it and at the portal.
struct PanelWorld {
    TestDatabase file;
    std::unique_ptr<Store> store = file.open();
    LocalPortal portal;
    CurlHttpClient http;
    InlineWebWorker web{http};
    RecordingMessages messages;
    AppState state;

    PanelWorld() {
        state.paths = AppPaths::Portable(QStringLiteral(BRIVANA_SOURCE_DIR "/data"));
        state.StockDatabase = store.get();
        portal.Configure(state.siteConfig);
    }

    // A second connection for arranging rows the program never writes.
    void Sql(const char* statement) {
        QString error;
        auto db = SqliteDatabase::Open(file.path, error);
        ASSERT_TRUE(db) << error.toStdString();
        const QString failed = db->Execute(statement);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }

    void AddRow(const QString& symbol, const QString& bottom = "0", const QString& top = "0",
                const QString& name = "Name", const QString& market = "NYSE") {
        ASSERT_TRUE(store->ReplaceStock(symbol, name, market).ok());
        ASSERT_TRUE(store->SaveThresholds(bottom, top, symbol).ok());
    }

    // symbol|name|market|bottom|top of every row, in StockID order.
    QStringList Rows() {
        QStringList out;
        for (const StockRow& r : store->Stocks().value)
            out << QStringList{r.StockID, ValueText(r.StockName), ValueText(r.StockMarket),
                               ValueText(r.LQAlrtBottom), ValueText(r.LQAlrtTop)}
                       .join('|');
        return out;
    }

    QString Sound() {
        const auto row = store->SoundSetting().value;
        return row ? ValueText(row->Data1) + '|' + ValueText(row->Data2) : QString();
    }
};

} // namespace brivana::test
