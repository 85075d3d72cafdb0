#pragma once
// The web off the user-interface thread. Each request runs a piece of
// blocking work (a page fetch, a download) with its own HTTP client calls on
// a worker, and its result comes back on the thread that asked, through the
// event loop. Dropping the handle of a request abandons it: its transfer
// ends within a few tens of milliseconds and its result is never delivered.
#include "platform/http_client.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace brivana {

// A request in flight. Destroying it abandons the request.
class PendingRequest {
  public:
    virtual ~PendingRequest() = default;
};
using RequestHandle = std::unique_ptr<PendingRequest>;

class WebWorker {
  public:
    using Work = std::function<QString(HttpClient&)>;
    using Done = std::function<void(const QString&)>;

    virtual ~WebWorker() = default;

    // Runs `work` with a client whose every request ends after `timeout` at
    // the latest; `done` gets its result later, on the calling thread, unless
    // the handle was dropped first. An implementation may also run both at
    // once, inside the call (tests do): callers must be ready for `done`
    // before run() returns.
    virtual RequestHandle run(std::chrono::milliseconds timeout, Work work, Done done) = 0;
};

// The body of `url` as text (FetchPage), fetched by `web`.
RequestHandle FetchPageLater(WebWorker& web, const QString& url, std::chrono::milliseconds timeout,
                             WebWorker::Done done);
// `url` into the file at `path` (DownloadToFile); `done` gets kFileReplaced
// when the file was replaced, else the empty text.
inline const QString kFileReplaced = QStringLiteral("replaced");
RequestHandle DownloadLater(WebWorker& web, const QString& url, const QString& path,
                            std::chrono::milliseconds timeout, WebWorker::Done done);

// Runs the work on a small pool of threads over one thread-safe blocking
// client. Lives on the user-interface thread, for the whole run; destroying
// it abandons whatever is still in flight and waits for the workers (a few
// tens of milliseconds).
class ThreadedWebWorker : public WebWorker {
  public:
    explicit ThreadedWebWorker(HttpClient& http, int maxThreads = 6);
    ~ThreadedWebWorker() override;
    ThreadedWebWorker(const ThreadedWebWorker&) = delete;
    ThreadedWebWorker& operator=(const ThreadedWebWorker&) = delete;

    RequestHandle run(std::chrono::milliseconds timeout, Work work, Done done) override;

    // Requests whose work has not finished yet.
    int inFlight() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace brivana
