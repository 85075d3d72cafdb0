// FetchPage and DownloadToFile over the real curl client against servers on
// the loopback interface.
#include "local_servers.h"
#include "platform/http/curl_http_client.h"
#include "qstring_print.h"
#include "web/page_fetch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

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
        s[i] = static_cast<char>(0x21 + i % 94);
    }
    return s;
}

// Every byte value, for the file download.
std::string BinaryBytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>(i % 256);
    }
    return s;
}

QString Text(const std::string& s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

class WebFetch : public ::testing::Test {
  protected:
    WebFetch() {
        auto& s = web.server;
        s.Get(R"(/size/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(TextBytes(std::stoul(req.matches[1])), "text/plain");
        });
        s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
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
            res.status = 404;
            res.set_content("<h1>No such page</h1>", "text/html");
        });
        s.Get("/old",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
        s.Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("to"));
        });
        s.Get("/new", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("the new page", "text/plain");
        });
        s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            // Promises 1000 bytes, sends 400, then drops the connection.
            res.set_content_provider(1000, "text/plain",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) {
                                             return false;
                                         }
                                         const std::string part = TextBytes(400);
                                         sink.write(part.data(), part.size());
                                         return true;
                                     });
        });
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
            res.set_content("caf\xE9 \x80", "text/html; charset=ISO-8859-1");
        });
        web.start();
    }

    std::string seenAgent() {
        std::lock_guard lock(mutex);
        return agent;
    }

    LocalHttpServer web;
    CurlHttpClient client;
    CurlHttpClient quick{200ms, 500ms};
    std::atomic<int> hits{0};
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
    const auto [path, size] = GetParam();
    const brivana::HttpResponse r = client.get(web.url(path));
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, TextBytes(size));
    EXPECT_EQ(FetchPage(client, QString::fromStdString(web.url(path))), Text(TextBytes(size)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WebFetchBody,
                         ::testing::Values(BodyCase{"/size/0", 0}, BodyCase{"/size/3", 3},
                                           BodyCase{"/size/256", 256}, BodyCase{"/size/257", 257},
                                           BodyCase{"/size/300000", 300'000},
                                           BodyCase{"/chunked", 50'000}));

TEST_F(WebFetch, ErrorPageIsReturnedLikeAnyBody) {
    EXPECT_EQ(FetchPage(client, QString::fromStdString(web.url("/missing"))),
              "<h1>No such page</h1>");
    EXPECT_EQ(client.get(web.url("/missing")).status, 404);
}

TEST_F(WebFetch, FollowsRedirects) {
    EXPECT_EQ(FetchPage(client, QString::fromStdString(web.url("/old"))), "the new page");
}

TEST_F(WebFetch, RefusedConnectionGivesEmptyText) {
    RawPort refusing(false);
    const brivana::HttpResponse r = client.get(refusing.url("/"));
    EXPECT_FALSE(r.connected);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(FetchPage(client, QString::fromStdString(refusing.url("/"))).isEmpty());
}

TEST_F(WebFetch, ServerThatNeverAnswersGivesEmptyTextAfterTheTimeOut) {
    RawPort silent(true);
    const brivana::HttpResponse r = quick.get(silent.url("/"));
    EXPECT_FALSE(r.connected);
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(FetchPage(quick, QString::fromStdString(silent.url("/"))).isEmpty());
}

TEST_F(WebFetch, CutOffBodyGivesThePartRead) {
    const brivana::HttpResponse r = client.get(web.url("/cut"));
    EXPECT_TRUE(r.connected);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.body, TextBytes(400));
    EXPECT_EQ(FetchPage(client, QString::fromStdString(web.url("/cut"))), Text(TextBytes(400)));
}

TEST_F(WebFetch, BodyIsCappedAndThenIncomplete) {
    CurlHttpClient capped(30s, 60s, 1000);
    const brivana::HttpResponse r = capped.get(web.url("/size/5000"));
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.body, TextBytes(1000));
}

TEST_F(WebFetch, EveryFetchReachesTheServerWithTheAgentName) {
    const QString url = QString::fromStdString(web.url("/count"));
    EXPECT_EQ(FetchPage(client, url), "counted");
    EXPECT_EQ(FetchPage(client, url), "counted");
    EXPECT_EQ(hits.load(), 2);
    EXPECT_EQ(seenAgent(), "vb wininet");
}

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
  public:
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvGuard() {
        for (const auto& [name, old] : saved_) {
            old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(WebFetch, ProxyVariablesAreIgnored) {
    RawPort deadProxy(false);
    EnvGuard env;
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        env.set(name, deadProxy.url(""));
    }
    env.set("no_proxy", "");
    env.set("NO_PROXY", "");
    EXPECT_EQ(FetchPage(client, QString::fromStdString(web.url("/size/3"))), Text(TextBytes(3)));
}

TEST_F(WebFetch, AddressIsSentAsGivenWithBlanksEncoded) {
    const QString url = QString::fromStdString(web.url("/echo?s="));
    EXPECT_EQ(FetchPage(client, url + "BRK A"), "BRK A");
    EXPECT_EQ(FetchPage(client, url + "A%26B"), "A&B");
}

TEST_F(WebFetch, DeclaredCharsetDecodesTheBody) {
    EXPECT_EQ(FetchPage(client, QString::fromStdString(web.url("/latin1"))),
              QString::fromUtf8("caf\u00e9 \u20ac"));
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
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                  "-subj", "/CN=127.0.0.1", "-addext",
                                  "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
        ASSERT_TRUE(openssl.waitForFinished(60000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        tls = std::make_unique<httplib::SSLServer>(cert.toLocal8Bit().constData(),
                                                   key.toLocal8Bit().constData());
        ASSERT_TRUE(tls->is_valid());
        tlsPort = tls->bind_to_any_port("127.0.0.1");
        ASSERT_GT(tlsPort, 0);
        tls->Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("sealed", "text/plain");
        });
        tls->Get("/to-http", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(web.url("/count"));
        });
        tls->Get("/to-https", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(tlsUrl("/page"));
        });
        tlsThread = std::thread([this] { tls->listen_after_bind(); });
        client.setCertificateAuthorities(cert.toStdString());
    }
    void TearDown() override {
        if (tlsThread.joinable()) {
            while (!tls->is_running())
                std::this_thread::yield();
            tls->stop();
            tlsThread.join();
        }
    }
    std::string tlsUrl(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(tlsPort) + path;
    }

    QTemporaryDir keys;
    std::unique_ptr<httplib::SSLServer> tls;
    int tlsPort = 0;
    std::thread tlsThread;
};

TEST_F(WebHttps, RedirectsNeverLeaveHttpsForPlainHttp) {
    EXPECT_EQ(client.get(tlsUrl("/to-https")).body, "sealed");
    // http -> https -> http, and https -> http.
    EXPECT_EQ(
        FetchPage(client, QString::fromStdString(web.url("/redirect?to=" + tlsUrl("/to-http")))),
        "");
    EXPECT_EQ(FetchPage(client, QString::fromStdString(tlsUrl("/to-http"))), "");
    // Neither chain reached the plain-http page.
    EXPECT_EQ(hits.load(), 0);
}

// ---- DownloadToFile --------------------------------------------------------

class WebDownload : public WebFetch {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        target = dir.filePath("Adv.swf");
    }
    void writeTarget(const QByteArray& bytes) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readTarget() {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList entries() { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    QString target;
};

TEST_F(WebDownload, CompleteTransferReplacesTheFile) {
    writeTarget("previous advert");
    DownloadToFile(client, QString::fromStdString(web.url("/binary")), target);
    const std::string expected = BinaryBytes(5000);
    EXPECT_EQ(readTarget(), QByteArray(expected.data(), qsizetype(expected.size())));
    EXPECT_EQ(entries(), QStringList{"Adv.swf"});
}

TEST_F(WebDownload, FailedTransfersLeaveThePreviousFileByteForByte) {
    RawPort refusing(false);
    RawPort silent(true);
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
        EXPECT_EQ(entries(), QStringList{"Adv.swf"});
    }
}

TEST_F(WebDownload, FailedFirstDownloadCreatesNoFile) {
    DownloadToFile(client, QString::fromStdString(web.url("/missing")), target);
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
    ASSERT_TRUE(QFile::link(victim, target));
    DownloadToFile(client, QString::fromStdString(web.url("/binary")), target);
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "not an advert");
    EXPECT_EQ(QFileInfo(target).symLinkTarget(), victim);
    EXPECT_EQ(entries(), QStringList{"Adv.swf"});
}

} // namespace
