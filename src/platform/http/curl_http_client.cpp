#include "platform/http/curl_http_client.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace brivana {

namespace {

void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    HttpResponse* response;
    std::size_t maxBodyBytes;
    CURL* curl = nullptr;
    bool headerSeen = false;
    bool secured = false; // an earlier hop of this transfer went over https
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string& body = t->response->body;
    const size_t room = t->maxBodyBytes - body.size();
    if (n > room) {
        body.append(data, room);
        return 0; // ends the transfer with a write error: the body is incomplete
    }
    body.append(data, n);
    return n;
}

size_t OnHeader(char*, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->headerSeen = true;
    return size * count;
}

// Runs before each request of the transfer, the first and every redirect,
// once its connection is open and before anything is sent: a transfer that
// has been on https never goes on in the clear.
int OnRequest(void* user, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(user);
    const char* scheme = nullptr;
    curl_easy_getinfo(t->curl, CURLINFO_SCHEME, &scheme);
    const bool https = scheme && curl_strequal(scheme, "https");
    if (t->secured && !https)
        return CURL_PREREQFUNC_ABORT;
    t->secured = t->secured || https;
    return CURL_PREREQFUNC_OK;
}

bool StartsWithHttps(const std::string& url) {
    return url.size() >= 8 && curl_strnequal(url.c_str(), "https://", 8);
}

// Runs the transfer, looking at `cancel` between short waits for the socket
// so that another thread can end it at once.
CURLcode Perform(CURL* c, const std::atomic<bool>* cancel) {
    if (!cancel) {
        return curl_easy_perform(c);
    }
    CURLM* multi = curl_multi_init();
    if (!multi) {
        return CURLE_OUT_OF_MEMORY;
    }
    curl_multi_add_handle(multi, c);
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE) {
                    result = msg->data.result;
                }
            }
            break;
        }
        if (cancel->load()) {
            break;
        }
        constexpr int kCancelCheckMs = 50;
        curl_multi_poll(multi, nullptr, 0, kCancelCheckMs, nullptr);
    }
    curl_multi_remove_handle(multi, c);
    curl_multi_cleanup(multi);
    return result;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

CurlHttpClient::CurlHttpClient(std::chrono::milliseconds connectTimeout,
                               std::chrono::milliseconds totalTimeout, std::size_t maxBodyBytes)
    : connectTimeout_(connectTimeout), totalTimeout_(totalTimeout), maxBodyBytes_(maxBodyBytes) {
    GlobalInitOnce();
}

HttpResponse CurlHttpClient::get(const std::string& url) {
    return get(url, HttpLimits{});
}

HttpResponse CurlHttpClient::get(const std::string& url, const HttpLimits& limits) {
    HttpResponse response;
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        return response;
    }
    Transfer transfer{&response, maxBodyBytes_, curl.get()};

    // Ask any cache on the way for a fresh copy; nothing is cached here either.
    curl_slist* list = nullptr;
    for (const char* h : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
        if (curl_slist* grown = curl_slist_append(list, h)) {
            list = grown;
        }
    }
    std::unique_ptr<curl_slist, SlistDeleter> headers(list);

    // curl refuses an address with a blank in it; send the blank as %20, as
    // browsers and the platform's own internet functions do. Nothing else of
    // the address is touched.
    std::string address;
    for (char ch : url) {
        if (ch == ' ') {
            address += "%20";
        } else {
            address += ch;
        }
    }

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // Straight to the server: an empty proxy name switches off the proxy
    // variables of the environment as well, and "*" bypasses any left.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects keep or raise the security of the scheme: from https only to
    // https (checked per hop in OnRequest as well, for chains that start on
    // http and pass through https).
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR,
                     StartsWithHttps(address) ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, OnRequest);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &transfer);
    if (!caFile_.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    const auto total =
        limits.timeout.count() > 0 ? std::min(limits.timeout, totalTimeout_) : totalTimeout_;
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min(connectTimeout_, total).count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);

    const CURLcode rc = Perform(c, limits.cancel);

    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    char* contentType = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &contentType);

    response.connected = transfer.headerSeen;
    response.complete = rc == CURLE_OK;
    response.status = status;
    if (contentType) {
        response.contentType = contentType;
    }
    return response;
}

} // namespace brivana
