// The bottom band a desktop's panels reserve on the primary monitor, from
// struts, docks and the work area, and the banner's own band told apart.
#include "platform/x11/reserved_edges.h"

#include <gtest/gtest.h>
#include <string>

namespace brivana::x11 {
namespace {

// A partial strut reserving `bottom` pixels from the root's bottom edge
// across the columns [start, end].
EdgePanel BottomStrut(uint32_t bottom, uint32_t start, uint32_t end) {
    EdgePanel p;
    p.strut.assign(PartialStrutSlots, 0);
    p.strut[StrutBottom] = bottom;
    p.strut[StrutBottomStartX] = start;
    p.strut[StrutBottomEndX] = end;
    return p;
}

EdgePanel Dock(WindowRect place) {
    EdgePanel p;
    p.dock = true;
    p.place = place;
    return p;
}

// x, y, width, height
std::vector<uint32_t> Area(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    return {x, y, w, h};
}

TEST(BottomReserve, FromStrutsDocksAndTheWorkArea) {
    const WindowRect single{0, 0, 1024, 768};
    // A 1600 x 1024 screen: the primary 1024 x 768 on the left, a taller
    // monitor on the right; a strut counts from the screen's bottom, 256
    // pixels below the primary's.
    const WindowRect left{0, 0, 1024, 768};
    // The primary on the right of a 576-pixel-wide taller monitor.
    const WindowRect right{576, 0, 1600, 768};
    struct Case {
        std::string what;
        EdgeReading desk;
        int32_t reserve;
    };
    const std::vector<Case> cases = {
        {"nothing reserved", {{}, std::nullopt, 1024, 768, single}, 0},
        {"a panel's partial strut",
         {{BottomStrut(30, 0, 1023)}, std::nullopt, 1024, 768, single},
         30},
        {"a plain strut counts across the whole screen",
         {{EdgePanel{{0, 0, 0, 24}, false, std::nullopt}}, std::nullopt, 1024, 768, single},
         24},
        {"the largest of two",
         {{BottomStrut(30, 0, 1023), BottomStrut(48, 0, 1023)}, std::nullopt, 1024, 768, single},
         48},
        {"a dock without a strut on the bottom edge",
         {{Dock({0, 740, 1024, 768})}, std::nullopt, 1024, 768, single},
         28},
        {"a dock at the top is no bottom panel",
         {{Dock({0, 0, 1024, 28})}, std::nullopt, 1024, 768, single},
         0},
        {"a panel that is no client window shows in the work area",
         {{}, Area(0, 0, 1024, 738), 1024, 768, single},
         30},
        {"half the monitor at most",
         {{BottomStrut(700, 0, 1023)}, std::nullopt, 1024, 768, single},
         384},
        {"a taller monitor beside: the strut counts from the screen's bottom",
         {{BottomStrut(256 + 26, 0, 1023)}, std::nullopt, 1600, 1024, left},
         26},
        {"a panel on the other monitor is not ours to stand on",
         {{BottomStrut(40, 1024, 1599)}, std::nullopt, 1600, 1024, left},
         0},
        {"the primary right of a taller monitor",
         {{BottomStrut(256 + 26, 576, 1599), BottomStrut(30, 0, 575)},
          std::nullopt,
          1600,
          1024,
          right},
         26},
        {"the work area beside a taller monitor",
         {{}, Area(0, 0, 1600, 742), 1600, 1024, left},
         26},
    };
    for (const Case& c : cases) {
        OwnReservations own;
        EXPECT_EQ(BottomReserve(c.desk, own), c.reserve) << c.what;
    }
}

// The banner's own band, read back from the work area, is never taken for a
// panel's: the band the taskbar had before stays, docking after docking.
TEST(BottomReserve, TheBannersOwnBandIsNotAPanels) {
    for (const auto& [rootHeight, monitor] : {std::pair{768, WindowRect{0, 0, 1024, 768}},
                                              std::pair{1024, WindowRect{0, 0, 1024, 768}}}) {
        SCOPED_TRACE(rootHeight);
        OwnReservations own;
        EdgeReading desk{{}, Area(0, 0, 1024, 742), 1024, rootHeight, monitor};
        ASSERT_EQ(BottomReserve(desk, own), 26); // icewm's taskbar, seen in the work area
        // The banner docks above it: its strut reserves 26 + 64 from the
        // monitor's bottom, and the window manager's work area shows that.
        own.made.insert(26 + 64);
        desk.workArea = Area(0, 0, 1024, 768 - 90);
        for (int pass = 0; pass < 5; ++pass)
            EXPECT_EQ(BottomReserve(desk, own), 26) << "pass " << pass;
        // An older band of ours, shown for a moment after docking again.
        own.made.insert(26 + 70);
        desk.workArea = Area(0, 0, 1024, 768 - 90);
        EXPECT_EQ(BottomReserve(desk, own), 26);
        // A taller panel comes: its band is a panel's.
        desk.workArea = Area(0, 0, 1024, 768 - 40);
        EXPECT_EQ(BottomReserve(desk, own), 40);
    }
}

// Some window managers (icewm) count a strut from the bottom of the
// monitor it stands on: where the screen reaches 256 pixels below the
// primary monitor, the banner's strut as written (90 + 256 from the screen's
// bottom) then takes 346 pixels of the primary. That band is the banner's
// too; once seen, its strut is written from the monitor's bottom, and the
// panels' struts are read so.
TEST(BottomReserve, AWindowManagerThatCountsStrutsFromTheMonitorsBottom) {
    const WindowRect primary{0, 0, 1024, 768};
    OwnReservations own;
    EdgeReading desk{{BottomStrut(26, 0, 1599)}, Area(0, 0, 1600, 742), 1600, 1024, primary};
    desk.panels[0].strut.resize(4); // icewm's taskbar: a plain strut of 26
    ASSERT_EQ(BottomReserve(desk, own), 26);
    EXPECT_EQ(BottomStrut(90, 1024, primary, own), 90u + 256);

    own.made.insert(90);
    desk.workArea = Area(0, 0, 1600, 768 - 346);
    EXPECT_EQ(BottomReserve(desk, own), 26);
    EXPECT_TRUE(own.fromMonitorBottom);
    EXPECT_EQ(BottomStrut(90, 1024, primary, own), 90u);
    // The strut written again: the work area leaves out 90.
    desk.workArea = Area(0, 0, 1600, 768 - 90);
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(BottomReserve(desk, own), 26) << "pass " << pass;
    // A window manager that counts from the screen's bottom never learns it.
    OwnReservations conforming;
    conforming.made.insert(90);
    EdgeReading wide{{}, Area(0, 0, 1600, 768 - 90), 1600, 1024, primary};
    EXPECT_EQ(BottomReserve(wide, conforming), 0);
    EXPECT_FALSE(conforming.fromMonitorBottom);
}

// A monitor below the primary is unplugged: the screen shrinks to the
// primary, and until the banner docks again the work area still leaves out
// what its strut, written for the taller screen, reserves on the smaller
// one. That band is the banner's, not a panel's.
TEST(BottomReserve, AStrutWrittenForAnEarlierScreenIsTheBanners) {
    const WindowRect primary{0, 0, 1024, 768};
    OwnReservations own;
    EdgeReading desk{{BottomStrut(26, 0, 1023)}, Area(0, 0, 1024, 742), 1024, 1024, primary};
    desk.panels[0].strut.resize(4);
    ASSERT_EQ(BottomReserve(desk, own), 26);
    own.made.insert(26 + 38);
    own.written.insert(BottomStrut(26 + 38, 1024, primary, own)); // 64 + 256
    desk.rootHeight = 768;
    desk.workArea = Area(0, 0, 1024, 768 - 320);
    EXPECT_EQ(BottomReserve(desk, own), 26);
    desk.workArea = Area(0, 0, 1024, 768 - 64); // docked again
    EXPECT_EQ(BottomReserve(desk, own), 26);
}

} // namespace
} // namespace brivana::x11
