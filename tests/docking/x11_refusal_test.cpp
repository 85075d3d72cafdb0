// Without an X display the backend refuses cleanly, so the program runs on
// without docking (the banner then places itself).
#include "platform/x11/x11_window_system.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace brivana {
namespace {

TEST(X11Refusal, NoDisplayNoWindowSystem) {
    EXPECT_EQ(X11WindowSystem::open(":4095"), nullptr); // nothing listens there
    unsetenv("DISPLAY");
    EXPECT_EQ(X11WindowSystem::open(), nullptr);
    EXPECT_EQ(OpenWindowSystem(QStringLiteral("xcb")), nullptr);
}

TEST(X11Refusal, OnlyTheXcbPlatformDocks) {
    // Qt drawing off screen: whatever DISPLAY says, there is no native window to dock.
    EXPECT_EQ(OpenWindowSystem(QStringLiteral("offscreen")), nullptr);
    EXPECT_EQ(OpenWindowSystem(QStringLiteral("wayland")), nullptr);
}

TEST(X11Refusal, WaylandSessionsRunOnXWaylandWhereThereIsOne) {
    struct Case {
        const char* wayland;
        const char* display;
        const char* user;
        const char* chosen;
    };
    const Case cases[] = {
        {"wayland-0", ":0", "", "xcb"},      // GNOME or Plasma with XWayland
        {"wayland-0", "", "", ""},           // no X server: Qt's choice
        {"", ":0", "", ""},                  // an X11 session
        {"wayland-0", ":0", "wayland", ""},  // the user's choice stands
        {"wayland-0", ":0", "offscreen", ""} // so does a test's
    };
    for (const Case& c : cases)
        EXPECT_EQ(DockingPlatform(c.wayland, c.display, c.user), QByteArray(c.chosen))
            << c.wayland << " | " << c.display << " | " << c.user;
}

} // namespace
} // namespace brivana
