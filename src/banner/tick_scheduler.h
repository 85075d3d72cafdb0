#pragma once
// The banner's tick: one timer event every 100 ms. The timer is off while a
// tick runs, so ticks never overlap and a slow tick only delays the next.
// Page fetches run off the tick: a refresh that falls due while the previous
// one is still in flight is skipped, never started twice.
#include <cstdint>

namespace brivana {

// What a tick does, step by step; the banner window provides it, tests record it.
class TickSteps {
  public:
    virtual ~TickSteps() = default;
    virtual void SwitchTimer(bool on) = 0;
    // Window tracking; may reload the banner, which sets TickCount to 0.
    virtual void ArrangeDesktop() = 0;
    // RefreshQuote with the selected symbol, spaces removed at both ends.
    virtual void RefreshSelectedQuote() = 0;
    virtual void ReloadAdvert() = 0;
    // True while the last refresh or advert reload has not ended.
    virtual bool RefreshInFlight() const = 0;
    virtual void CheckAlerts(int16_t count) = 0;
};

class TickScheduler {
  public:
    static constexpr int16_t RefreshTicks = 100; // a quote refresh every 100th tick
    static constexpr int16_t AlertTicks = 3;     // alerts every third tick

    explicit TickScheduler(TickSteps& steps) : steps_(steps) {}

    // One timer event.
    void Tick();

    // Ticks since the last refresh; 0 at load and after each refresh.
    int16_t TickCount = 0;
    // Refreshes that fell due while the previous one was still in flight.
    int SkippedRefreshes = 0;
    // Steps that ended with an exception. The tick is their edge: each is
    // logged (category brivana.tick) and counted there, and the tick goes
    // on with its next step; the timer always comes back on.
    int Faults = 0;

  private:
    template <class Step> void guarded(const char* what, Step&& step);

    TickSteps& steps_;
};

} // namespace brivana
