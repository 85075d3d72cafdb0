/*
 * Implements Clock with the steady clock, UTC wall time, and timers that each own one QTimer wired
 * to the action when it is built. start and startOnce switch that same QTimer between repeating
 * and single-shot, so calling either again replaces any pending timeout.
 */
#include "platform/qt/qt_clock.h"

#include <QTimer>

namespace brivana {

namespace {

class QtTimer final : public Clock::Timer {
  public:
    QtTimer(std::function<void()> action, Qt::TimerType type) {
        timer_.setTimerType(type);
        // The connection ends when timer_ is destroyed with this object, so the action cannot fire
        // after its Timer is gone.
        QObject::connect(&timer_, &QTimer::timeout, std::move(action));
    }
    void start(std::chrono::milliseconds interval) override {
        timer_.setSingleShot(false);
        timer_.start(interval);
    }
    void startOnce(std::chrono::milliseconds delay) override {
        timer_.setSingleShot(true);
        timer_.start(delay);
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
};

} // namespace

std::chrono::steady_clock::time_point QtClock::now() const {
    return std::chrono::steady_clock::now();
}

QDateTime QtClock::wallTime() const {
    return QDateTime::currentDateTimeUtc();
}

std::unique_ptr<Clock::Timer> QtClock::timer(std::function<void()> action, Qt::TimerType type) {
    return std::make_unique<QtTimer>(std::move(action), type);
}

} // namespace brivana
