#pragma once
// When to try again after a service could not be reached: at once the first
// time, then after a wait that doubles with every failure in a row, up to a
// ceiling; a success starts over.
#include <algorithm>
#include <chrono>

namespace brivana {

class RetryBackoff {
  public:
    using Clock = std::chrono::steady_clock;

    RetryBackoff(std::chrono::milliseconds first, std::chrono::milliseconds ceiling)
        : first_(first), ceiling_(ceiling) {}

    bool mayTry(Clock::time_point now) const { return now >= retryAt_; }

    void failed(Clock::time_point now) {
        wait_ = wait_.count() == 0 ? first_ : std::min(wait_ * 2, ceiling_);
        retryAt_ = now + wait_;
    }

    void succeeded() {
        wait_ = {};
        retryAt_ = {};
    }

  private:
    std::chrono::milliseconds first_, ceiling_;
    std::chrono::milliseconds wait_{};
    Clock::time_point retryAt_{};
};

} // namespace brivana
