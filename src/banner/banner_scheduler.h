#pragma once
// What wakes the running banner, and nothing else: the desktop reporting a
// change (one window-tracking pass per event-loop turn, however many changes
// came), the quote refresh every 10 s, the indicators' blink every 300 ms
// while one is crossed. Between these the program sleeps.
// Page fetches run off these steps: a refresh that falls due while the
// previous one is still in flight is skipped, never started twice.
// The refresh and the blink run on the clock handed in; the passes and
// checks of an event-loop turn on the event loop itself.
#include "platform/clock.h"

#include <QTimer>
#include <chrono>
#include <memory>

namespace brivana {

// The steps the banner runs; the banner window provides them, tests record them.
class ScheduledSteps {
  public:
    virtual ~ScheduledSteps() = default;
    // Window tracking; may reload the banner, which starts the schedule afresh.
    virtual void ArrangeDesktop() = 0;
    // The selected symbol's quote and the advert, as one round of requests.
    virtual void RefreshQuoteAndAdvert() = 0;
    // True while the last refresh or advert reload has not ended.
    virtual bool RefreshInFlight() const = 0;
    // Shows the indicators for the last trade on show and blinks a crossed
    // one a step; with `soundStep` a crossed one also sounds the alert.
    // True while an indicator is crossed.
    virtual bool CheckAlerts(bool soundStep) = 0;
    // True while an indicator is crossed; shows nothing.
    virtual bool AlertsCrossed() = 0;
};

class BannerScheduler {
  public:
    struct Intervals {
        std::chrono::milliseconds refresh{10'000}; // a quote refresh and advert reload
        std::chrono::milliseconds blink{300};      // a blink step while crossed
    };

    BannerScheduler(ScheduledSteps& steps, Clock& clock)
        : BannerScheduler(steps, clock, Intervals{}) {}
    BannerScheduler(ScheduledSteps& steps, Clock& clock, Intervals intervals);
    BannerScheduler(const BannerScheduler&) = delete;
    BannerScheduler& operator=(const BannerScheduler&) = delete;

    // The banner is on show: the next refresh a full interval from now, one
    // window-tracking pass and one alert check in this event-loop turn.
    void Start();
    // Nothing runs until Start() (the banner closed or minimised).
    void Stop();
    bool Running() const { return running_; }

    // The desktop changed: one window-tracking pass runs in this event-loop
    // turn, however often this is called before it.
    void DesktopChanged();
    // The last trade or a threshold on show changed: the indicators are
    // looked at again in this event-loop turn (and start or stop blinking).
    void AlertValuesChanged();
    // What the refresh timer does when it falls due: the refresh and the
    // advert reload unless the last is still in flight, then the alert
    // check that may sound.
    void RefreshDue();

    // Refreshes that fell due while the previous one was still in flight.
    int SkippedRefreshes = 0;
    // Steps that ended with an exception. The schedule is their edge: each
    // is logged (category brivana.schedule) and counted there, and the
    // schedule goes on with its next step.
    int Faults = 0;

    // The timers, for a look from tests; only the schedule starts and stops them.
    const Clock::Timer& refreshTimer() const { return *refresh_; }
    const Clock::Timer& blinkTimer() const { return *blink_; }
    bool PassPending() const { return arrange_.isActive(); }

  private:
    template <class Step> void guarded(const char* what, Step&& step);
    void ArrangePass();
    void LookAtAlerts();
    void Blink();
    void BlinkWhile(bool crossed);

    ScheduledSteps& steps_;
    const Intervals intervals_;
    bool running_ = false;
    std::unique_ptr<Clock::Timer> refresh_;
    std::unique_ptr<Clock::Timer> blink_;
    QTimer arrange_; // zero-time, single shot: the pass of this event-loop turn
    QTimer alerts_;  // zero-time, single shot: the alert check of this turn
};

} // namespace brivana
