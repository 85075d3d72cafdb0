// The check of a quote source's key over the real HTTP client, off the
// user-interface thread: against the demo portal's key-checked service and
// against a local server for each kind of answer. Also keeping the key in
// the keyring.
#include "app/quote_source_config.h"
#include "keyed_source.h"
#include "platform/http/curl_http_client.h"
#include "robustness/demo_portal_process.h"
#include "signin/source_key.h"
#include "support/fake_services.h"
#include "web/local_servers.h"
#include "web/qstring_print.h"
#include "web/testing/inline_web_worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <mutex>
#include <optional>

using namespace brivana;
using namespace brivana::test;
using Outcome = SourceKeyCheck::Outcome;

namespace {

// Every message logged while it lives.
struct LogCapture {
    // Clears what an earlier capture left, then installs its handler and keeps the previous one
    // for the destructor.
    LogCapture() {
        lines().clear();
        previous_ =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                // Messages can come from the worker thread that runs the check, so every access to
                // lines takes the lock.
                std::lock_guard lock(mutex());
                lines() << text;
            });
    }
    // Restores the handler that was installed before, so later tests log as usual.
    ~LogCapture() { qInstallMessageHandler(previous_); }
    QStringList taken() {
        std::lock_guard lock(mutex());
        return lines();
    }
    static QStringList& lines() {
        static QStringList all;
        return all;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    QtMessageHandler previous_;
};

// One check on a worker thread, waited for on this one's event loop.
SourceKeyCheck::Result Check(const QuoteSource& source, const QString& key) {
    // Declared in this order so they are destroyed in reverse: the check first, then the worker,
    // then the client it uses.
    CurlHttpClient http;
    ThreadedWebWorker web(http);
    SourceKeyCheck check(web, source);
    std::optional<SourceKeyCheck::Result> result;
    QEventLoop loop;
    // The callback runs on this thread through its event loop; it stores the result and ends the
    // wait.
    check.start(key, [&](const SourceKeyCheck::Result& r) {
        result = r;
        loop.quit();
    });
    EXPECT_TRUE(check.pending());
    // The wait outlasts the check's own timeout by five seconds, so a check that never answers
    // still lets the loop quit, and the test fails on has_value instead of hanging.
    QTimer::singleShot(kSourceKeyCheckTimeout + std::chrono::seconds(5), &loop, &QEventLoop::quit);
    // The answer may arrive before the loop starts; exec is skipped then.
    if (!result)
        loop.exec();
    EXPECT_TRUE(result.has_value());
    EXPECT_FALSE(check.pending());
    // A default Result is returned when none came, after the failure has been recorded.
    return result.value_or(SourceKeyCheck::Result{});
}

TEST(SourceKeyCheckOnDemoPortal, GoodKeyAcceptedBadKeyRefusedClosedPortUnreachable) {
    // demo-key is the key the portal accepts.
    DemoPortal portal;
    RawPort closed(false);
    const QString closedBase = QString::fromStdString(closed.url(""));
    const struct {
        QString base, key;
        Outcome outcome;
    } cases[] = {
        {portal.address, QStringLiteral("demo-key"), Outcome::Accepted},
        {portal.address, QStringLiteral("not-the-key"), Outcome::Refused},
        {closedBase, QStringLiteral("demo-key"), Outcome::Unreachable},
    };
    for (const auto& c : cases) {
        const SourceKeyCheck::Result result = Check(KeyedSource(c.base), c.key);
        EXPECT_EQ(result.outcome, c.outcome) << qPrintable(c.base) << " " << qPrintable(c.key);
        // Accepted and refused outcomes carry no reason; only an unreachable outcome explains
        // itself.
        EXPECT_EQ(result.reason.isEmpty(), c.outcome != Outcome::Unreachable)
            << qPrintable(result.reason);
    }
}

// The status alone decides; one request goes out, for the check symbol, with
// the key as typed and the source's agent name; no log line holds the key.
TEST(SourceKeyCheckAnswers, StatusDecidesWhateverTheBody) {
    LocalHttpServer server;
    std::mutex mutex;
    int status = 200;
    std::string body;
    std::vector<std::array<std::string, 3>> received; // symbol, token, agent
    // Runs on the server thread; status, body and received are shared with the test, so all three
    // are guarded by mutex.
    server.server.Get("/api/v1/quote", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        received.push_back({req.get_param_value("symbol"), req.get_param_value("token"),
                            req.get_header_value("User-Agent")});
        res.status = status;
        res.set_content(body, "text/html");
    });
    server.start();
    const QuoteSource source =
        KeyedSource(QStringLiteral("http://127.0.0.1:") + QString::number(server.port()));
    // The key holds +, /, & and =, so it arrives intact only if the client encodes it in the
    // query.
    const QString key = QStringLiteral("k3y+/&=x");

    // Only the status decides: any 2xx is accepted whatever the body, 401 and 403 are refusals,
    // and every other status is unreachable with a reason that names it.
    const struct {
        int status;
        const char* body;
        Outcome outcome;
        const char* reason;
    } cases[] = {
        {200, "<html>a consent page, no JSON</html>", Outcome::Accepted, ""},
        {204, "", Outcome::Accepted, ""},
        {401, "{\"error\":\"Invalid API key\"}", Outcome::Refused, ""},
        {403, "", Outcome::Refused, ""},
        {404, "not found", Outcome::Unreachable, "it answered with HTTP status 404"},
        {429, "slow down", Outcome::Unreachable, "it answered with HTTP status 429"},
        {500, "", Outcome::Unreachable, "it answered with HTTP status 500"},
    };
    // Captures from here on, so only the checks' own lines are seen.
    LogCapture log;
    for (const auto& c : cases) {
        {
            std::lock_guard lock(mutex);
            status = c.status;
            body = c.body;
            received.clear();
        }
        const SourceKeyCheck::Result result = Check(source, key);
        EXPECT_EQ(result.outcome, c.outcome) << c.status;
        EXPECT_EQ(result.reason, QString::fromLatin1(c.reason)) << c.status;
        std::lock_guard lock(mutex);
        ASSERT_EQ(received.size(), 1u) << c.status;
        // "ACW" is the symbol the check asks for.
        EXPECT_EQ(received[0][0], "ACW");
        EXPECT_EQ(QString::fromStdString(received[0][1]), key);
        // The agent name comes from the source that KeyedSource builds.
        EXPECT_EQ(received[0][2], "KeyCheckTest/1.0");
    }
    const QStringList lines = log.taken();
    // At least three logged lines show the token masked.
    EXPECT_TRUE(lines.filter(QStringLiteral("token=***")).size() >= 3)
        << "refusals and failures are logged with the key masked: "
        << qPrintable(lines.join(u'\n'));
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(key)) << qPrintable(line);
        // Even the key's first three characters must not appear, so partial masking would also
        // fail here.
        EXPECT_FALSE(line.contains(QStringLiteral("k3y"))) << qPrintable(line);
    }
}

TEST(SourceKeyCheck, AbandonedCheckAnswersNothing) {
    FakeHttp http;
    InlineWebWorker web(http);
    // hold keeps every request waiting until release, so a check can be destroyed or restarted
    // mid-request.
    web.hold = true;
    const QuoteSource source = KeyedSource(QStringLiteral("http://127.0.0.1:9"));
    QStringList answered;
    auto note = [&](const char* which) {
        return [&answered, which](const SourceKeyCheck::Result&) { answered << which; };
    };

    // Destroyed while its request is under way.
    {
        SourceKeyCheck check(web, source);
        // The callback never fires, because check goes out of scope with its request still
        // pending.
        check.start(QStringLiteral("a"), note("destroyed"));
        EXPECT_TRUE(check.pending());
    }
    // Started again: only the second request answers.
    SourceKeyCheck check(web, source);
    check.start(QStringLiteral("b"), note("first"));
    // Starting again replaces the first callback; the earlier request still went out.
    check.start(QStringLiteral("c"), note("second"));
    // Drains every held answer, including the destroyed check's.
    while (web.release()) {
    }
    EXPECT_EQ(answered, QStringList{QStringLiteral("second")});
    EXPECT_FALSE(check.pending());
    // Three requests, one per start, including those of the destroyed check and the replaced one.
    EXPECT_EQ(http.requested.size(), 3);
}

TEST(RememberSourceKey, WritesUnderTheSourcesNameAndTellsAFailureOnce) {
    const QuoteSource source = KeyedSource(QStringLiteral("http://127.0.0.1:9"));
    const QString key = QStringLiteral("secret-key");
    FakeKeyring keyring;
    FakeMessages messages;
    RememberSourceKey(keyring, messages, source, key);
    // The key is stored under the source's name, and nothing is shown.
    EXPECT_EQ(keyring.entries, (QMap<QString, QString>{{SourceKeyName(source), key}}));
    EXPECT_TRUE(messages.shown.isEmpty());

    // A keyring that stays locked: told once in the run, never with the key.
    FakeKeyring locked;
    locked.failure = Keyring::Status::Refused;
    locked.hold = true;
    // The held keyring has not answered yet, so there is nothing to tell.
    RememberSourceKey(locked, messages, source, key);
    EXPECT_TRUE(messages.shown.isEmpty()) << "told when the keyring answers";
    locked.answer();
    // A second failure in the same run is not told again, so shown ends with a single entry.
    RememberSourceKey(locked, messages, source, key);
    locked.answer();
    ASSERT_EQ(messages.shown,
              QStringList{SourceKeyNotRemembered(source.name, Keyring::Status::Refused)});
    EXPECT_TRUE(messages.shown[0].contains(source.name));
    EXPECT_FALSE(messages.shown[0].contains(key));
}

} // namespace

int main(int argc, char** argv) {
    // QCoreApplication provides the event loop that Check waits on; no widgets are made here.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
