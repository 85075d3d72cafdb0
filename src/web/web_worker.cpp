#include "web/web_worker.h"

#include "web/page_fetch.h"

#include <QMetaObject>
#include <QObject>
#include <QRunnable>
#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <set>

namespace brivana {

namespace {

// The client a piece of work sees: every request under the request's
// time-out and cancel flag. A request's own limits keep their agent name and
// may only shorten the time-out; the cancel flag stays the worker's.
class LimitedClient : public HttpClient {
  public:
    LimitedClient(HttpClient& http, HttpLimits limits) : http_(http), limits_(std::move(limits)) {}
    HttpResponse get(const std::string& url) override { return http_.get(url, limits_); }
    HttpResponse get(const std::string& url, const HttpLimits& limits) override {
        HttpLimits both = limits_;
        if (limits.timeout.count() > 0 &&
            (both.timeout.count() <= 0 || limits.timeout < both.timeout)) {
            both.timeout = limits.timeout;
        }
        both.userAgent = limits.userAgent;
        both.ifModifiedSince = limits.ifModifiedSince;
        both.postBody = limits.postBody;
        return http_.get(url, both);
    }

  private:
    HttpClient& http_;
    HttpLimits limits_;
};

struct Job {
    std::atomic<bool> cancelled{false};
    WebWorker::Done done; // touched on the asking thread only
};

class JobHandle : public PendingRequest {
  public:
    explicit JobHandle(std::shared_ptr<Job> job) : job_(std::move(job)) {}
    ~JobHandle() override { job_->cancelled = true; }

  private:
    std::shared_ptr<Job> job_;
};

} // namespace

RequestHandle FetchPageLater(WebWorker& web, const QString& url, std::chrono::milliseconds timeout,
                             WebWorker::Done done) {
    return web.run(
        timeout, [url](HttpClient& http) { return FetchPage(http, url); }, std::move(done));
}

RequestHandle DownloadLater(WebWorker& web, const QString& url, const QString& path,
                            std::chrono::milliseconds timeout, WebWorker::Done done) {
    return web.run(
        timeout,
        [url, path](HttpClient& http) {
            return DownloadToFile(http, url, path) ? kFileReplaced : QString();
        },
        std::move(done));
}

struct ThreadedWebWorker::Impl {
    HttpClient& http;
    QThreadPool pool;
    QObject home; // results are delivered through its thread's event loop
    mutable std::mutex mutex;
    std::set<std::shared_ptr<Job>> running;

    explicit Impl(HttpClient& h) : http(h) {}
};

ThreadedWebWorker::ThreadedWebWorker(HttpClient& http, int maxThreads)
    : impl_(std::make_unique<Impl>(http)) {
    impl_->pool.setMaxThreadCount(maxThreads);
    // A worker that waits for a server costs nothing but its stack.
    impl_->pool.setStackSize(512 * 1024);
    // Idle workers stay: one that expired between two refreshes would be
    // ended and another started, two more wake-ups for nothing.
    impl_->pool.setExpiryTimeout(-1);
}

ThreadedWebWorker::~ThreadedWebWorker() {
    {
        std::lock_guard lock(impl_->mutex);
        for (const auto& job : impl_->running)
            job->cancelled = true;
    }
    impl_->pool.waitForDone();
}

int ThreadedWebWorker::inFlight() const {
    std::lock_guard lock(impl_->mutex);
    return int(impl_->running.size());
}

RequestHandle ThreadedWebWorker::run(std::chrono::milliseconds timeout, Work work, Done done) {
    auto job = std::make_shared<Job>();
    job->done = std::move(done);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->running.insert(job);
    }
    Impl* impl = impl_.get();
    impl->pool.start([impl, job, timeout, work = std::move(work)] {
        QString result;
        if (!job->cancelled) {
            LimitedClient client(impl->http, HttpLimits{timeout, &job->cancelled, {}, 0, nullptr});
            result = work(client);
        }
        {
            std::lock_guard lock(impl->mutex);
            impl->running.erase(job);
        }
        // Queued to the asking thread; dropped unseen when the worker (and
        // with it `home`) is gone by then.
        QMetaObject::invokeMethod(
            &impl->home,
            [job, result = std::move(result)] {
                if (!job->cancelled && job->done)
                    job->done(result);
            },
            Qt::QueuedConnection);
    });
    return std::make_unique<JobHandle>(job);
}

} // namespace brivana
