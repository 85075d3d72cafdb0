#pragma once
// A WebWorker for tests: runs the work on the calling thread and delivers
// the result before run() returns, or holds it until the test releases it.
#include "web/web_worker.h"

#include <QStringList>
#include <deque>
#include <memory>

namespace brivana::test {

class InlineWebWorker : public WebWorker {
  public:
    explicit InlineWebWorker(HttpClient& http) : http_(http) {}

    // When true, results wait in `held` until release() hands them over.
    bool hold = false;
    std::vector<std::chrono::milliseconds> timeouts; // of every request, in order

    RequestHandle run(std::chrono::milliseconds timeout, Work work, Done done) override {
        timeouts.push_back(timeout);
        auto alive = std::make_shared<bool>(true);
        const QString result = work(http_);
        if (!hold) {
            done(result);
            return std::make_unique<Handle>(alive);
        }
        held_.push_back({alive, std::move(done), result});
        return std::make_unique<Handle>(alive);
    }

    // Requests whose result waits, abandoned ones included.
    size_t waiting() const { return held_.size(); }
    // Requests whose result waits and whose handle is still held.
    size_t pending() const {
        size_t n = 0;
        for (const Held& h : held_)
            n += *h.alive ? 1 : 0;
        return n;
    }
    // Delivers the oldest waiting result (unless its request was abandoned);
    // false when none waits.
    bool release() {
        if (held_.empty())
            return false;
        Held h = std::move(held_.front());
        held_.pop_front();
        if (*h.alive)
            h.done(h.result);
        return true;
    }

  private:
    struct Handle : PendingRequest {
        explicit Handle(std::shared_ptr<bool> a) : alive(std::move(a)) {}
        ~Handle() override { *alive = false; }
        std::shared_ptr<bool> alive;
    };
    struct Held {
        std::shared_ptr<bool> alive;
        Done done;
        QString result;
    };
    HttpClient& http_;
    std::deque<Held> held_;
};

} // namespace brivana::test
