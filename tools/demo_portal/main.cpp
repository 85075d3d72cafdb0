// demo_portal: the quote portal, quote services and product service the
// banner talks to in demonstrations and end-to-end tests, on 127.0.0.1.
//
//   demo_portal [--port N] [--fault MODE] [--seed N] [--time UNIX_SECONDS]
//
// --port 0 picks a free port. Once listening, prints "listening on PORT" on
// stdout. Stops cleanly (exit 0) on SIGTERM or SIGINT. --time starts the
// market's clock at that moment, to run on from there: with the same seed,
// time zone and moment, every run sees the same prices.
#include "portal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>

using brivana::demo_portal::Fault;

namespace {

constexpr int kDefaultPort = 8765;

int Usage() {
    std::fprintf(stderr,
                 "usage: demo_portal [--port N] [--fault MODE] [--seed N] [--time UNIX_SECONDS]\n"
                 "  MODE: none hang cutoff huge binary nolabels redirectloop "
                 "signin-down offline slow hugevalue\n"
                 "        ratelimit unauthorized htmlpage\n");
    return 2;
}

bool ParseNumber(const char* text, unsigned long long max, unsigned long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value <= max;
}

} // namespace

int main(int argc, char** argv) {
    int port = kDefaultPort;
    Fault fault = Fault::None;
    std::uint64_t seed = 1;
    std::optional<std::time_t> clockStart;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        unsigned long long n = 0;
        if (i + 1 >= argc) {
            return Usage();
        }
        const char* value = argv[++i];
        if (arg == "--port" && ParseNumber(value, 65535, n)) {
            port = static_cast<int>(n);
        } else if (arg == "--seed" && ParseNumber(value, ~0ull, n)) {
            seed = n;
        } else if (arg == "--time" && ParseNumber(value, 1ull << 40, n)) {
            clockStart = static_cast<std::time_t>(n);
        } else if (arg == "--fault" && brivana::demo_portal::ParseFault(value)) {
            fault = *brivana::demo_portal::ParseFault(value);
        } else {
            return Usage();
        }
    }

    // Signals go to one thread that waits for them; every other thread,
    // including the server's workers created later, has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    brivana::demo_portal::Portal portal(seed, fault, clockStart);
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.set_keep_alive_timeout(2);
    portal.install(server);

    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) {
            std::fprintf(stderr, "demo_portal: cannot bind a port on 127.0.0.1\n");
            return 1;
        }
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        std::fprintf(stderr, "demo_portal: cannot bind 127.0.0.1:%d\n", port);
        return 1;
    }

    std::atomic<bool> listenDone{false};
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        portal.shutdown();
        // stop() only takes effect once the accept loop runs.
        while (!listenDone.load()) {
            if (server.is_running()) {
                server.stop();
                break;
            }
            std::this_thread::yield();
        }
    });

    std::printf("listening on %d\n", port);
    std::fflush(stdout);
    std::fprintf(stderr, "demo_portal: serving http://127.0.0.1:%d/ (fault %s, seed %llu)\n", port,
                 brivana::demo_portal::FaultName(fault), static_cast<unsigned long long>(seed));

    const bool ok = server.listen_after_bind();
    listenDone = true;
    pthread_kill(stopper.native_handle(), SIGTERM); // wakes the stopper if no signal came
    stopper.join();
    std::fprintf(stderr, "demo_portal: stopped\n");
    return ok ? 0 : 1;
}
