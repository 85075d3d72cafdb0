// Ten quote refreshes over https, as the banner makes them: each a GET on the
// web worker's threads over the curl client, against an https server on the
// loopback interface (in this process, with a self-signed certificate made by
// the openssl command) that serves a fixed 2 KB JSON quote. Prints the TLS
// handshakes the ten cost and the client's CPU time per refresh.
#include "app/quote_source_config.h"
#include "app/site_config.h"
#include "platform/http/curl_http_client.h"
#include "web/quote_source.h"
#include "web/web_worker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace brivana::bench {

// Gets each refresh's body on the asking thread, as the quote reader would.
using BodyReader = std::function<void(const std::string& body)>;

struct RefreshFigures {
    int complete = 0;        // refreshes whose answer arrived whole
    long newConnections = 0; // TLS handshakes, all refreshes together
    double clientCpuMs = 0;  // the worker's and the asking thread's CPU time
};

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

// Runs `count` refreshes of `url`, `spacing` apart, on a ThreadedWebWorker
// over `http`, and hands each body to `read`. Needs a QCoreApplication.
RefreshFigures RunRefreshes(HttpClient& http, const std::string& url, int count,
                            std::chrono::milliseconds spacing, const BodyReader& read) {
    std::atomic<int> complete{0};
    std::atomic<long> opened{0};
    std::atomic<long long> workerCpuNs{0};
    int finished = 0;
    std::vector<RequestHandle> pending;
    ThreadedWebWorker web(http);

    const double mainStart = ThreadCpuMs();
    // As the banner does, a refresh starts only once the one before has
    // ended: the next is due `spacing` after the last answer.
    std::function<void()> refresh = [&] {
        auto body = std::make_shared<std::string>();
        pending.push_back(web.run(
            std::chrono::seconds(10),
            [&, body](HttpClient& client) {
                const double start = ThreadCpuMs();
                HttpResponse r = client.get(url);
                workerCpuNs += static_cast<long long>((ThreadCpuMs() - start) * 1e6);
                complete += r.complete && r.status == 200;
                opened += r.newConnections;
                *body = std::move(r.body);
                return QString();
            },
            [&, body](const QString&) {
                if (read) {
                    read(*body);
                }
                if (++finished == count) {
                    QCoreApplication::quit();
                } else {
                    QTimer::singleShot(spacing, refresh);
                }
            }));
    };
    QTimer::singleShot(spacing, refresh);
    QCoreApplication::exec();
    return {complete.load(), opened.load(),
            ThreadCpuMs() - mainStart + double(workerCpuNs.load()) / 1e6};
}

} // namespace brivana::bench

namespace {

// A chart answer of the size a quote's answer has (about 2 KB).
std::string QuoteJson() {
    std::string json =
        R"({"chart":{"result":[{"meta":{"currency":"USD","symbol":"ACW",)"
        R"("exchangeName":"NYQ","fullExchangeName":"NYSE","regularMarketTime":1797022800,)"
        R"("exchangeTimezoneName":"America/New_York","regularMarketPrice":52.31,)"
        R"("regularMarketVolume":1234567,"previousClose":51.89,"chartPreviousClose":45.2},)"
        R"("indicators":{"quote":[{"close":[)";
    for (int i = 0; json.size() < 2000; ++i) {
        json += i ? "," : "";
        json += "52." + std::to_string(10 + i % 90);
    }
    return json + "]}]}}],\"error\":null}}";
}

// The shipped chart source's way of reading that answer.
brivana::QuoteSource ChartSource() {
    const QByteArray xml = R"(<Website><Format>json</Format><Reachability>none</Reachability>
        <InvalidWhen>status:404</InvalidWhen><TradeTimeFormat>unix</TradeTimeFormat>
        <TimeZone>chart.result.0.meta.exchangeTimezoneName</TimeZone>
        <LastTrade>chart.result.0.meta.regularMarketPrice</LastTrade>
        <TradeTime>chart.result.0.meta.regularMarketTime</TradeTime>
        <Volume>chart.result.0.meta.regularMarketVolume</Volume>
        <PrevClose>chart.result.0.meta.previousClose</PrevClose></Website>)";
    return brivana::QuoteSourceFromConfig(brivana::ParseSiteConfig(xml));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir keys;
    const QString cert = keys.filePath("cert.pem"), key = keys.filePath("key.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                              "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                              "-keyout", key, "-out", cert});
    if (!keys.isValid() || !openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        std::fprintf(stderr, "cannot make a certificate with openssl\n");
        return 1;
    }

    httplib::SSLServer server(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);
    const std::string json = QuoteJson();
    server.Get("/quote", [&json](const httplib::Request&, httplib::Response& res) {
        res.set_content(json, "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (!server.is_valid() || port <= 0) {
        std::fprintf(stderr, "cannot start the https server\n");
        return 1;
    }
    std::thread serving([&] { server.listen_after_bind(); });

    constexpr int kRefreshes = 10;
    const brivana::QuoteSource source = ChartSource();
    int read = 0;
    brivana::bench::RefreshFigures figures;
    {
        brivana::CurlHttpClient http;
        http.setCertificateAuthorities(cert.toStdString());
        figures = brivana::bench::RunRefreshes(
            http, "https://127.0.0.1:" + std::to_string(port) + "/quote?s=ACW", kRefreshes,
            std::chrono::milliseconds(50), [&source, &read](const std::string& body) {
                // What the banner does with an answer: the values and the time.
                const brivana::QuoteReading reading = brivana::ReadQuote(
                    source, QStringLiteral("ACW"), 200, QString::fromStdString(body),
                    QDateTime::currentDateTimeUtc());
                read += reading.value(brivana::QuoteField::LastTrade) ? 1 : 0;
                brivana::TradeTimeText(reading, QDateTime::currentDateTimeUtc());
            });
    }

    while (!server.is_running()) {
        std::this_thread::yield();
    }
    server.stop();
    serving.join();

    if (figures.complete != kRefreshes || read != kRefreshes) {
        std::fprintf(stderr, "only %d of %d refreshes succeeded\n", figures.complete, kRefreshes);
        return 1;
    }
    std::printf("TLS handshakes per %d refreshes: %ld\n", kRefreshes, figures.newConnections);
    std::printf("CPU per refresh: %.3f ms (thread CPU time of the worker during the request and "
                "of the asking thread reading the chart answer; the in-process server not "
                "counted)\n",
                figures.clientCpuMs / kRefreshes);
    return 0;
}
