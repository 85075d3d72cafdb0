#pragma once
// HttpClient over libcurl: one blocking GET, straight to the server.
#include "platform/http_client.h"
#include <chrono>
#include <cstddef>
#include <string>

namespace brivana {

class CurlHttpClient : public HttpClient {
  public:
    // The agent name every request carries.
    static constexpr const char* kUserAgent = "vb wininet";
    // Limits that keep a hanging or runaway server from holding the program.
    static constexpr std::chrono::milliseconds kConnectTimeout{30'000};
    static constexpr std::chrono::milliseconds kTotalTimeout{60'000};
    static constexpr std::size_t kMaxBodyBytes = 16u * 1024u * 1024u;
    static constexpr long kMaxRedirects = 10;

    explicit CurlHttpClient(std::chrono::milliseconds connectTimeout = kConnectTimeout,
                            std::chrono::milliseconds totalTimeout = kTotalTimeout,
                            std::size_t maxBodyBytes = kMaxBodyBytes);

    // Trust the certificate authorities in this PEM file instead of the
    // system's (a private or test authority).
    void setCertificateAuthorities(std::string caFile) { caFile_ = std::move(caFile); }

    // Never throws. No proxy (environment variables included), no cache,
    // http and https only, redirects followed up to kMaxRedirects; once on
    // https, a redirect to plain http is not followed. A body
    // longer than the cap is cut at the cap and reported incomplete. Blanks in
    // the address go out as %20; the rest of it is sent as it is.
    HttpResponse get(const std::string& url) override;
    // The same under a shorter time-out and a cancel flag; thread-safe, so
    // several threads may each run a request at once.
    HttpResponse get(const std::string& url, const HttpLimits& limits) override;

  private:
    std::chrono::milliseconds connectTimeout_;
    std::chrono::milliseconds totalTimeout_;
    std::size_t maxBodyBytes_;
    std::string caFile_;
};

} // namespace brivana
