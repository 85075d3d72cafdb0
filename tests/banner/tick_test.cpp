// The tick cadence: one refresh and one advert reload per 100 ticks, alerts
// on every third tick and on the refresh tick, the timer off during a tick.
#include "banner/tick_scheduler.h"

#include <QString>
#include <QtMessageHandler>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace brivana {
namespace {

// Records the steps; `during` runs inside ArrangeDesktop or the refresh.
struct RecordingSteps : TickSteps {
    std::vector<std::string> log;
    std::vector<int> alertCounts;
    bool timerOn = true;
    bool inFlight = false;
    int refreshes = 0, adverts = 0, arranges = 0;
    std::function<void()> duringArrange, duringRefresh;

    void SwitchTimer(bool on) override {
        timerOn = on;
        log.push_back(on ? "on" : "off");
    }
    void ArrangeDesktop() override {
        ++arranges;
        log.push_back("arrange");
        if (duringArrange)
            duringArrange();
    }
    void RefreshSelectedQuote() override {
        ++refreshes;
        log.push_back("refresh");
        if (duringRefresh)
            duringRefresh();
    }
    void ReloadAdvert() override {
        ++adverts;
        log.push_back("advert");
    }
    bool RefreshInFlight() const override { return inFlight; }
    void CheckAlerts(int16_t count) override {
        alertCounts.push_back(count);
        log.push_back("alerts " + std::to_string(count));
    }
};

TEST(TickScheduler, HundredTicksGiveOneRefreshOneAdvertAndThirtyFourAlertRuns) {
    RecordingSteps steps;
    TickScheduler scheduler(steps);
    for (int i = 0; i < 100; ++i)
        scheduler.Tick();

    EXPECT_EQ(steps.arranges, 100);
    EXPECT_EQ(steps.refreshes, 1);
    EXPECT_EQ(steps.adverts, 1);
    ASSERT_EQ(steps.alertCounts.size(), 34u);
    for (size_t i = 0; i < 33; ++i)
        EXPECT_EQ(steps.alertCounts[i], int(3 * (i + 1)));
    EXPECT_EQ(steps.alertCounts.back(), 0); // the refresh tick hands over 0
    EXPECT_EQ(scheduler.TickCount, 0);

    // The refresh tick, in order: timer off, arrange, refresh, advert, alerts, timer on.
    const std::vector<std::string> last(steps.log.end() - 6, steps.log.end());
    EXPECT_EQ(last,
              (std::vector<std::string>{"off", "arrange", "refresh", "advert", "alerts 0", "on"}));
    // A second cycle behaves the same.
    for (int i = 0; i < 100; ++i)
        scheduler.Tick();
    EXPECT_EQ(steps.refreshes, 2);
    EXPECT_EQ(steps.alertCounts.size(), 68u);
}

TEST(TickScheduler, TimerIsOffForTheWholeTickSoATimerEventDuringABlockingStepIsLost) {
    // A clock that fires the tick only while the timer is on, as QTimer does.
    RecordingSteps steps;
    TickScheduler scheduler(steps);
    int depth = 0, maxDepth = 0, ticks = 0;
    auto fire = [&] {
        if (!steps.timerOn)
            return;
        ++depth;
        ++ticks;
        maxDepth = std::max(maxDepth, depth);
        scheduler.Tick();
        --depth;
    };
    // The refresh blocks for what would be 30 timer periods.
    steps.duringRefresh = [&] {
        for (int i = 0; i < 30; ++i)
            fire();
    };
    for (int i = 0; i < 100; ++i)
        fire();

    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(ticks, 100);
    EXPECT_EQ(steps.refreshes, 1);
    EXPECT_TRUE(steps.timerOn); // and the next tick can come
}

TEST(TickScheduler, ReloadInsideArrangeRestartsTheCountAndTheTickRefreshesAgain) {
    // A screen-size change reloads the banner inside ArrangeDesktop: the load
    // sets TickCount to 0, so the rest of that tick refreshes and checks alerts.
    RecordingSteps steps;
    TickScheduler scheduler(steps);
    scheduler.TickCount = 41;
    steps.duringArrange = [&] { scheduler.TickCount = 0; };
    scheduler.Tick();
    EXPECT_EQ(steps.refreshes, 1);
    EXPECT_EQ(steps.adverts, 1);
    EXPECT_EQ(steps.alertCounts, std::vector<int>{0});
    EXPECT_EQ(scheduler.TickCount, 0);
}

TEST(TickScheduler, ARefreshDueWhileTheLastIsInFlightIsSkippedAndCounted) {
    RecordingSteps steps;
    TickScheduler scheduler(steps);
    steps.inFlight = true;
    for (int i = 0; i < 300; ++i)
        scheduler.Tick();
    EXPECT_EQ(steps.refreshes, 0);
    EXPECT_EQ(steps.adverts, 0);
    EXPECT_EQ(scheduler.SkippedRefreshes, 3);
    // The cadence is kept: window tracking every tick, alerts as before.
    EXPECT_EQ(steps.arranges, 300);
    EXPECT_EQ(steps.alertCounts.size(), 3 * 34u);
    EXPECT_EQ(scheduler.TickCount, 0);

    steps.inFlight = false;
    for (int i = 0; i < 100; ++i)
        scheduler.Tick();
    EXPECT_EQ(steps.refreshes, 1);
    EXPECT_EQ(steps.adverts, 1);
}

std::vector<std::string> warnings;
void keepWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg)
        warnings.push_back(std::string(context.category) + ' ' + text.toStdString());
}

TEST(TickScheduler, AFaultingStepIsLoggedAndCountedAndTheTickGoesOn) {
    RecordingSteps steps;
    TickScheduler scheduler(steps);
    steps.duringArrange = [] { throw std::runtime_error("window list unreadable"); };
    steps.duringRefresh = [] { throw 42; };
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    for (int i = 0; i < 100; ++i)
        scheduler.Tick();
    qInstallMessageHandler(previous);

    // Every tick still ran to its end: advert, alerts, the timer back on.
    EXPECT_EQ(steps.arranges, 100);
    EXPECT_EQ(steps.adverts, 1);
    EXPECT_EQ(steps.alertCounts.size(), 34u);
    EXPECT_TRUE(steps.timerOn);
    EXPECT_EQ(steps.log.back(), "on");
    EXPECT_EQ(scheduler.Faults, 101);
    ASSERT_EQ(warnings.size(), 101u);
    EXPECT_EQ(warnings.front(),
              "brivana.tick window tracking failed in a tick: window list unreadable (1 so far)");
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
        return w.rfind("brivana.tick quote refresh failed in a tick: unknown exception", 0) == 0;
    }));
}

} // namespace
} // namespace brivana
