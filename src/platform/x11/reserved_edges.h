#pragma once
// How much of a monitor's bottom edge the desktop's panels reserve, worked
// out from what the window manager and the panels publish: partial struts,
// docks without one, and the work area. Pure arithmetic, no X connection.
#include "platform/window_system.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace brivana::x11 {

// The twelve values of a partial strut (_NET_WM_STRUT_PARTIAL), in order; a
// plain strut (_NET_WM_STRUT) has the first four. Each width counts from the
// edge of the root window, not of a monitor.
enum StrutSlot : std::size_t {
    StrutLeft,
    StrutRight,
    StrutTop,
    StrutBottom,
    StrutLeftStartY,
    StrutLeftEndY,
    StrutRightStartY,
    StrutRightEndY,
    StrutTopStartX,
    StrutTopEndX,
    StrutBottomStartX,
    StrutBottomEndX,
    PartialStrutSlots,
};

// A window that reserves part of an edge, or a dock (never the banner).
struct EdgePanel {
    std::vector<uint32_t> strut;     // a partial strut, a plain one, or none
    bool dock = false;               // its type is a dock
    std::optional<WindowRect> place; // where a dock without a strut stands (root coordinates)
};

// The desktop as the reservation is read from it.
struct EdgeReading {
    std::vector<EdgePanel> panels;
    // The current workspace's work area (x, y, width, height), when the
    // window manager publishes one.
    std::optional<std::vector<uint32_t>> workArea;
    int32_t rootWidth = 0, rootHeight = 0;
    WindowRect monitor; // the primary monitor, root coordinates
};

// The banner's own reservations (from the monitor's bottom edge), and the
// work area's reservation last seen without one of them in it. The work
// area may show any reservation the banner has made, also an older one for
// a moment after it docked again.
struct OwnReservations {
    std::set<int32_t> made;
    // The bottom struts the banner has written, as written. One written for
    // another screen (a monitor since unplugged) may still be in the work
    // area until the banner docks again.
    std::set<uint32_t> written;
    int32_t workAreaBefore = 0;
    // The window manager counts struts from the bottom of the monitor they
    // stand on, not from the root window's (as some do where the monitors
    // differ in height): seen when the work area leaves out the banner's
    // strut as it was written, with the root's extra height in it.
    bool fromMonitorBottom = false;
};

// The bottom strut that reserves `reserve` pixels above the monitor's
// bottom edge: counted from the root window's bottom, unless the window
// manager counts from the monitor's.
uint32_t BottomStrut(int32_t reserve, int32_t rootHeight, const WindowRect& monitor,
                     const OwnReservations& own);

// The band along the monitor's bottom edge that other panels reserve: the
// largest of their struts that cross the monitor's width, the docks that
// stand on its bottom edge, and what the work area leaves out above that
// edge (panels that are no client window show only there). A work area
// whose band is one the banner made counts as the last one seen without it,
// also when the window manager read the banner's strut from the monitor's
// bottom (then `own` learns that it does), and when it is what a strut the
// banner wrote for an earlier screen reserves on this one. At most half the monitor's height.
int32_t BottomReserve(const EdgeReading& desk, OwnReservations& own);

} // namespace brivana::x11
