#pragma once
// The system's clocks, and Qt's timers on the event loop.
#include "platform/clock.h"

namespace brivana {

class QtClock final : public Clock {
  public:
    std::chrono::steady_clock::time_point now() const override;
    QDateTime wallTime() const override;
    std::unique_ptr<Timer> timer(std::function<void()> action, Qt::TimerType type) override;
};

} // namespace brivana
