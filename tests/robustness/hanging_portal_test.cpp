// The banner's refresh on the web worker's threads against the demo portal
// when its pages are slow, hang, or carry a 3 MiB value: the event loop goes on,
// a refresh is never started twice, late pages are still shown, abandoning
// a hanging transfer (as the program's exit does) is prompt.
#include "app/app_state.h"
#include "banner/banner_logic.h"
#include "banner/banner_scheduler.h"
#include "platform/http/curl_http_client.h"
#include "platform/qt/qt_clock.h"
#include "support/manual_clock.h"
#include "support/test_database.h"
#include "web/page_fetch.h"
#include "web/web_worker.h"

#include "demo_portal_process.h"
#include "support/fake_banner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>

using namespace brivana;
using namespace std::chrono_literals;

namespace {

// The scheduled steps on the logic alone; the window-tracking pass stands
// for anything else the event loop does meanwhile. Refreshes are counted
// until the first page's values show: one that falls due in the same
// event-loop turn as the answer, just after it, is a new refresh, not one
// started while the page was in flight.
struct Steps : ScheduledSteps {
    BannerLogic& logic;
    ThreadedWebWorker& web;
    const test::FakeDisplay& display;
    int passes = 0, refreshes = 0, refreshesDue = 0, maxInFlight = 0;
    Steps(BannerLogic& l, ThreadedWebWorker& w, const test::FakeDisplay& d)
        : logic(l), web(w), display(d) {}
    bool valuesShown() const { return !display.caption(Field::lastTrade).isEmpty(); }
    void ArrangeDesktop() override {
        ++passes;
        maxInFlight = std::max(maxInFlight, web.inFlight());
    }
    void RefreshQuoteAndAdvert() override {
        if (!valuesShown())
            ++refreshes;
        logic.RefreshQuoteAndAdvert(QStringLiteral("ACW"));
    }
    bool RefreshInFlight() const override { return logic.WebBusy(); }
    bool CheckAlerts(bool soundStep) override {
        if (soundStep && !valuesShown())
            ++refreshesDue; // the refresh's own check: one per refresh that fell due
        return logic.CheckAlerts(soundStep);
    }
    bool AlertsCrossed() override { return logic.AlertsCrossed(); }
};

// A refresh falls due every half second of real time here.
constexpr BannerScheduler::Intervals kFast{500ms, 300ms};

// Runs the event loop until `done` holds or `limit` passes.
template <class Done> bool RunUntil(Done done, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

class HangingPortalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(portal.address.isEmpty());
        store = db.open();
        ASSERT_TRUE(store->ReplaceStock("ACW", "Acme Widgets Inc", "NYSE").ok());
        QFile xml(BRIVANA_SOURCE_DIR "/data/KeyData.xml");
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        state.paths = AppPaths::Portable(db.dir.path());
        state.StockDatabase = store.get();
        state.siteConfig = ParseSiteConfig(
            xml.readAll().replace("http://127.0.0.1:8765", portal.address.toUtf8()));
    }
    void fault(const char* mode) {
        CurlHttpClient plain;
        FetchPage(plain, portal.address + "/control/fault?mode=" + mode);
    }

    test::DemoPortal portal;
    TestDatabase db;
    std::unique_ptr<Store> store;
    AppState state;
    CurlHttpClient http;
    std::optional<ThreadedWebWorker> web{std::in_place, http};
    test::FakeDisplay display;
    test::RecordingSound sound;
    test::RecordingTray tray;
    QtClock realTime; // the pages are slow, or hang, in real time
    std::optional<BannerLogic> logic{std::in_place, state, *web, sound, display, &tray, realTime};
};

TEST_F(HangingPortalTest, TheEventLoopGoesOnDuringASlowRefreshWhoseValuesShowWhenTheyArrive) {
    fault("slow");
    Steps steps(*logic, *web, display);
    BannerScheduler scheduler(steps, realTime, kFast);
    scheduler.Start();
    // A pass every 5 ms, from the test's own timer.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { scheduler.DesktopChanged(); });
    timer.start(5);
    QElapsedTimer clock;
    clock.start();
    qint64 longestGap = 0, last = 0;
    const bool shown = RunUntil(
        [&] {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
            return !display.caption(Field::lastTrade).isEmpty();
        },
        20s);
    timer.stop();
    scheduler.Stop();
    std::cout << "slow page (" << clock.elapsed() << " ms): " << steps.passes << " passes, "
              << scheduler.SkippedRefreshes << " refreshes skipped, longest event-loop gap "
              << longestGap << " ms\n";
    ASSERT_TRUE(shown);
    // One refresh; every other that fell due meanwhile was skipped, and the
    // event loop went on all along.
    EXPECT_EQ(steps.refreshes, 1);
    EXPECT_GE(scheduler.SkippedRefreshes, 1);
    EXPECT_EQ(scheduler.SkippedRefreshes, steps.refreshesDue - 1);
    EXPECT_LE(steps.maxInFlight, 1);
    EXPECT_TRUE(display.caption(Field::messageLine).contains("Acme Widgets Inc"));
    EXPECT_EQ(tray.states, std::vector<bool>{true});
}

TEST_F(HangingPortalTest, AHangingRefreshIsNeverStartedTwiceAndAbandonedAtOnce) {
    fault("hang");
    Steps steps(*logic, *web, display);
    // The refreshes fall due on a clock of the test's own: the first and two
    // more come well within the refresh's time-out, which runs in real time.
    test::ManualClock ticks;
    BannerScheduler scheduler(steps, ticks);
    scheduler.Start();
    for (int due = 0; due < 3; ++due) {
        scheduler.DesktopChanged(); // a pass before each
        ticks.advance(BannerScheduler::Intervals{}.refresh);
    }
    scheduler.Stop();
    ASSERT_EQ(steps.refreshesDue, 3);
    EXPECT_EQ(steps.refreshes, 1);
    EXPECT_EQ(scheduler.SkippedRefreshes, 2);
    EXPECT_EQ(steps.maxInFlight, 1);
    ASSERT_TRUE(logic->WebBusy());
    EXPECT_TRUE(display.caption(Field::lastTrade).isEmpty());

    // The program's exit: the windows go, then the worker, whose transfer
    // still hangs.
    QElapsedTimer clock;
    clock.start();
    logic.reset();
    web.reset();
    const qint64 ended = clock.elapsed();
    std::cout << "worker gone " << ended << " ms after the exit began, a transfer hanging\n";
    EXPECT_LT(ended, 2000);
}

TEST_F(HangingPortalTest, AThreeMegabyteValueRefreshesAndIsCut) {
    fault("hugevalue");
    QElapsedTimer clock;
    clock.start();
    logic->RefreshQuote(QStringLiteral("ACW"));
    ASSERT_TRUE(RunUntil([&] { return !logic->WebBusy(); }, 30s));
    std::cout << "refresh with a 3 MiB value: " << clock.elapsed() << " ms\n";
    EXPECT_EQ(display.caption(Field::lastTrade), QString(256, '9'));
    EXPECT_FALSE(display.caption(Field::bid).isEmpty());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
