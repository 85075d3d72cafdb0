// FetchPage and DownloadToFile over the real curl client against servers on
// the loopback interface.
#include "local_servers.h"
#include "platform/http/curl_http_client.h"
#include "qstring_print.h"
#include "web/page_fetch.h"
#include "web/web_worker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>

using namespace std::chrono_literals;
using brivana::CurlHttpClient;
using brivana::DownloadToFile;
using brivana::FetchPage;
using brivana::test::LocalHttpServer;
using brivana::test::RawPort;

namespace {

// Printable ASCII, so the decoded text has one character per byte.
std::string TextBytes(size_t n) {
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i) {
        // Index i takes character 0x21 + i mod 94, which cycles through the 94 printable
        // characters from 0x21 to 0x7E. At i = 94 it wraps back to 0x21, so a body that was
        // shifted, cut or duplicated no longer compares equal.
        s[i] = static_cast<char>(0x21 + i % 94);
    }
    return s;
}

// Every byte value, for the file download.
std::string BinaryBytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        // Byte i is i mod 256, so 5000 bytes run through all 256 values 19 times and then once
        // more up to 135. That puts zero bytes and bytes that are not valid text into the
        // downloaded file.
        s[i] = static_cast<char>(i % 256);
    }
    return s;
}

// Limits with nothing but a cancel flag.
brivana::HttpLimits WatchingFlag(const std::atomic<bool>& flag) {
    brivana::HttpLimits limits;
    // Only the address of the flag is stored, so the flag must outlive every request made with
    // these limits; callers keep it on their stack or in the fixture.
    limits.cancel = &flag;
    return limits;
}

QString Text(const std::string& s) {
    // Latin-1 turns each byte into the code point with the same value, so for the ASCII from
    // TextBytes this gives exactly the text FetchPage is expected to return.
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

class WebFetch : public ::testing::Test {
  protected:
    WebFetch() {
        auto& s = web.server;
        // Connections stay open between requests as long as the client wants.
        s.set_keep_alive_max_count(1000);
        // The captured digits set the body length, so "/size/300000" answers with 300,000
        // characters of TextBytes.
        s.Get(R"(/size/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(TextBytes(std::stoul(req.matches[1])), "text/plain");
        });
        s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            // httplib calls the provider again with offset raised by what was written. The body
            // goes out in 1000-byte chunks until offset reaches 50,000, when done() ends it: 50
            // chunks, with no Content-Length.
            res.set_chunked_content_provider("text/plain", [](size_t offset,
                                                              httplib::DataSink& sink) {
                const std::string all = TextBytes(50'000);
                if (offset >= all.size()) {
                    sink.done();
                } else {
                    sink.write(all.data() + offset, std::min<size_t>(1000, all.size() - offset));
                }
                return true;
            });
        });
        s.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(BinaryBytes(5000), "application/octet-stream");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            // The 404 carries a body, so tests can check that FetchPage still returns it while a
            // download treats it as a failure.
            res.status = 404;
            res.set_content("<h1>No such page</h1>", "text/html");
        });
        s.Get("/old",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
        s.Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
            // The target comes from the "to" parameter, which lets a test start a redirect chain
            // on plain http that leads to any address, including the https server.
            res.set_redirect(req.get_param_value("to"));
        });
        s.Get("/new", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("the new page", "text/plain");
        });
        s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            // Promises 1000 bytes, sends 400, then drops the connection.
            res.set_content_provider(1000, "text/plain",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         // Every call after the first returns false, and httplib
                                         // then drops the connection with 600 of the 1000 promised
                                         // bytes unsent.
                                         if (offset > 0) {
                                             return false;
                                         }
                                         const std::string part = TextBytes(400);
                                         sink.write(part.data(), part.size());
                                         return true;
                                     });
        });
        // Handlers run on server threads. hits is atomic, but agent is a string, so it is written
        // under mutex and read through seenAgent.
        s.Get("/count", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            std::lock_guard lock(mutex);
            agent = req.get_header_value("User-Agent");
            res.set_content("counted", "text/plain");
        });
        s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("s"), "text/plain");
        });
        s.Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
            // The body is raw single bytes that are not valid UTF-8; the test for it expects
            // decoding to follow the charset named in Content-Type.
            res.set_content("caf\xE9 \x80", "text/html; charset=ISO-8859-1");
        });
        s.Get("/busy", [](const httplib::Request& req, httplib::Response& res) {
            res.status = 503;
            // The header value is copied from the "after" parameter exactly, blanks included, so a
            // test can send a value padded with blanks.
            res.set_header("retry-after", req.get_param_value("after"));
            res.set_content("busy", "text/plain");
        });
        s.Get("/busy-then-moved", [](const httplib::Request&, httplib::Response& res) {
            // A redirect that also sends Retry-After, to check that the header of an intermediate
            // response does not reach the final one.
            res.set_header("Retry-After", "30");
            res.set_redirect("/new");
        });
        // Part of a body, then the cancel flag is raised and only a trickle
        // of blanks follows, until the client has gone.
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [this](size_t offset, httplib::DataSink& sink) {
                                                 // On the first call it writes seven bytes and raises
                                                 // the flag the client watches, so the cancellation
                                                 // lands in the middle of the body.
                                                 if (offset == 0) {
                                                     sink.write("partial", 7);
                                                     cancel = true;
                                                     return true;
                                                 }
                                                 // Later calls send one blank every 20 ms. Once the
                                                 // client has gone, is_writable is false and the
                                                 // provider returns false, which ends the response
                                                 // instead of leaving a server thread sending
                                                 // forever.
                                                 std::this_thread::sleep_for(20ms);
                                                 return sink.is_writable() && sink.write(" ", 1);
                                             });
        });
        web.start();
    }

    std::string seenAgent() {
        // agent is written by handler threads under the same mutex, so a copy is taken under the
        // lock.
        std::lock_guard lock(mutex);
        return agent;
    }

    LocalHttpServer web;
    CurlHttpClient client;
    // Short time-outs, so requests to a port that never answers end in well under a second instead
    // of waiting for the client's defaults.
    CurlHttpClient quick{200ms, 500ms};
    std::atomic<int> hits{0};
    // The flag raised by the /stall handler on a server thread and read by the client during the
    // transfer.
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::string agent;
};

// ---- FetchPage -------------------------------------------------------------

struct BodyCase {
    const char* path;
    size_t size;
};

class WebFetchBody : public WebFetch, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(WebFetchBody, ReturnsTheWholeBodyExactly) {
    // A case holds the path to request and the length of the TextBytes body that path must return.
    const auto [path, size] = GetParam();
    const brivana::HttpResponse r = client.get(web.url(path));
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, TextBytes(size));
    // The same page goes through FetchPage, which must hand back the same bytes as text.
    EXPECT_EQ(FetchPage(client, QString::fromStdString(web.url(path))), Text(TextBytes(size)));
}

// The cases are an empty body, a tiny one, the neighbouring sizes 256 and 257, a large body of
// 300,000 bytes, and a chunked body with no declared length.
INSTANTIATE_TEST_SUITE_P(Sizes, WebFetchBody,
                         ::testing::Values(BodyCase{"/size/0", 0}, BodyCase{"/size/3", 3},
                                           BodyCase{"/size/256", 256}, BodyCase{"/size/257", 257},
                                           BodyCase{"/size/300000", 300'000},
                                           BodyCase{"/chunked", 50'000}));

TEST_F(WebFetch, ErrorPageIsReturnedLikeAnyBody) {
    EXPECT_EQ(FetchPage(client, QString::fromStdString(web.url("/missing"))),
              "<h1>No such page</h1>");
    // FetchPage hides the status, so the raw client is used to show that the body above really
    // came with a 404.
    EXPECT_EQ(client.get(web.url("/missing")).status, 404);
}

TEST_F(WebFetch, FollowsRedirects) {
    EXPECT_EQ(FetchPage(client, QString::fromStdString(web.url("/old"))), "the new page");
}

TEST_F(WebFetch, RefusedConnectionGivesEmptyText) {
    // false: the socket is bound but never listens, so the kernel refuses the connection. The
    // response has connected false and status 0, and FetchPage gives empty text.
    RawPort refusing(false);
    const brivana::HttpResponse r = client.get(refusing.url("/"));
    EXPECT_FALSE(r.connected);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(FetchPage(client, QString::fromStdString(refusing.url("/"))).isEmpty());
}

TEST_F(WebFetch, ServerThatNeverAnswersGivesEmptyTextAfterTheTimeOut) {
    // true: the kernel accepts connections into the backlog but nothing ever reads or writes.
    // quick's time-out ends the wait, and connected is still false.
    RawPort silent(true);
    const brivana::HttpResponse r = quick.get(silent.url("/"));
    EXPECT_FALSE(r.connected);
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(FetchPage(quick, QString::fromStdString(silent.url("/"))).isEmpty());
}

TEST_F(WebFetch, CutOffBodyGivesThePartRead) {
    // The server sends 400 of 1000 promised bytes and hangs up. The response is connected but not
    // complete, and the 400 bytes are kept rather than thrown away.
    const brivana::HttpResponse r = client.get(web.url("/cut"));
    EXPECT_TRUE(r.connected);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.body, TextBytes(400));
    EXPECT_EQ(FetchPage(client, QString::fromStdString(web.url("/cut"))), Text(TextBytes(400)));
}

TEST_F(WebFetch, BodyIsCappedAndThenIncomplete) {
    // The third argument caps the body at 1000 bytes. A 5000-byte page keeps its first 1000, and
    // complete is false because the rest was not read.
    CurlHttpClient capped(30s, 60s, 1000);
    const brivana::HttpResponse r = capped.get(web.url("/size/5000"));
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.body, TextBytes(1000));
}

TEST_F(WebFetch, EveryFetchReachesTheServerWithTheAgentName) {
    const QString url = QString::fromStdString(web.url("/count"));
    EXPECT_EQ(FetchPage(client, url), "counted");
    EXPECT_EQ(FetchPage(client, url), "counted");
    // Both fetches reached the server, so nothing answered the second one from a cache.
    EXPECT_EQ(hits.load(), 2);
    // The agent name sent by default, when the request names none of its own.
    EXPECT_EQ(seenAgent(), "Brivana/" BRIVANA_VERSION " (quote banner; Linux)");
    // A request may name itself.
    EXPECT_EQ(client.get(url.toStdString(), {.userAgent = "Ticker/2.1"}).body, "counted");
    EXPECT_EQ(seenAgent(), "Ticker/2.1");
}

TEST_F(WebFetch, RetryAfterIsTheFinalResponsesOwn) {
    // A plain number of seconds comes back as the same text.
    EXPECT_EQ(client.get(web.url("/busy?after=120")).retryAfter, "120");
    const brivana::HttpResponse dated =
        client.get(web.url("/busy?after=%20Wed,%2021%20Oct%202026%2007:28:00%20GMT%20"));
    EXPECT_EQ(dated.status, 503);
    EXPECT_EQ(dated.retryAfter, "Wed, 21 Oct 2026 07:28:00 GMT");
    // The redirect asked for a pause, the page it led to did not.
    const brivana::HttpResponse moved = client.get(web.url("/busy-then-moved"));
    EXPECT_EQ(moved.body, "the new page");
    // The redirect carried Retry-After, but the final page did not, so the field is empty.
    EXPECT_EQ(moved.retryAfter, "");
}

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
  public:
    void set(const char* name, const std::string& value) {
        // getenv gives null for an unset name. That is saved as nullopt, so the destructor unsets
        // the name rather than setting it empty.
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvGuard() {
        // Values are restored newest first. For set("http_proxy", "") followed by
        // set("http_proxy", url), the saved values are the original and then "". The original is
        // put back last and wins.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            const auto& [name, old] = *it;
            old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str());
        }
    }

  private:
    // Each entry pairs a name with its value before the first set, or nullopt if it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// An HTTP proxy on the loopback interface, named by http_proxy, that answers
// every request itself with the address it was asked for; and a server that
// answers "direct".
class WebProxy : public ::testing::Test {
  protected:
    WebProxy() {
        web.server.Get("/here", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("direct", "text/plain");
        });
        web.start();
        proxy.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            ++proxied;
            res.set_content("proxied " + req.path, "text/plain");
        });
        proxy.start();
        // Blanks the proxy variables in both cases, so settings from the environment the test runs
        // in cannot steer requests; then only http_proxy points at the local proxy.
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY",
                                 "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            env.set(name, "");
        }
        env.set("http_proxy", proxy.url(""));
    }
    std::string viaLoopback(const std::string& host) const {
        return "http://" + host + ":" + std::to_string(web.port()) + "/here";
    }

    LocalHttpServer web, proxy;
    // Incremented on proxy server threads, hence atomic.
    std::atomic<int> proxied{0};
    // Destroyed after client and quick, so the environment is put back only once the clients are
    // gone.
    EnvGuard env;
    // After the servers, so that its kept-alive connections close first.
    CurlHttpClient client;
    CurlHttpClient quick{200ms, 500ms};
};

TEST_F(WebProxy, ProxyOfTheEnvironmentCarriesAllButLoopback) {
    // quotes.invalid never resolves: only the proxy can answer for it.
    EXPECT_EQ(client.get("http://quotes.invalid/q?s=ACW").body, "proxied http://quotes.invalid/q");
    EXPECT_EQ(proxied.load(), 1);

    // Loopback addresses go direct even though http_proxy is set.
    EXPECT_EQ(client.get(viaLoopback("127.0.0.1")).body, "direct");
    EXPECT_EQ(client.get(viaLoopback("localhost")).body, "direct");
    // Nothing listens on 127.0.0.2 (the server is on 127.0.0.1), yet the
    // request is not handed to the proxy either.
    EXPECT_FALSE(quick.get(viaLoopback("127.0.0.2")).connected);
    // The proxy still has only the one request, so none of the loopback requests went through it.
    EXPECT_EQ(proxied.load(), 1);
}

TEST_F(WebProxy, NoProxyListIsHonoured) {
    // An exact host name, a comma-separated list with a leading-dot domain suffix, and "*" for
    // every host.
    for (const char* list : {"quotes.invalid", "example.org, .invalid", "*"}) {
        SCOPED_TRACE(list);
        // The guard is scoped to one pass, so no_proxy goes back to the blank the fixture set
        // before the next list is tried.
        EnvGuard noProxy;
        noProxy.set("no_proxy", list);
        // Straight to a name that never resolves.
        EXPECT_FALSE(quick.get("http://quotes.invalid/q").connected);
        // Loopback stays direct whatever the list says.
        EXPECT_EQ(client.get(viaLoopback("127.0.0.1")).body, "direct");
    }
    // No request in the loop went through the proxy, whatever the list.
    EXPECT_EQ(proxied.load(), 0);
    EnvGuard other;
    other.set("NO_PROXY", "example.org");
    // NO_PROXY names only another host, so this address still goes through the proxy.
    EXPECT_EQ(client.get("http://quotes.invalid/q").body, "proxied http://quotes.invalid/q");
}

TEST_F(WebFetch, AddressIsSentAsGivenWithBlanksEncoded) {
    const QString url = QString::fromStdString(web.url("/echo?s="));
    // The blank is encoded before sending and the server decodes it back to "BRK A". "%26" is sent
    // as given, not encoded a second time, so the server decodes it to "&".
    EXPECT_EQ(FetchPage(client, url + "BRK A"), "BRK A");
    EXPECT_EQ(FetchPage(client, url + "A%26B"), "A&B");
}

TEST_F(WebFetch, DeclaredCharsetDecodesTheBody) {
    // The expected text is built from UTF-8, so it compares as decoded characters rather than as
    // the raw bytes the server sent.
    EXPECT_EQ(FetchPage(client, QString::fromStdString(web.url("/latin1"))),
              QString::fromUtf8("caf\u00e9 \u20ac"));
}

// ---- Kept-alive connections -------------------------------------------------

TEST_F(WebFetch, RequestsOneAfterAnotherGoOverOneConnection) {
    // With and without a cancel flag, which take different paths in curl.
    const std::atomic<bool> never{false};
    long opened = 0;
    for (int i = 0; i < 10; ++i) {
        // Odd i sends without limits and even i with a flag that never rises, so both paths must
        // reuse the same connection.
        const brivana::HttpResponse r = i % 2 ? client.get(web.url("/count"))
                                              : client.get(web.url("/count"), WatchingFlag(never));
        EXPECT_EQ(r.body, "counted");
        // newConnections counts connections the request had to open. A total of 1 means the first
        // request opened one and the other nine reused it.
        opened += r.newConnections;
    }
    EXPECT_EQ(opened, 1);
}

TEST_F(WebFetch, WorkerThreadsTakingTurnsShareOneConnection) {
    constexpr int kRequests = 10;
    std::mutex m;
    std::condition_variable cv;
    int turn = 0;
    long opened = 0;
    std::set<std::thread::id> threads;
    {
        // The worker uses the fixture's client, so every thread draws on one pool of connections;
        // the test expects each request to run on a thread of its own.
        brivana::ThreadedWebWorker worker(client, kRequests);
        std::vector<brivana::RequestHandle> pending;
        for (int i = 0; i < kRequests; ++i) {
            // i is captured by value and everything else by reference. turn, opened and threads
            // are shared between the worker threads and are touched only while m is held.
            auto work = [&, i](brivana::HttpClient& http) {
                std::unique_lock lock(m);
                // Each request waits until turn equals its index, so the ten requests run strictly
                // one after another even though their threads differ.
                cv.wait(lock, [&] { return turn == i; });
                // Released for the request itself, so other threads and the main thread can take m
                // meanwhile.
                lock.unlock();
                brivana::HttpLimits own;
                own.userAgent = "Ticker/2.1";
                // The request brings its own limits, yet it is expected to reuse the connection
                // the earlier threads left behind.
                const brivana::HttpResponse r = http.get(web.url("/count"), own);
                lock.lock();
                opened += r.newConnections;
                threads.insert(std::this_thread::get_id());
                ++turn;
                cv.notify_all();
                // Keeps this thread busy until every request has run, so that
                // each runs on a thread of its own.
                cv.wait(lock, [&] { return turn == kRequests; });
                return QString();
            };
            // The handles are kept in pending until the block closes.
            pending.push_back(worker.run(5s, work, nullptr));
        }
        std::unique_lock lock(m);
        // Once all ten have run, leaving the block destroys the worker and the handles before the
        // counts are checked.
        cv.wait(lock, [&] { return turn == kRequests; });
    }
    EXPECT_EQ(hits.load(), kRequests);
    // Ten distinct thread ids show the connection really passed between threads.
    EXPECT_EQ(threads.size(), size_t(kRequests));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(seenAgent(), "Ticker/2.1");
}

TEST_F(WebFetch, RequestsAtTheSameTimeNeverShareAConnection) {
    // 6 threads, each sending 20 requests in turn, make 120 requests, with up to 6 in flight at
    // once.
    constexpr int kThreads = 6, kEach = 20;
    std::atomic<long> opened{0};
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                const brivana::HttpResponse r = client.get(web.url("/size/3000"));
                // Counts only complete, byte-exact bodies; two requests on one connection at the
                // same time would garble or cut at least one of them.
                right += r.complete && r.body == TextBytes(3000);
                opened += r.newConnections;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(right.load(), kThreads * kEach);
    // No more connections than requests at once, kept for those that follow.
    EXPECT_GE(opened.load(), 1);
    // At most one connection per thread, each reused for that thread's later requests.
    EXPECT_LE(opened.load(), kThreads);
}

TEST_F(WebFetch, WorkerKeepsItsTimeOutForRequestsWithLimitsOfTheirOwn) {
    RawPort silent(true);
    std::atomic<bool> finished{false};
    brivana::HttpResponse r;
    QElapsedTimer clock;
    clock.start();
    {
        brivana::ThreadedWebWorker worker(client);
        auto pending = worker.run(
            300ms,
            [&](brivana::HttpClient& http) {
                // The request asks for a 20-second time-out and its own agent, but the worker's
                // 300 ms limit is still expected to end it.
                r = http.get(silent.url("/"), {.timeout = 20s, .userAgent = "Ticker/2.1"});
                finished = true;
                return QString();
            },
            nullptr);
        // Polls until the request returns, giving up after 10 seconds; leaving the block then
        // destroys the worker.
        while (!finished && clock.elapsed() < 10'000) {
            std::this_thread::sleep_for(10ms);
        }
    }
    EXPECT_FALSE(r.complete);
    // Finishing in under 5 seconds shows the worker's 300 ms applied, not the request's 20 s.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(WebFetch, CancelledTransferLeavesNoConnectionHalfRead) {
    // The handler raises the flag after "partial", so the client stops part-way through a body
    // that never ends.
    const brivana::HttpResponse cut = client.get(web.url("/stall"), WatchingFlag(cancel));
    EXPECT_FALSE(cut.complete);
    EXPECT_TRUE(cut.body.starts_with("partial")) << cut.body;
    const brivana::HttpResponse next = client.get(web.url("/size/300"));
    EXPECT_TRUE(next.complete);
    EXPECT_EQ(next.body, TextBytes(300));
    // The next request opens a new connection; the cancelled one, with data still unread, was not
    // reused.
    EXPECT_EQ(next.newConnections, 1);
}

// ---- Redirects and https ---------------------------------------------------

// A self-signed certificate for 127.0.0.1, made for the test by the openssl
// command, and an https server on the loopback interface that uses it.
class WebHttps : public WebFetch {
  protected:
    void SetUp() override {
        ASSERT_TRUE(keys.isValid());
        const QString cert = keys.filePath("cert.pem"), key = keys.filePath("key.pem");
        QProcess openssl;
        // The key is left unencrypted by -nodes, so the server can load it without a passphrase.
        // The IP entry in subjectAltName lets the certificate match 127.0.0.1.
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                  "-subj", "/CN=127.0.0.1", "-addext",
                                  "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
        // Key generation can be slow, so up to 60 seconds are allowed before the test fails.
        ASSERT_TRUE(openssl.waitForFinished(60000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        tls.server = std::make_unique<httplib::SSLServer>(cert.toLocal8Bit().constData(),
                                                          key.toLocal8Bit().constData());
        httplib::SSLServer& s = *tls.server;
        ASSERT_TRUE(s.is_valid());
        s.set_keep_alive_max_count(1000);
        // An ephemeral port on loopback; a value of 0 or below means the bind failed.
        tlsPort = s.bind_to_any_port("127.0.0.1");
        ASSERT_GT(tlsPort, 0);
        s.Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("sealed", "text/plain");
        });
        s.Get("/to-http", [this](const httplib::Request&, httplib::Response& res) {
            // Leads from https to the plain-http /count page, so following it would show up in
            // hits.
            res.set_redirect(web.url("/count"));
        });
        s.Get("/to-https", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(tlsUrl("/page"));
        });
        // The accept loop runs on its own thread until Running's destructor stops it.
        tls.thread = std::thread([&s] { s.listen_after_bind(); });
        // secure accepts the generated certificate as its authority, so the self-signed server
        // passes verification.
        secure.setCertificateAuthorities(cert.toStdString());
    }
    std::string tlsUrl(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(tlsPort) + path;
    }

    // Runs until destroyed.
    struct Running {
        std::unique_ptr<httplib::SSLServer> server;
        std::thread thread;
        ~Running() {
            if (thread.joinable()) {
                // As with LocalHttpServer, stop() only takes effect once the accept loop is
                // running, so it waits for that first.
                while (!server->is_running())
                    std::this_thread::yield();
                server->stop();
                thread.join();
            }
        }
    };

    // Declared first, so it is destroyed last and the certificate files outlive the server and the
    // client.
    QTemporaryDir keys;
    Running tls;
    int tlsPort = 0;
    // After the server, so that its kept-alive connections close first.
    CurlHttpClient secure;
};

TEST_F(WebHttps, RedirectsNeverLeaveHttpsForPlainHttp) {
    // A redirect from https to https is followed.
    EXPECT_EQ(secure.get(tlsUrl("/to-https")).body, "sealed");
    // http -> https -> http, and https -> http.
    EXPECT_EQ(
        FetchPage(secure, QString::fromStdString(web.url("/redirect?to=" + tlsUrl("/to-http")))),
        "");
    EXPECT_EQ(FetchPage(secure, QString::fromStdString(tlsUrl("/to-http"))), "");
    // Neither chain reached the plain-http page.
    EXPECT_EQ(hits.load(), 0);
}

TEST_F(WebHttps, RequestsOneAfterAnotherMakeOneHandshake) {
    const std::atomic<bool> never{false};
    long opened = 0;
    for (int i = 0; i < 10; ++i) {
        const brivana::HttpResponse r =
            i % 2 ? secure.get(tlsUrl("/page")) : secure.get(tlsUrl("/page"), WatchingFlag(never));
        EXPECT_EQ(r.body, "sealed");
        opened += r.newConnections;
    }
    // One connection for ten requests means a single TLS handshake.
    EXPECT_EQ(opened, 1);
}

// ---- DownloadToFile --------------------------------------------------------

class WebDownload : public WebFetch {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The file that downloads replace; it does not exist until a test writes it.
        target = dir.filePath("Adv.swf");
    }
    void writeTarget(const QByteArray& bytes) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readTarget() {
        QFile f(target);
        // A missing or unreadable file reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden is included, so a dot-named temporary file left behind by a download would show up in
    // the listing.
    QStringList entries() { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    QString target;
};

TEST_F(WebDownload, CompleteTransferReplacesTheFile) {
    writeTarget("previous advert");
    DownloadToFile(client, QString::fromStdString(web.url("/binary")), target);
    const std::string expected = BinaryBytes(5000);
    EXPECT_EQ(readTarget(), QByteArray(expected.data(), qsizetype(expected.size())));
    // No temporary file is left next to the replaced one.
    EXPECT_EQ(entries(), QStringList{"Adv.swf"});
}

TEST_F(WebDownload, FailedTransfersLeaveThePreviousFileByteForByte) {
    RawPort refusing(false);
    RawPort silent(true);
    // The explicit length of 17 keeps the zero byte and the following byte, so a write that stops
    // at a zero byte or rewrites the file would show.
    const QByteArray previous("previous advert\0\xff", 17);
    struct Case {
        const char* what;
        std::string url;
        CurlHttpClient* via;
    };
    const std::vector<Case> cases = {
        {"refused", refusing.url("/advertise.swf"), &client},
        {"never answers", silent.url("/advertise.swf"), &quick},
        {"404", web.url("/missing"), &client},
        {"cut off", web.url("/cut"), &client},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeTarget(previous);
        DownloadToFile(*c.via, QString::fromStdString(c.url), target);
        EXPECT_EQ(readTarget(), previous);
        // Nothing was left beside the old file either.
        EXPECT_EQ(entries(), QStringList{"Adv.swf"});
    }
}

TEST_F(WebDownload, FailedFirstDownloadCreatesNoFile) {
    DownloadToFile(client, QString::fromStdString(web.url("/missing")), target);
    // A 404 with nothing at the target leaves the directory empty.
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(WebDownload, LinkAtTheTargetIsNeitherFollowedNorReplaced) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString victim = outside.filePath("victim");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an advert");
    }
    // The target is a symbolic link to a file outside the download directory.
    ASSERT_TRUE(QFile::link(victim, target));
    // Refused at every advertisement reload: told once, counted always.
    static int told = 0;
    told = 0;
    const auto previousHandler =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            told += text.contains("not a regular file") ? 1 : 0;
        });
    // The counter runs for the whole process, so only the difference across the three calls is
    // checked.
    const int refusedBefore = brivana::RefusedDownloadTargets();
    for (int i = 0; i < 3; ++i)
        DownloadToFile(client, QString::fromStdString(web.url("/binary")), target);
    qInstallMessageHandler(previousHandler);
    EXPECT_EQ(brivana::RefusedDownloadTargets() - refusedBefore, 3);
    // Three refusals are counted, but at most one message was logged.
    EXPECT_LE(told, 1);
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "not an advert");
    // The link is still in place and still points at the untouched file.
    EXPECT_EQ(QFileInfo(target).symLinkTarget(), victim);
    EXPECT_EQ(entries(), QStringList{"Adv.swf"});
}

// The server's copy is asked for again only when it changed: the file keeps
// the server's Last-Modified, sent back as If-Modified-Since.
TEST_F(WebDownload, AnUnchangedCopyIsNotDownloadedAgain) {
    std::mutex mutex;
    // Seconds since the epoch, sent as Last-Modified and raised by 60 later in the test; the
    // handler reads it under mutex.
    std::time_t modified = 1'700'000'000;
    std::string body = "first advert";
    int bodies = 0;
    LocalHttpServer dated;
    dated.server.set_keep_alive_max_count(1); // no kept-alive connection holds it at the end
    dated.server.Get("/advertise.swf", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        const std::string since = req.get_header_value("If-Modified-Since");
        std::tm tm{};
        // An If-Modified-Since at or after the current modified time gets a 304 with no body. A
        // missing or unparsable header gets the full page.
        if (!since.empty() && strptime(since.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm) &&
            timegm(&tm) >= modified) {
            res.status = 304;
            return;
        }
        char date[64];
        gmtime_r(&modified, &tm);
        // Formats modified as an HTTP date in GMT, which the handler parses back when the client
        // returns it.
        std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &tm);
        res.set_header("Last-Modified", date);
        res.set_content(body, "image/gif");
        ++bodies;
    });
    dated.start();
    const QString url = QString::fromStdString(dated.url("/advertise.swf"));

    DownloadToFile(client, url, target);
    // The second call sends the saved date back and gets 304, so the file keeps its contents and
    // bodies stays at 1.
    DownloadToFile(client, url, target);
    EXPECT_EQ(readTarget(), "first advert");
    EXPECT_EQ(bodies, 1);
    {
        std::lock_guard lock(mutex);
        // Once the time moves 60 seconds forward, the saved date is older, so the next call gets
        // the full new body.
        modified += 60;
        body = "second advert";
    }
    DownloadToFile(client, url, target);
    EXPECT_EQ(readTarget(), "second advert");
    EXPECT_EQ(bodies, 2);
    EXPECT_EQ(entries(), QStringList{"Adv.swf"});
}

} // namespace
