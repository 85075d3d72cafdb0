// The sign-in request over the real HTTP client against a service on the
// loopback interface: what counts as accepted, and that the name and
// password reach the service exactly as typed.
#include "platform/http/curl_http_client.h"
#include "signin/sign_in.h"
#include "web/local_servers.h"
#include "web/qstring_print.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace brivana;
using brivana::test::LocalHttpServer;
using brivana::test::RawPort;

namespace {

// One request as the service saw it: the method and target joined by a space, such as "POST
// /registration/signin.php", and every field httplib parsed from the query or the form body.
struct Received {
    std::string target;
    std::vector<std::pair<std::string, std::string>> params;
};

class SignInService : public ::testing::Test {
  protected:
    SignInService() {
        // Serves both POST and GET and runs on the server's thread; each request is recorded
        // before its reply is chosen.
        const auto record = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            Received r{req.method + " " + req.target, {}};
            // httplib keeps params in a multimap ordered by key, so "email" always comes before
            // "passwd" whatever order the client sent them in.
            for (const auto& [k, v] : req.params)
                r.params.emplace_back(k, v);
            received.push_back(r);
            // With getOnly set, each POST is recorded and answered 405; only a GET gets the reply.
            if (getOnly && req.method == "POST") {
                res.status = 405;
                return;
            }
            // reply starts empty, which SignIn treats as a refusal, so tests that leave it alone
            // expect accepted to be false.
            res.set_content(reply, "text/html");
        };
        web.server.Post("/registration/signin.php", record);
        web.server.Get("/registration/signin.php", record);
        web.start();
        // The base has no trailing slash; SignIn appends the path itself.
        service = QStringLiteral("http://127.0.0.1:") + QString::number(web.port());
    }

    // Returns the single recorded request; with none it still returns an empty Received, so the
    // caller's size assertion fails instead of indexing past the end.
    Received only() {
        std::lock_guard lock(mutex);
        EXPECT_EQ(received.size(), 1u);
        return received.empty() ? Received{} : received.front();
    }

    LocalHttpServer web;
    std::mutex mutex;
    std::vector<Received> received;
    std::string reply;
    bool getOnly = false; // a service that takes only the GET of the address
    QString service;
    CurlHttpClient http;
};

// Acceptance is a case-sensitive search for "yes" anywhere in the body: "eyes" passes, "YES" and
// "y e s" do not, and the page comes back unchanged either way.
TEST_F(SignInService, AcceptsExactlyWhenTheReplyHoldsLowerCaseYes) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"yes", true},  {"eyes", true},  {"<html>ok: yes</html>", true},
        {"YES", false}, {"Yes", false},  {"", false},
        {"no", false},  {"y e s", false}};
    for (const auto& [body, accepted] : cases) {
        reply = body;
        const SignInReply r = SignIn(service, http, QStringLiteral("demo"), QStringLiteral("pw"));
        EXPECT_EQ(r.accepted, accepted) << body;
        EXPECT_EQ(r.page, QString::fromStdString(body));
    }
}

TEST_F(SignInService, NameAndPasswordArriveAsTypedWithNoExtraKey) {
    // Each pair breaks a hand-built query if left unencoded: "p&passwd=x" or "x=1&email=evil"
    // would add keys and "%41%" would decode to other text; the empty pair must still send both
    // keys.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("a&b#c+d%e f'g"), QStringLiteral("p&passwd=x#y+z%20 q'r")},
        {QStringLiteral("x=1&email=evil"), QStringLiteral("%41%")},
        {QStringLiteral("m\u00fcller@example.test"), QStringLiteral("\u20ac?/")},
        {QString(), QString()},
    };
    for (const auto& [name, password] : cases) {
        // The fixture lives across rounds, so each round starts with an empty record.
        received.clear();
        ASSERT_FALSE(SignIn(service, http, name, password).accepted);
        const Received r = only();
        // Exactly two fields proves that no text in the name or password was split into an extra
        // key.
        ASSERT_EQ(r.params.size(), 2u) << r.target;
        EXPECT_EQ(r.params[0].first, "email");
        EXPECT_EQ(QString::fromStdString(r.params[0].second), name) << r.target;
        EXPECT_EQ(r.params[1].first, "passwd");
        EXPECT_EQ(QString::fromStdString(r.params[1].second), password) << r.target;
    }
}

// Only spaces at the ends are trimmed: the inner space stays, and a leading or trailing tab goes
// out unchanged.
TEST_F(SignInService, BlanksAroundAreNotSentButOtherWhiteSpaceIs) {
    ASSERT_FALSE(SignIn(service, http, QStringLiteral("  demo@brivana.test  "),
                        QStringLiteral(" pass word "))
                     .accepted);
    Received r = only();
    ASSERT_EQ(r.params.size(), 2u);
    EXPECT_EQ(r.params[0].second, "demo@brivana.test");
    EXPECT_EQ(r.params[1].second, "pass word");

    received.clear();
    ASSERT_FALSE(SignIn(service, http, QStringLiteral("\tdemo"), QStringLiteral("pw\t")).accepted);
    r = only();
    ASSERT_EQ(r.params.size(), 2u);
    EXPECT_EQ(r.params[0].second, "\tdemo");
    EXPECT_EQ(r.params[1].second, "pw\t");
}

// The password stays out of the address, which servers and proxies log; a
// service that takes only the GET still signs the user in.
TEST_F(SignInService, TheFormGoesAsAPostBodyAndAsTheAddressOnlyWhereThePostIsRefused) {
    reply = "yes";
    ASSERT_TRUE(SignIn(service, http, QStringLiteral("demo"), QStringLiteral("s3cret")).accepted);
    // An accepted POST ends the sign-in: no GET follows, and the password travels in the body, not
    // the target.
    EXPECT_EQ(only().target, "POST /registration/signin.php");

    received.clear();
    // From here every POST is refused, so SignIn must retry as a GET that carries the form in its
    // query.
    getOnly = true;
    ASSERT_TRUE(SignIn(service, http, QStringLiteral("demo"), QStringLiteral("s3cret")).accepted);
    // Held to the end of the test so the assertions read received without racing the server
    // thread.
    std::lock_guard lock(mutex);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].target, "POST /registration/signin.php");
    EXPECT_EQ(received[1].target, "GET /registration/signin.php?email=demo&passwd=s3cret");
}

// Empty boxes still yield both keys, each with an empty value.
TEST(SignInAddress, EndsInPasswdForEmptyBoxes) {
    EXPECT_EQ(SignInAddress(QStringLiteral("https://h"), QString(), QString()),
              QStringLiteral("https://h/registration/signin.php?email=&passwd="));
}

TEST(SignInUnreachable, IsRefusedWithAnEmptyPage) {
    // Nothing answers at this address, so the request fails before any reply exists.
    RawPort closed(false);
    CurlHttpClient http;
    const SignInReply r = SignIn(QString::fromStdString(closed.url("")), http,
                                 QStringLiteral("demo"), QStringLiteral("pw"));
    EXPECT_FALSE(r.accepted);
    EXPECT_TRUE(r.page.isEmpty());
}

} // namespace
