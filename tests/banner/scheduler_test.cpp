// What wakes the banner: a window-tracking pass per event-loop turn in which
// the desktop changed, a refresh and advert reload every refresh interval
// (skipped while the last is in flight), the blink only while an indicator
// is crossed, and the alert sound at a refresh's check. The steps are
// recorded; time passes on a clock of the test's own.
#include "banner/banner_scheduler.h"

#include <QCoreApplication>
#include <QString>
#include <QtMessageHandler>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/manual_clock.h"

namespace brivana {
namespace {

using namespace std::chrono_literals;

// The program's own intervals.
constexpr auto kRefresh = BannerScheduler::Intervals{}.refresh;
constexpr auto kBlink = BannerScheduler::Intervals{}.blink;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "scheduler_test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

struct RecordingSteps : ScheduledSteps {
    std::vector<std::string> log;
    bool inFlight = false;
    bool crossed = false;
    int refreshes = 0, arranges = 0, blinks = 0, sounds = 0;
    std::function<void()> duringArrange, duringRefresh;

    void ArrangeDesktop() override {
        ++arranges;
        log.push_back("arrange");
        if (duringArrange)
            duringArrange();
    }
    void RefreshQuoteAndAdvert() override {
        ++refreshes;
        log.push_back("refresh");
        if (duringRefresh)
            duringRefresh();
    }
    bool RefreshInFlight() const override { return inFlight; }
    bool CheckAlerts(bool soundStep) override {
        log.push_back(soundStep ? "alerts+sound" : "alerts");
        if (crossed) {
            ++blinks;
            sounds += soundStep ? 1 : 0;
        }
        return crossed;
    }
    bool AlertsCrossed() override { return crossed; }
};

class SchedulerTest : public ::testing::Test {
  protected:
    void SetUp() override { App(); }
    RecordingSteps steps;
    test::ManualClock clock;
};

TEST_F(SchedulerTest, StartRunsOnePassAndOneAlertCheckThenNothingUntilTheRefresh) {
    BannerScheduler scheduler(steps, clock);
    scheduler.Start();
    EXPECT_TRUE(steps.log.empty()); // nothing inside Start: in the event-loop turn after
    clock.advance(kRefresh - 1ms);
    EXPECT_EQ(steps.log, (std::vector<std::string>{"arrange", "alerts"}));
    EXPECT_FALSE(scheduler.blinkTimer().isActive()); // nothing crossed: no blink

    clock.advance(1ms);
    EXPECT_EQ(steps.log,
              (std::vector<std::string>{"arrange", "alerts", "refresh", "alerts+sound"}));
    clock.advance(kRefresh);
    EXPECT_EQ(steps.refreshes, 2);
    EXPECT_EQ(steps.arranges, 1); // no desktop change, no pass

    scheduler.Stop();
    const size_t stopped = steps.log.size();
    clock.advance(1min);
    EXPECT_EQ(steps.log.size(), stopped);
    EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(SchedulerTest, ChangesInOneEventLoopTurnMakeOnePass) {
    BannerScheduler scheduler(steps, clock);
    scheduler.DesktopChanged(); // not started: ignored
    QCoreApplication::processEvents();
    EXPECT_EQ(steps.arranges, 0);

    scheduler.Start();
    QCoreApplication::processEvents();
    steps.arranges = 0;
    for (int i = 0; i < 5; ++i)
        scheduler.DesktopChanged();
    EXPECT_TRUE(scheduler.PassPending());
    EXPECT_EQ(steps.arranges, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(steps.arranges, 1);
    EXPECT_FALSE(scheduler.PassPending());
    // A change that comes during the pass makes one more.
    steps.duringArrange = [&] { scheduler.DesktopChanged(); };
    scheduler.DesktopChanged();
    QCoreApplication::processEvents();
    steps.duringArrange = nullptr;
    QCoreApplication::processEvents();
    EXPECT_EQ(steps.arranges, 3);
}

TEST_F(SchedulerTest, TheBlinkRunsOnlyWhileAnIndicatorIsCrossedAndSoundsOnlyAtRefreshes) {
    BannerScheduler scheduler(steps, clock);
    scheduler.Start();
    clock.advance(100ms);
    EXPECT_FALSE(scheduler.blinkTimer().isActive());

    // A value crosses a threshold: blinking at once, then every blink step.
    steps.crossed = true;
    scheduler.AlertValuesChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(steps.blinks, 1);
    EXPECT_TRUE(scheduler.blinkTimer().isActive());
    clock.advance(5 * kBlink - 1ms);
    EXPECT_EQ(steps.blinks, 5);
    clock.advance(1ms);
    EXPECT_EQ(steps.blinks, 6);
    EXPECT_EQ(steps.sounds, 0);
    // Another value that is still crossed keeps the blink's pace.
    const int before = steps.blinks;
    scheduler.AlertValuesChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(steps.blinks, before);

    clock.advance(kRefresh - clock.elapsed()); // to the first refresh
    EXPECT_EQ(steps.refreshes, 1);
    EXPECT_EQ(steps.sounds, 1);

    // Back inside the thresholds: shown at once, and the blink stops.
    steps.crossed = false;
    scheduler.AlertValuesChanged();
    QCoreApplication::processEvents();
    EXPECT_FALSE(scheduler.blinkTimer().isActive());
    EXPECT_EQ(steps.log.back(), "alerts");
}

TEST_F(SchedulerTest, ARefreshDueWhileTheLastIsInFlightIsSkippedAndCounted) {
    BannerScheduler scheduler(steps, clock);
    scheduler.Start();
    steps.inFlight = true;
    for (int i = 0; i < 3; ++i)
        scheduler.RefreshDue();
    EXPECT_EQ(steps.refreshes, 0);
    EXPECT_EQ(scheduler.SkippedRefreshes, 3);
    // The alert check of each refresh still runs.
    EXPECT_EQ(std::count(steps.log.begin(), steps.log.end(), "alerts+sound"), 3);

    steps.inFlight = false;
    scheduler.RefreshDue();
    EXPECT_EQ(steps.refreshes, 1);
}

std::vector<std::string> warnings;
void keepWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg)
        warnings.push_back(std::string(context.category) + ' ' + text.toStdString());
}

TEST_F(SchedulerTest, AFaultingStepIsLoggedAndCountedAndTheScheduleGoesOn) {
    BannerScheduler scheduler(steps, clock);
    steps.duringArrange = [] { throw std::runtime_error("window list unreadable"); };
    steps.duringRefresh = [] { throw 42; };
    steps.crossed = true;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    scheduler.Start();
    QCoreApplication::processEvents();
    scheduler.RefreshDue();
    scheduler.DesktopChanged();
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);

    // Every step after a faulting one still ran, and the blink goes on.
    EXPECT_EQ(steps.arranges, 2);
    EXPECT_EQ(steps.refreshes, 1);
    EXPECT_EQ(steps.sounds, 1);
    EXPECT_TRUE(scheduler.blinkTimer().isActive());
    EXPECT_EQ(scheduler.Faults, 3);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings.front(),
              "brivana.schedule window tracking failed: window list unreadable (1 so far)");
    EXPECT_EQ(warnings[1], "brivana.schedule quote refresh failed: unknown exception (2 so far)");
}

} // namespace
} // namespace brivana
