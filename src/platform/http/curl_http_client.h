#pragma once
// HttpClient over libcurl: one blocking GET, like any curl program on the
// system (proxy variables of the environment honoured), over kept-alive
// connections.
#include "platform/http_client.h"
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#ifndef BRIVANA_VERSION
#error "BRIVANA_VERSION comes with the brivana_platform_http library"
#endif

namespace brivana {

class CurlHttpClient : public HttpClient {
  public:
    // The agent name a request carries unless it names its own.
    static constexpr const char* kUserAgent = "Brivana/" BRIVANA_VERSION " (quote banner; Linux)";
    // Limits that keep a hanging or runaway server from holding the program.
    static constexpr std::chrono::milliseconds kConnectTimeout{30'000};
    static constexpr std::chrono::milliseconds kTotalTimeout{60'000};
    static constexpr std::size_t kMaxBodyBytes = 16u * 1024u * 1024u;
    static constexpr long kMaxRedirects = 10;

    explicit CurlHttpClient(std::chrono::milliseconds connectTimeout = kConnectTimeout,
                            std::chrono::milliseconds totalTimeout = kTotalTimeout,
                            std::size_t maxBodyBytes = kMaxBodyBytes);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    // Trust the certificate authorities in this PEM file instead of the
    // system's (a private or test authority).
    void setCertificateAuthorities(std::string caFile) { caFile_ = std::move(caFile); }

    // Never throws. No cache, http and https only, redirects followed up to
    // kMaxRedirects; once on https, a redirect to plain http is not followed.
    // A body longer than the cap is cut at the cap and reported incomplete.
    // Blanks in the address go out as %20; the rest of it is sent as it is.
    //
    // Proxies: http_proxy, https_proxy, all_proxy and no_proxy (or NO_PROXY)
    // of the environment apply as in any curl program, except that loopback
    // addresses (localhost, 127.0.0.0/8, ::1) are always reached directly.
    //
    // Connections: a finished request leaves its connection open for the
    // next one to the same server, from whichever thread; requests running
    // at the same time each have their own. TLS sessions and name look-ups
    // are shared by all requests.
    HttpResponse get(const std::string& url) override;
    // The same under a shorter time-out, a cancel flag and an agent name;
    // thread-safe, so several threads may each run a request at once.
    HttpResponse get(const std::string& url, const HttpLimits& limits) override;

  private:
    struct Connections;

    std::chrono::milliseconds connectTimeout_;
    std::chrono::milliseconds totalTimeout_;
    std::size_t maxBodyBytes_;
    std::string caFile_;
    std::unique_ptr<Connections> connections_;
};

} // namespace brivana
