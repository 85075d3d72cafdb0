#pragma once
// The program's time: the steady time that measures delays, the calendar
// time, and timers that wake the event loop when something falls due. The
// running program reads the system's (QtClock); tests hand in a clock of
// their own that they move on themselves.
#include <QDateTime>
#include <Qt>
#include <chrono>
#include <functional>
#include <memory>

namespace brivana {

class Clock {
  public:
    // Runs its action on the event loop of the thread that made it, each
    // time it falls due, and never between. Its action may stop it or start
    // it again, but not destroy it.
    class Timer {
      public:
        virtual ~Timer() = default;
        // Due every `interval`, the first time `interval` from now; a timer
        // that runs starts afresh.
        virtual void start(std::chrono::milliseconds interval) = 0;
        // Due once, `delay` from now; a timer that runs starts afresh.
        virtual void startOnce(std::chrono::milliseconds delay) = 0;
        virtual void stop() = 0;
        virtual bool isActive() const = 0;
    };

    virtual ~Clock() = default;
    // The steady time, which never goes back: for how long something lasted.
    virtual std::chrono::steady_clock::time_point now() const = 0;
    // The calendar time, in UTC: what a source's pauses and a trade's day follow.
    virtual QDateTime wallTime() const = 0;
    // A timer that runs `action`, stopped. A coarse one may fall due up to
    // 5 % of its interval early or late, so that the system can wake once
    // for several; a precise one keeps to the millisecond.
    virtual std::unique_ptr<Timer> timer(std::function<void()> action, Qt::TimerType type) = 0;
};

} // namespace brivana
