// The docking logic on an in-memory desktop: metrics, banner placement and
// the tick-by-tick arrangement of other windows.
#include "docking/desktop_tracker.h"
#include "docking/testing/fake_window_system.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

namespace brivana {
namespace {

using testing::FakeCall;
using testing::FakeWindowSystem;

// A window placed at (left, top) with the outer size width x height, in one request.
FakeCall Place(WindowId w, int32_t left, int32_t top, int32_t width, int32_t height) {
    return {FakeCall::MoveResize, w, {left, top, left + width, top + height}, 0};
}
FakeCall Refit(WindowId w) {
    return {FakeCall::RefitMaximized, w, {}, 0};
}

// ---- banner height -----------------------------------------------------------

struct HeightRow {
    int screenHeight;
    int divisor;
    int bannerHeight;
    int windowHeight;
};

class BannerHeightTest : public ::testing::TestWithParam<HeightRow> {};

TEST_P(BannerHeightTest, FollowsTheScreenHeight) {
    const HeightRow row = GetParam();
    FakeWindowSystem desk(1024, row.screenHeight);
    desk.setTaskbar(WindowRect{0, row.screenHeight - 30, 1024, row.screenHeight});
    AppState state;
    DesktopTracker tracker(desk, state);
    tracker.ReadScreenMetrics();
    EXPECT_EQ(state.screenMetrics.ScreenHeight, row.screenHeight);
    EXPECT_EQ(state.screenMetrics.BannerDivisor, row.divisor);
    EXPECT_EQ(state.screenMetrics.BannerHeight, row.bannerHeight);
    EXPECT_EQ(DesktopTracker::BannerWindowHeight(state.screenMetrics.BannerHeight),
              row.windowHeight);
}

INSTANTIATE_TEST_SUITE_P(CommonScreens, BannerHeightTest,
                         ::testing::Values(HeightRow{600, 9, 67, 67}, HeightRow{699, 9, 78, 78},
                                           HeightRow{700, 12, 58, 58}, HeightRow{768, 12, 64, 64},
                                           HeightRow{798, 12, 66, 66}, // 66.5 to even
                                           HeightRow{800, 13, 62, 62}, HeightRow{900, 13, 69, 69},
                                           HeightRow{1024, 14, 73, 73}, HeightRow{1050, 14, 75, 75},
                                           HeightRow{1099, 14, 78, 78}, // 78.5 to even
                                           HeightRow{1100, 15, 73, 73}, HeightRow{1200, 17, 71, 71},
                                           HeightRow{1299, 17, 76, 76}, HeightRow{1300, 18, 72, 72},
                                           HeightRow{1440, 18, 80, 80}));

// Scaled up (device pixels per toolkit pixel), the banner keeps the
// proportions of the height the user sees: 1080 device pixels at a ratio of
// 2 dock as a 540-high screen would, twice as many pixels tall.
TEST(BannerHeightScaled, FollowsTheHeightTheUserSees) {
    for (const auto& [ratio, divisor, height] :
         {std::tuple{1.0, 14, 77}, std::tuple{1.5, 12, 90}, std::tuple{2.0, 9, 120}}) {
        FakeWindowSystem desk(1920, 1080);
        AppState state;
        state.screenMetrics.PixelRatio = ratio;
        DesktopTracker tracker(desk, state);
        tracker.ReadScreenMetrics();
        EXPECT_EQ(state.screenMetrics.ScreenHeight, 1080) << ratio;
        EXPECT_EQ(state.screenMetrics.BannerDivisor, divisor) << ratio;
        EXPECT_EQ(state.screenMetrics.BannerHeight, height) << ratio;
    }
}

// ---- a 1024 x 768 desktop with a 30-pixel taskbar: T 30, B 64, L 674 --------

class DockingTest : public ::testing::Test {
  protected:
    static constexpr WindowId Banner = 0xB0;
    FakeWindowSystem desk{1024, 768};
    AppState state;
    DesktopTracker tracker{desk, state};

    DockingTest() { desk.setTaskbar(WindowRect{0, 738, 1024, 768}); }
    void load() {
        tracker.ReadScreenMetrics();
        tracker.PlaceBanner(Banner);
        tracker.ClearKnownWindows();
        desk.calls.clear();
    }
    // One tick; returns the moves it made.
    std::vector<FakeCall> tick() {
        desk.calls.clear();
        EXPECT_FALSE(tracker.ArrangeDesktop());
        return desk.moves();
    }
    // Closes the banner; returns what that asked of the desktop.
    std::vector<FakeCall> restore() {
        desk.calls.clear();
        tracker.RestoreWindows();
        return desk.calls;
    }
    std::vector<WindowId> recorded() const {
        std::vector<WindowId> ids;
        for (const ScannedWindow& w : tracker.ScannedWindows())
            ids.push_back(w.id);
        return ids;
    }
};

TEST_F(DockingTest, MetricsAndPlacementOnA1024x768Screen) {
    tracker.ReadScreenMetrics();
    const ScreenMetrics& m = state.screenMetrics;
    EXPECT_EQ(m.ScreenWidth, 1024);
    EXPECT_EQ(m.ScreenHeight, 768);
    EXPECT_EQ(m.TaskbarHeight, 30);
    EXPECT_EQ(m.BannerHeight, 64);

    tracker.PlaceBanner(Banner);
    // One request: placed on the line, full width, reserving taskbar + banner.
    const std::vector<FakeCall> expected{{FakeCall::Dock, Banner, {0, 674, 1024, 738}, 94}};
    EXPECT_EQ(desk.calls, expected);
    EXPECT_EQ(tracker.BannerGeometry(), QRect(0, 674, 1024, 64));

    desk.calls.clear();
    tracker.RestoreWindows();
    EXPECT_EQ(desk.calls, (std::vector<FakeCall>{{FakeCall::Undock, Banner, {}, 0}}));
}

TEST_F(DockingTest, NoTaskbarLeavesNoRoomBelowTheBanner) {
    desk.setTaskbar(std::nullopt);
    desk.addNormal(1, "Editor", {0, 0, 500, 500});
    load();
    tick();
    EXPECT_EQ(state.screenMetrics.TaskbarHeight, 0);
}

// ---- figures no sane desktop reports -----------------------------------------

constexpr int Limit = DesktopTracker::CoordinateLimit;

struct OddMetricsCase {
    const char* name;
    int32_t width, height; // the screen as reported
    std::optional<WindowRect> taskbar;
    int32_t originX, originY;
    // What is read: the sizes, the heights, and where the banner docks.
    int screenWidth, screenHeight, taskbarHeight, bannerHeight;
    QRect banner;
};

class OddMetricsTest : public ::testing::TestWithParam<OddMetricsCase> {};

// Taken as they are where they are merely unusual, clamped where they make
// no sense, and the banner always docks on the screen.
TEST_P(OddMetricsTest, AreReadWithinTheScreen) {
    const OddMetricsCase& c = GetParam();
    FakeWindowSystem desk(c.width, c.height);
    desk.setTaskbar(c.taskbar);
    desk.originX = c.originX;
    desk.originY = c.originY;
    AppState state;
    DesktopTracker tracker(desk, state);
    tracker.ReadScreenMetrics();
    const ScreenMetrics& m = state.screenMetrics;
    EXPECT_EQ(m.ScreenWidth, c.screenWidth);
    EXPECT_EQ(m.ScreenHeight, c.screenHeight);
    EXPECT_EQ(m.TaskbarHeight, c.taskbarHeight);
    EXPECT_EQ(m.BannerHeight, c.bannerHeight);
    EXPECT_EQ(tracker.BannerGeometry(), c.banner);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddMetricsTest,
    ::testing::Values(OddMetricsCase{"TallScreen_TakenAsItIs", 1024, 40000,
                                     WindowRect{0, 39970, 1024, 40000}, 0, 0, 1024, 40000, 30, 2222,
                                     QRect(0, 37748, 1024, 2222)},
                      OddMetricsCase{"TaskbarTallerThanTheRoom_BannerAtTheTop", 1280, 1024,
                                     WindowRect{0, -40000, 1280, 1024}, 0, 0, 1280, 1024, 951, 73,
                                     QRect(0, 0, 1280, 73)},
                      OddMetricsCase{"UpsideDownTaskbar_NothingReserved", 1280, 1024,
                                     WindowRect{0, 1024, 1280, 994}, 0, 0, 1280, 1024, 0, 73,
                                     QRect(0, 951, 1280, 73)},
                      OddMetricsCase{"NegativeScreen_Empty", -1280, -1024, std::nullopt, 0, 0, 0, 0,
                                     0, 0, QRect(0, 0, 0, 0)},
                      OddMetricsCase{"BeyondTheLimit_Clamped", INT32_MAX, INT32_MAX,
                                     WindowRect{0, INT32_MIN, 10, INT32_MAX}, INT32_MAX, INT32_MIN,
                                     Limit, Limit, Limit - 55556, 55556,
                                     QRect(Limit, -Limit, Limit, 55556)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- room-making for one window ----------------------------------------------

struct RoomCase {
    const char* name;
    WindowRect rect;
    std::vector<FakeCall> moves; // made on the first tick
    bool recorded = true;
};

class RoomMakingTest : public DockingTest, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(RoomMakingTest, FirstTick) {
    const RoomCase& c = GetParam();
    desk.addNormal(7, "Editor", c.rect);
    load();
    EXPECT_EQ(tick(), c.moves);
    EXPECT_EQ(recorded(), c.recorded ? std::vector<WindowId>{7} : std::vector<WindowId>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoomMakingTest,
    ::testing::Values(RoomCase{"ReachingIntoTheBand_MovedToTheLine",
                               {20, 100, 420, 700},
                               {Place(7, 20, 74, 400, 600)}},
                      RoomCase{"TallerThanTheRoom_MovedToTopAndShrunkInOneRequest",
                               {20, 50, 420, 740},
                               {Place(7, 20, 0, 400, 674)}},
                      RoomCase{
                          "StartingLow_MovedUp", {20, 700, 420, 760}, {Place(7, 20, 606, 400, 60)}},
                      RoomCase{"StartingLowAsTallAsTheRoom_MovedToTopAndShrunk",
                               {20, 650, 420, 1324},
                               {Place(7, 20, 0, 400, 674)}},
                      RoomCase{"StartingHighAsTallAsTheRoom_MovedToTop",
                               {20, 10, 420, 684},
                               {Place(7, 20, 0, 400, 674)}},
                      RoomCase{"BottomOnTheLine_AlreadyThere", {20, 100, 420, 674}, {}},
                      RoomCase{"BottomAboveTheLine_LeftAlone", {20, 100, 420, 673}, {}},
                      RoomCase{"TopOnTheTaskbar_LeftAlone", {20, 738, 420, 800}, {}},
                      RoomCase{"NoWidth_LeftAlone", {20, 100, 20, 700}, {}},
                      RoomCase{"AsTallAsTheTaskbar_NotRecorded", {20, 700, 420, 730}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DockingTest, MovingUpFromLowLeavesTheStackingOrder) {
    desk.addNormal(1, "Top", {0, 0, 300, 300});
    desk.addNormal(2, "Low", {20, 700, 420, 760});
    load();
    tick();
    EXPECT_EQ(desk.stackingOrder(), (std::vector<WindowId>{1, 2}));
    EXPECT_EQ(desk.rect(2), (WindowRect{20, 606, 420, 666}));
}

// Refitted, the window may pass through its normal size before it fills the
// work area again, and the passes see both (openbox, fluxbox): fitted by
// then, it is not asked again, and it fills the work area again on close.
TEST_F(DockingTest, MaximisedWindowIsFittedAboveTheBannerOnce) {
    desk.addMaximized(5, "Browser");
    load();
    EXPECT_EQ(tick(), (std::vector<FakeCall>{Refit(5)}));
    EXPECT_EQ(recorded(), std::vector<WindowId>{5});
    EXPECT_EQ(tracker.ScannedWindows()[0].watchedEdge, 0); // watched by its maximised top

    WindowPlacement& browser = desk.find(5)->placement;
    browser = {WindowState::Normal, 0, 0, {269, 89, 755, 430}};
    desk.touch();
    EXPECT_EQ(tick(), std::vector<FakeCall>{});
    browser = {WindowState::Maximized, 0, 0, {0, 0, 1024, 674}};
    desk.touch();
    EXPECT_EQ(tick(), std::vector<FakeCall>{});
    EXPECT_EQ(restore(), (std::vector<FakeCall>{{FakeCall::Undock, Banner, {}, 0}, Refit(5)}));
}

TEST_F(DockingTest, WindowsThatAreNeverTracked) {
    const WindowRect inTheWay{20, 100, 420, 700};
    desk.addNormal(1, "Minimised", inTheWay).placement.state = WindowState::Minimized;
    desk.addNormal(2, "Hidden", inTheWay).visible = false;
    desk.addNormal(3, "", inTheWay);
    desk.addNormal(4, "   ", inTheWay);            // blank titles count as none
    desk.addNormal(Banner, "frmBanner", inTheWay); // the banner itself, docked by load()
    desk.addNormal(8, "Panel", inTheWay).panel = true;
    desk.addNormal(9, "Odd state", inTheWay).placement.state = WindowState::Other;
    desk.addNormal(10, "frmBanner", inTheWay); // another window with the banner's title
    desk.addNormal(11, "Film", {0, 0, 1024, 768}).placement.state = WindowState::Fullscreen;
    load();
    EXPECT_EQ(tick(), (std::vector<FakeCall>{Place(10, 20, 74, 400, 600)}));
    EXPECT_EQ(recorded(), std::vector<WindowId>{10});
    tracker.RestoreWindows();
    EXPECT_TRUE(desk.find(11)->placement.normal == (WindowRect{0, 0, 1024, 768}));
}

// ---- from tick to tick -------------------------------------------------------

TEST_F(DockingTest, AMovedWindowIsLookedAtOnceMoreThenLeftAlone) {
    desk.addNormal(1, "Editor", {20, 100, 420, 700});
    load();
    EXPECT_EQ(tick(), (std::vector<FakeCall>{Place(1, 20, 74, 400, 600)}));
    EXPECT_TRUE(tracker.IsKnownWindow(1, 700));

    // Its new key makes it count as changed; its bottom on the line is looked
    // at again, and it is remembered where it is now.
    const int queries = desk.placementQueries;
    EXPECT_TRUE(tick().empty());
    EXPECT_EQ(desk.placementQueries, queries + 1);
    EXPECT_TRUE(tracker.IsKnownWindow(1, 674));
    EXPECT_FALSE(tracker.IsKnownWindow(1, 700));

    // Idle from then on: no scan, no query, no move.
    const int scans = desk.scans;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(tick().empty());
    EXPECT_EQ(desk.scans, scans);
    EXPECT_EQ(desk.placementQueries, queries + 1);

    // The user drags it back into the band: arranged again.
    desk.userMove(1, {20, 150, 420, 750});
    EXPECT_EQ(tick(), (std::vector<FakeCall>{Place(1, 20, 74, 400, 600)}));
}

TEST_F(DockingTest, AMoveTheWindowManagerAdjustsIsNotRepeated) {
    // A window manager that keeps a border of 5 pixels below where it was asked.
    desk.afterMove = [](testing::FakeWindow& w) {
        w.placement.normal.top += 5;
        w.placement.normal.bottom += 5;
    };
    desk.addNormal(1, "Editor", {20, 100, 420, 700});
    load();
    EXPECT_EQ(tick().size(), 1u); // to y 74, ends at 79
    EXPECT_EQ(desk.rect(1).bottom, 679);
    // Its new key makes it count as changed: asked once more, it lands in the
    // same place, keeps its key, and is left alone from then on.
    EXPECT_EQ(tick(), (std::vector<FakeCall>{Place(1, 20, 74, 400, 600)}));
    EXPECT_EQ(desk.rect(1).bottom, 679);
    for (int i = 0; i < 5; ++i) {
        desk.touch(); // even with events arriving
        EXPECT_TRUE(tick().empty());
    }
    EXPECT_TRUE(tracker.IsKnownWindow(1, 679));

    desk.userMove(1, {20, 120, 420, 720});
    EXPECT_EQ(tick(), (std::vector<FakeCall>{Place(1, 20, 74, 400, 600)}));
}

TEST_F(DockingTest, AWindowAlreadyOnTheLineThatTheUserDragsDownIsMovedBack) {
    // Its bottom on the line: the move to where it is sends nothing.
    desk.addNormal(1, "Terminal", {420, 537, 794, 674});
    load();
    EXPECT_TRUE(tick().empty());
    // Dragged five pixels into the band, it is moved back.
    desk.userMove(1, {420, 542, 794, 679});
    EXPECT_EQ(tick(), (std::vector<FakeCall>{Place(1, 420, 537, 374, 137)}));
}

TEST_F(DockingTest, WindowsThatComeBackInTheSamePlaceAreNotArrangedAgain) {
    desk.addNormal(1, "Editor", {20, 100, 420, 600});
    desk.addNormal(2, "Viewer", {20, 100, 420, 600});
    load();
    tick();
    desk.find(1)->placement.state = WindowState::Minimized;
    desk.touch();
    tick();
    EXPECT_EQ(recorded(), std::vector<WindowId>{2});
    EXPECT_TRUE(tracker.IsKnownWindow(1, 600)); // nothing new was arranged: still known
    desk.find(1)->placement.state = WindowState::Normal;
    desk.touch();
    tick();
    EXPECT_FALSE(tracker.ScannedWindows()[0].changed);
}

// However many windows there are, each is moved out of the band once and
// then known, those beyond the 150th too.
TEST_F(DockingTest, WindowsBeyond150AreAlsoKeptOutOfTheBand) {
    for (WindowId id = 1; id <= 160; ++id)
        desk.addNormal(id, QString("Window %1").arg(id), {0, 100, 200, 700});
    load();
    EXPECT_EQ(tick().size(), 160u);
    EXPECT_EQ(desk.rect(160), (WindowRect{0, 74, 200, 674}));
    tick(); // each looked at once more where it landed
    EXPECT_TRUE(tracker.IsKnownWindow(160, 674));

    // Known, every one: a tick looks at none of them again.
    const int queries = desk.placementQueries;
    desk.touch();
    EXPECT_TRUE(tick().empty());
    EXPECT_EQ(desk.placementQueries, queries);
    EXPECT_FALSE(tracker.ScannedWindows()[159].changed);

    // One beyond the 150th dragged back into the band is moved out again.
    desk.userMove(155, {0, 150, 200, 750});
    EXPECT_EQ(tick(), (std::vector<FakeCall>{Place(155, 0, 74, 200, 600)}));
}

TEST_F(DockingTest, ClearingForgetsEveryWindow) {
    for (WindowId id = 1; id <= 120; ++id)
        desk.addNormal(id, QString("Window %1").arg(id), {0, 0, 200, 200});
    load();
    tick();
    EXPECT_TRUE(tracker.IsKnownWindow(120, 200));
    tracker.ClearKnownWindows();
    EXPECT_FALSE(tracker.IsKnownWindow(1, 200));
    EXPECT_FALSE(tracker.IsKnownWindow(120, 200));

    // The next tick looks at every window afresh.
    const int queries = desk.placementQueries;
    desk.touch();
    tick();
    EXPECT_EQ(desk.placementQueries, queries + 120);
    EXPECT_TRUE(std::all_of(tracker.ScannedWindows().begin(), tracker.ScannedWindows().end(),
                            [](const ScannedWindow& w) { return w.changed; }));
}

TEST_F(DockingTest, KnownAreTheWindowsOfTheLastScanThatFoundAChange) {
    for (WindowId id = 1; id <= 120; ++id)
        desk.addNormal(id, QString("Window %1").arg(id), {0, 0, 200, 200});
    load();
    tick();
    // Windows that are gone stay known while nothing else changes ...
    for (WindowId id = 11; id <= 120; ++id)
        desk.remove(id);
    tick();
    EXPECT_TRUE(tracker.IsKnownWindow(11, 200)); // nothing new: nothing remembered
    // ... and are forgotten with the next change.
    desk.userMove(1, {0, 0, 200, 210});
    tick();
    EXPECT_TRUE(tracker.IsKnownWindow(10, 200));
    EXPECT_FALSE(tracker.IsKnownWindow(11, 200));
    EXPECT_FALSE(tracker.IsKnownWindow(120, 200));
}

TEST_F(DockingTest, AScanThatRecordsNothingKeepsTheList) {
    desk.addNormal(1, "Editor", {20, 100, 420, 600});
    load();
    tick();
    desk.find(1)->visible = false;
    desk.touch();
    tick();
    EXPECT_EQ(recorded(), std::vector<WindowId>{1});
}

// ---- windows at odd places ------------------------------------------------------

struct OddWindowCase {
    const char* name;
    WindowRect rect;
    std::vector<FakeCall> moves; // made of window 1 on the first tick
    int watchedEdge;             // what it is known by afterwards
};

class OddWindowTest : public DockingTest, public ::testing::WithParamInterface<OddWindowCase> {};

// Edges beyond the coordinate limit are worked with as if on it; the window
// is arranged like any other and so is the window after it.
TEST_P(OddWindowTest, IsArrangedAndTheNextWindowToo) {
    const OddWindowCase& c = GetParam();
    desk.addNormal(1, "Odd", c.rect);
    desk.addNormal(2, "Editor", {20, 100, 420, 700});
    load();
    std::vector<FakeCall> moves = c.moves;
    moves.push_back(Place(2, 20, 74, 400, 600));
    EXPECT_EQ(tick(), moves);
    EXPECT_EQ(recorded(), (std::vector<WindowId>{1, 2}));
    EXPECT_TRUE(tracker.IsKnownWindow(1, c.watchedEdge));
    EXPECT_TRUE(tracker.IsKnownWindow(2, 700));
}

INSTANTIATE_TEST_SUITE_P(Cases, OddWindowTest,
                         ::testing::Values(
                             OddWindowCase{
                                 "FarBelowTheScreen_LeftAlone", {20, 39000, 420, 40000}, {}, 40000},
                             OddWindowCase{"ReachingFarAboveTheScreen_FittedIntoTheRoom",
                                           {20, -2147483000, 420, 700},
                                           {Place(1, 20, 0, 400, 674)},
                                           700},
                             OddWindowCase{"AsLargeAsAnIntAllows_FittedIntoTheRoomAsIfOnTheLimit",
                                           {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                                           {Place(1, -Limit, 0, 2 * Limit, 674)},
                                           Limit}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DockingTest, AWindowThatIsGoneIsSkipped) {
    desk.addNormal(1, "Closing", {20, 100, 420, 700});
    desk.addNormal(2, "Editor", {20, 100, 420, 700});
    desk.unreadable.insert(1);
    load();
    EXPECT_EQ(tick(), (std::vector<FakeCall>{Place(2, 20, 74, 400, 600)}));
    EXPECT_TRUE(tracker.IsKnownWindow(1, 700));
}

// A desktop that keeps the banner away from where it docks (a compositor
// that tiles or centres every X11 window): the banner says so, and no window
// is moved for a band it is not in; windows moved before go back on close.
TEST_F(DockingTest, WhereTheBannerCannotDockNoWindowIsMovedForIt) {
    desk.addNormal(7, "Editor", {20, 100, 420, 700});
    load();
    EXPECT_FALSE(tracker.DockRefused());
    EXPECT_EQ(tick(), (std::vector<FakeCall>{Place(7, 20, 74, 400, 600)}));

    desk.dockRefused = true;
    desk.addNormal(8, "Terminal", {500, 200, 900, 760});
    EXPECT_TRUE(tick().empty());
    EXPECT_TRUE(tracker.DockRefused());
    desk.calls.clear();
    tracker.RestoreWindows();
    EXPECT_EQ(desk.moves(), (std::vector<FakeCall>{Place(7, 20, 100, 400, 600)}));
}

TEST_F(DockingTest, ScreenSizeChangeAsksForTheBannerToReopen) {
    load();
    EXPECT_FALSE(tracker.ArrangeDesktop());
    desk.setScreen(1280, 1024);
    desk.setTaskbar(WindowRect{0, 994, 1280, 1024});
    EXPECT_TRUE(tracker.ArrangeDesktop());
    EXPECT_EQ(state.screenMetrics.ScreenWidth, 1280);
    EXPECT_EQ(state.screenMetrics.BannerHeight, 73);
    EXPECT_FALSE(tracker.ArrangeDesktop());
}

// ---- closing the banner --------------------------------------------------------

TEST_F(DockingTest, RestorePutsBackOnlyTheWindowsTheBannerMovedWhereTheyStood) {
    desk.addNormal(1, "Never moved", {20, 0, 420, 600});
    desk.addMaximized(2, "Browser");
    desk.addNormal(3, "Moved", {20, 100, 420, 700});
    desk.addNormal(4, "Tall", {500, 50, 900, 740});
    desk.addNormal(5, "Moved, then by its user", {20, 120, 420, 720});
    load();
    tick();
    tick();
    desk.userMove(5, {30, 10, 430, 610});
    tick();
    const std::vector<FakeCall> expected{{FakeCall::Undock, Banner, {}, 0},
                                         Place(3, 20, 100, 400, 600),
                                         Place(4, 500, 50, 400, 690),
                                         Refit(2)};
    EXPECT_EQ(restore(), expected);

    // Closing and opening again moves nothing further: no creep.
    load();
    tick();
    tick();
    desk.calls.clear();
    tracker.RestoreWindows();
    EXPECT_EQ(desk.rect(1), (WindowRect{20, 0, 420, 600}));
    EXPECT_EQ(desk.rect(3), (WindowRect{20, 100, 420, 700}));
    EXPECT_EQ(desk.rect(5), (WindowRect{30, 10, 430, 610}));
}

// A window manager that moves windows out of a new band itself, before the
// banner's first look (KWin does, one pixel short): they go back to where
// they stood before the banner docked.
TEST_F(DockingTest, WindowsTheWindowManagerMovedOutOfTheBandGoBackWhereTheyStoodBefore) {
    desk.addNormal(1, "Moved one pixel short", {40, 520, 344, 680});
    desk.addNormal(2, "Moved just clear", {500, 560, 800, 720});
    desk.addNormal(3, "Then moved by its user", {100, 600, 300, 700});
    desk.addNormal(4, "Clear all along", {20, 0, 420, 600});
    load();
    desk.userMove(1, {40, 515, 344, 675});
    desk.userMove(2, {500, 514, 800, 674});
    desk.userMove(3, {100, 574, 300, 674});
    EXPECT_EQ(tick(), (std::vector<FakeCall>{Place(1, 40, 514, 304, 160)}));
    tick();
    desk.userMove(3, {100, 300, 300, 400});
    tick();
    const std::vector<FakeCall> expected{{FakeCall::Undock, Banner, {}, 0},
                                         Place(1, 40, 520, 304, 160),
                                         Place(2, 500, 560, 300, 160)};
    EXPECT_EQ(restore(), expected);
}

TEST_F(DockingTest, ATaskbarThatChangesDocksTheBannerAgain) {
    desk.addNormal(1, "Editor", {20, 100, 420, 674});
    load();
    tick();
    desk.calls.clear();
    // A taller panel: the banner moves up with its line, and the window that
    // sat on the old line is looked at again.
    desk.setTaskbar(WindowRect{0, 718, 1024, 768});
    EXPECT_FALSE(tracker.ArrangeDesktop());
    EXPECT_EQ(desk.calls,
              (std::vector<FakeCall>{{FakeCall::Dock, Banner, {0, 654, 1024, 718}, 114}}));
    EXPECT_EQ(tick(), (std::vector<FakeCall>{Place(1, 20, 80, 400, 574)}));
    EXPECT_TRUE(tick().empty());

    // The monitor moves: docked again where it now is.
    desk.originX = 1024;
    desk.touch();
    desk.calls.clear();
    EXPECT_FALSE(tracker.ArrangeDesktop());
    ASSERT_EQ(desk.calls.size(), 1u);
    EXPECT_EQ(desk.calls[0].kind, FakeCall::Dock);
    EXPECT_EQ(tracker.BannerGeometry(), QRect(1024, 654, 1024, 64));
}

} // namespace
} // namespace brivana
