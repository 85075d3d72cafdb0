#pragma once
// One blocking HTTP GET. The web layer (web/page_fetch.h) builds the
// program's fetch and download behaviour on top of this.
#include <string>

namespace brivana {

struct HttpResponse {
    bool connected = false;  // a connection was opened and a response began
    bool complete = false;   // the transfer ended normally (not cut off, not timed out)
    long status = 0;         // final HTTP status after redirects, 0 when none arrived
    std::string contentType; // the Content-Type header of the final response
    std::string body;        // the bytes received (possibly partial)
};

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    virtual HttpResponse get(const std::string& url) = 0;
};

} // namespace brivana
