#pragma once
// The demo portal: the quote portal (reachability page, quote pages, symbol
// look-up), the quote services in the shapes programs meet elsewhere (a chart
// API with its search, a key-checked JSON API, a CSV API) and the product
// service (sign-in, sign-up, password help, home page, advertisement) on one
// HTTP server.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace brivana::demo_portal {

// Faults the portal can play, for tests of the program's failure handling.
// They hit the quote and look-up pages and the quote services (chart, search,
// key-checked and CSV answers) unless said otherwise.
enum class Fault {
    None,
    Hang,         // accept the request and never answer (until shutdown)
    Cutoff,       // announce the whole page, send half of it, drop the connection
    Huge,         // the page followed by 20 MiB of padding
    Binary,       // 4 KiB of random bytes instead of a page
    NoLabels,     // quote pages without the value labels (layout changed)
    RedirectLoop, // a redirect to the same address, forever
    SigninDown,   // sign-in answers 503 (no "yes")
    Offline,      // the reachability page answers 503 without the search word
    Slow,         // the page, after a wait of kSlowAnswerMs
    HugeValue,    // quote pages whose last trade is 3 MiB of text between two tags
    RateLimit,    // 429 with "Retry-After: kRetryAfterSeconds"
    Unauthorized, // the quote services answer 401, as to a revoked key (pages unchanged)
    HtmlPage,     // a consent page (200, text/html) instead of the page or answer
};

// How long the Slow fault waits before it answers.
inline constexpr int kSlowAnswerMs = 3000;
// The wait the RateLimit fault asks for.
inline constexpr int kRetryAfterSeconds = 120;

std::optional<Fault> ParseFault(std::string_view name);
const char* FaultName(Fault fault);

// The demo account the sign-in accepts.
inline constexpr const char* kDemoEmail = "demo@brivana.test";
inline constexpr const char* kDemoPassword = "demo123";
// Words the pages carry for the site configuration.
inline constexpr const char* kSearchWord = "QUOTEPORTAL";
inline constexpr const char* kInvalidWord = "NOSUCHSYMBOL";
// The key the key-checked quote service (/api/v1/...) accepts as token=.
inline constexpr const char* kDemoApiKey = "demo-key";

class Portal {
  public:
    // With `clockStart`, the market's clock starts at that moment (Unix
    // seconds) and runs on from there; without, it is the system's.
    Portal(std::uint64_t seed, Fault fault, std::optional<std::time_t> clockStart = {});

    // Registers every page and the request log on `server`.
    void install(httplib::Server& server);

    // Releases requests held by the Hang fault; call before stopping the server.
    void shutdown();

  private:
    enum class Format { Html, Json, Csv };
    // What a route answers when no fault plays.
    struct Answer {
        int status = 200;
        std::string body;
        Format format = Format::Html;
    };

    void serveFaulty(const httplib::Request& req, httplib::Response& res, const Answer& answer);
    std::chrono::system_clock::time_point now() const {
        return std::chrono::system_clock::now() + clockShift_;
    }
    std::string quotePage(const std::string& symbol, bool withLabels) const;
    Answer chartAnswer(const std::string& symbol, const std::string& interval) const;
    Answer keyedQuoteAnswer(const std::string& symbol) const;
    Answer csvAnswer(const std::string& symbols) const;

    std::uint64_t seed_;
    std::chrono::system_clock::duration clockShift_{};
    std::atomic<Fault> fault_;
    std::string advert_;
    std::time_t advertTime_; // its Last-Modified
    std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
};

} // namespace brivana::demo_portal
