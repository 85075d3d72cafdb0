#pragma once
// One blocking HTTP GET. The web layer (web/page_fetch.h) builds the
// program's fetch and download behaviour on top of this.
#include <atomic>
#include <chrono>
#include <string>

namespace brivana {

struct HttpResponse {
    bool connected = false;  // a connection was opened and a response began
    bool complete = false;   // the transfer ended normally (not cut off, not timed out)
    long status = 0;         // final HTTP status after redirects, 0 when none arrived
    std::string contentType; // the Content-Type header of the final response
    std::string body;        // the bytes received (possibly partial)
};

// Per-request limits: a total time-out shorter than the client's own, and a
// flag another thread sets to end the transfer early (it then ends within a
// few tens of milliseconds, reported incomplete).
struct HttpLimits {
    std::chrono::milliseconds timeout{0}; // 0: the client's own limit
    const std::atomic<bool>* cancel = nullptr;
};

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    virtual HttpResponse get(const std::string& url) = 0;
    // A client without limits of its own just makes the plain request.
    virtual HttpResponse get(const std::string& url, const HttpLimits& limits) {
        (void)limits;
        return get(url);
    }
};

} // namespace brivana
