#pragma once
// One blocking HTTP GET. The web layer (web/page_fetch.h) builds the
// program's fetch and download behaviour on top of this.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace brivana {

struct HttpResponse {
    bool connected = false;  // a connection was opened and a response began
    bool complete = false;   // the transfer ended normally (not cut off, not timed out)
    long status = 0;         // final HTTP status after redirects, 0 when none arrived
    std::string contentType; // the Content-Type header of the final response
    std::string body;        // the bytes received (possibly partial)
    // The Retry-After header of the final response as the server sent it,
    // blanks around it removed; empty when it sent none.
    std::string retryAfter;
    // Connections this request had to open, redirects included; 0 when it
    // went over a kept-alive one.
    long newConnections = 0;
    // The Last-Modified time of the final response, Unix seconds; -1 when
    // the server gave none.
    std::int64_t lastModified = -1;
};

// Per-request limits: a total time-out shorter than the client's own, and a
// flag another thread sets to end the transfer early (it then ends within a
// few tens of milliseconds, reported incomplete). Also the agent name the
// request carries.
struct HttpLimits {
    std::chrono::milliseconds timeout{0}; // 0: the client's own limit
    const std::atomic<bool>* cancel = nullptr;
    std::string userAgent; // empty: the client's own
    // Unix seconds: ask for the body only when it changed after this moment
    // (If-Modified-Since); an unchanged one answers 304 with no body. 0: always.
    std::int64_t ifModifiedSince = 0;
    // When set: a POST of this form body (application/x-www-form-urlencoded)
    // instead of the GET. The caller owns it (and wipes it when it is secret);
    // the client makes no copy of its own that it does not wipe.
    const std::string* postBody = nullptr;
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
