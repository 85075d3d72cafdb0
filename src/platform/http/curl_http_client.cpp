#include "platform/http/curl_http_client.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace brivana {

namespace {

// curl's memory is wiped when curl lets it go: request lines and bodies
// carry passwords and keys, which must not linger in freed memory.
void WipingFree(void* p) {
    if (p) {
        explicit_bzero(p, malloc_usable_size(p));
        std::free(p);
    }
}
void* WipingMalloc(size_t n) {
    return std::malloc(n);
}
void* WipingCalloc(size_t count, size_t n) {
    return std::calloc(count, n);
}
void* WipingRealloc(void* p, size_t n) {
    if (!p)
        return std::malloc(n);
    if (n == 0) {
        WipingFree(p);
        return nullptr;
    }
    void* moved = std::malloc(n);
    if (!moved)
        return nullptr;
    std::memcpy(moved, p, std::min(n, malloc_usable_size(p)));
    WipingFree(p);
    return moved;
}
char* WipingStrdup(const char* s) {
    const size_t n = std::strlen(s) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, s, n);
    return copy;
}

void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init_mem(CURL_GLOBAL_DEFAULT, WipingMalloc, WipingFree, WipingRealloc,
                             WipingStrdup, WipingCalloc);
    });
}

struct Transfer {
    HttpResponse* response;
    std::size_t maxBodyBytes;
    CURL* curl = nullptr;
    bool headerSeen = false;
    bool inHead = false;  // between a status line and the blank line after it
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

std::string_view Trimmed(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && curl_strnequal(s.data(), prefix.data(), prefix.size());
}

// One header line at a time, status lines included: each response of the
// transfer (redirects, a proxy's tunnel answer) starts over, so what is left
// at the end belongs to the final response. Trailers after the body are not
// looked at.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const std::string_view line(data, n);
    t->headerSeen = true;
    constexpr std::string_view kRetryAfter = "Retry-After:";
    if (StartsWithNoCase(line, "HTTP/")) {
        t->inHead = true;
        t->response->retryAfter.clear();
    } else if (Trimmed(line).empty()) {
        t->inHead = false;
    } else if (t->inHead && StartsWithNoCase(line, kRetryAfter)) {
        t->response->retryAfter = Trimmed(line.substr(kRetryAfter.size()));
    }
    return n;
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

// Runs the transfer in `multi`, whose connection cache keeps its connection
// for the next request, looking at `cancel` between short waits for the
// socket so that another thread can end it at once. A transfer ended early
// closes its connection rather than leave it half-read for the next one.
CURLcode Perform(CURLM* multi, CURL* c, const std::atomic<bool>* cancel) {
    if (curl_multi_add_handle(multi, c) != CURLM_OK) {
        return CURLE_FAILED_INIT;
    }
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
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) {
                    result = msg->data.result;
                }
            }
            break;
        }
        if (cancel && cancel->load()) {
            break;
        }
        // Without a flag to watch, curl's own time-outs wake the wait.
        constexpr int kCancelCheckMs = 50, kIdleWaitMs = 1000;
        curl_multi_poll(multi, nullptr, 0, cancel ? kCancelCheckMs : kIdleWaitMs, nullptr);
    }
    curl_multi_remove_handle(multi, c);
    return result;
}

// The hosts reached without a proxy: those of no_proxy (or NO_PROXY), as
// curl itself would take them, and the loopback addresses. A lone "*" in the
// variable already means every host.
std::string NoProxyHosts() {
    constexpr const char* kLoopback = "localhost,127.0.0.0/8,::1";
    const char* env = std::getenv("no_proxy");
    if (!env || !*env) {
        env = std::getenv("NO_PROXY");
    }
    const std::string_view listed = env ? Trimmed(env) : std::string_view();
    if (listed == "*") {
        return "*";
    }
    if (listed.empty()) {
        return kLoopback;
    }
    return std::string(listed) + "," + kLoopback;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

// Kept-alive connections live in the connection caches of multi handles, one
// request at a time in each: a request borrows the one returned last (so
// requests one after the other, from any thread, go over the same
// connection) or a new one when all are busy. curl does not support one
// connection cache shared by threads running at once; TLS sessions and name
// look-ups it does, so those sit in a share, under a lock per kind of data.
struct CurlHttpClient::Connections {
    // Idle multi handles kept beyond this are closed with their connections.
    static constexpr size_t kMaxIdle = 8;

    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    std::mutex idleMutex;
    std::vector<CURLM*> idle; // the most recently returned last

    Connections() {
        share = curl_share_init();
        if (!share) {
            return;
        }
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, Lock);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, Unlock);
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    ~Connections() {
        // The connections go before the share their transfers used.
        for (CURLM* multi : idle) {
            curl_multi_cleanup(multi);
        }
        if (share) {
            curl_share_cleanup(share);
        }
    }
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Connections*>(user)->locks[static_cast<size_t>(data)].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<Connections*>(user)->locks[static_cast<size_t>(data)].unlock();
    }

    CURLM* borrow() {
        {
            std::lock_guard lock(idleMutex);
            if (!idle.empty()) {
                CURLM* multi = idle.back();
                idle.pop_back();
                return multi;
            }
        }
        return curl_multi_init();
    }
    void giveBack(CURLM* multi) {
        {
            std::lock_guard lock(idleMutex);
            if (idle.size() < kMaxIdle) {
                idle.push_back(multi);
                return;
            }
        }
        curl_multi_cleanup(multi);
    }

    // A multi handle borrowed for one request.
    class Borrowed {
      public:
        explicit Borrowed(Connections& owner) : owner_(owner), multi_(owner.borrow()) {}
        ~Borrowed() {
            if (multi_) {
                owner_.giveBack(multi_);
            }
        }
        Borrowed(const Borrowed&) = delete;
        Borrowed& operator=(const Borrowed&) = delete;
        CURLM* get() const { return multi_; }

      private:
        Connections& owner_;
        CURLM* multi_;
    };
};

CurlHttpClient::CurlHttpClient(std::chrono::milliseconds connectTimeout,
                               std::chrono::milliseconds totalTimeout, std::size_t maxBodyBytes)
    : connectTimeout_(connectTimeout), totalTimeout_(totalTimeout), maxBodyBytes_(maxBodyBytes) {
    GlobalInitOnce();
    connections_ = std::make_unique<Connections>();
}

CurlHttpClient::~CurlHttpClient() = default;

HttpResponse CurlHttpClient::get(const std::string& url) {
    return get(url, HttpLimits{});
}

HttpResponse CurlHttpClient::get(const std::string& url, const HttpLimits& limits) {
    HttpResponse response;
    Connections::Borrowed multi(*connections_);
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!multi.get() || !curl) {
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
    curl_easy_setopt(c, CURLOPT_USERAGENT,
                     limits.userAgent.empty() ? kUserAgent : limits.userAgent.c_str());
    if (limits.postBody) {
        // curl reads the caller's buffer; the copy it sends from is its own
        // memory, wiped when freed.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(limits.postBody->size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, limits.postBody->data());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // curl takes the proxy from the environment by itself; the list of hosts
    // it goes around is set here, so that loopback stays direct.
    const std::string noProxy = NoProxyHosts();
    curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.c_str());
    if (connections_->share) {
        curl_easy_setopt(c, CURLOPT_SHARE, connections_->share);
    }
    curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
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
    curl_easy_setopt(c, CURLOPT_FILETIME, 1L);
    if (limits.ifModifiedSince > 0) {
        curl_easy_setopt(c, CURLOPT_TIMECONDITION, static_cast<long>(CURL_TIMECOND_IFMODSINCE));
        curl_easy_setopt(c, CURLOPT_TIMEVALUE_LARGE,
                         static_cast<curl_off_t>(limits.ifModifiedSince));
    }

    const CURLcode rc = Perform(multi.get(), c, limits.cancel);

    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    char* contentType = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &contentType);
    long newConnections = 0;
    curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &newConnections);
    curl_off_t fileTime = -1;
    curl_easy_getinfo(c, CURLINFO_FILETIME_T, &fileTime);

    response.connected = transfer.headerSeen;
    response.complete = rc == CURLE_OK;
    response.status = status;
    response.newConnections = newConnections;
    response.lastModified = fileTime;
    if (contentType) {
        response.contentType = contentType;
    }
    return response;
}

} // namespace brivana
