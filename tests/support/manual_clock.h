#pragma once
// A clock the test moves on itself. Its timers fall due only while the test
// advances it, each at its own time and in order, and the event loop takes
// a turn before the first and after each, as between two wake-ups of the
// running program. Nothing waits for real time to pass.
#include "platform/clock.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace brivana::test {

class ManualClock final : public Clock {
  public:
    // The calendar time starts at `wallStart`, the steady time anywhere.
    explicit ManualClock(QDateTime wallStart = QDateTime::currentDateTimeUtc())
        : wallStart_(std::move(wallStart)) {}
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    ~ManualClock() override {
        for (ManualTimer* timer : timers_)
            timer->clock = nullptr;
    }

    std::chrono::steady_clock::time_point now() const override { return kStart + elapsed_; }
    QDateTime wallTime() const override { return wallStart_.addMSecs(elapsed_.count()); }
    std::unique_ptr<Timer> timer(std::function<void()> action, Qt::TimerType) override {
        return std::make_unique<ManualTimer>(*this, std::move(action));
    }

    // Time passes by `by`: every timer due by then runs at its time, one
    // that is due again as often as it is.
    void advance(std::chrono::milliseconds by) {
        const std::chrono::milliseconds until = elapsed_ + by;
        QCoreApplication::processEvents();
        while (ManualTimer* next = nextDue(until)) {
            elapsed_ = next->due;
            next->fallDue();
            QCoreApplication::processEvents();
        }
        elapsed_ = until;
    }
    // How long the test has advanced the clock.
    std::chrono::milliseconds elapsed() const { return elapsed_; }
    // The timers waiting to fall due.
    int activeTimers() const {
        return int(std::count_if(timers_.begin(), timers_.end(),
                                 [](const ManualTimer* t) { return t->active; }));
    }

  private:
    static constexpr std::chrono::steady_clock::time_point kStart{std::chrono::hours(1000)};

    struct ManualTimer final : Timer {
        ManualTimer(ManualClock& c, std::function<void()> a) : clock(&c), action(std::move(a)) {
            clock->timers_.push_back(this);
        }
        ~ManualTimer() override {
            if (clock)
                std::erase(clock->timers_, this);
        }
        void start(std::chrono::milliseconds interval) override { arm(interval, true); }
        void startOnce(std::chrono::milliseconds delay) override { arm(delay, false); }
        void stop() override { active = false; }
        bool isActive() const override { return active; }

        void arm(std::chrono::milliseconds after, bool again) {
            active = true;
            repeats = again;
            interval = after;
            due = (clock ? clock->elapsed_ : std::chrono::milliseconds(0)) + after;
            order = clock ? ++clock->started_ : 0;
        }
        // Set for the next time (or stopped) before the action runs, which
        // may stop or start the timer itself.
        void fallDue() {
            if (repeats) {
                due += std::max(interval, std::chrono::milliseconds(1));
                order = ++clock->started_;
            } else {
                active = false;
            }
            action();
        }

        ManualClock* clock;
        std::function<void()> action;
        bool active = false, repeats = false;
        std::chrono::milliseconds interval{0}, due{0};
        std::uint64_t order = 0; // of those due at once, the one started first runs first
    };

    ManualTimer* nextDue(std::chrono::milliseconds until) const {
        ManualTimer* next = nullptr;
        for (ManualTimer* timer : timers_) {
            if (timer->active && timer->due <= until &&
                (!next || timer->due < next->due ||
                 (timer->due == next->due && timer->order < next->order)))
                next = timer;
        }
        return next;
    }

    QDateTime wallStart_;
    std::chrono::milliseconds elapsed_{0};
    std::uint64_t started_ = 0;
    std::vector<ManualTimer*> timers_;
};

} // namespace brivana::test
