/*
 * Works out how many pixels the desktop's panels reserve along the monitor's bottom, from panel
 * struts, docks touching the bottom edge and the work area. BottomStrut turns a reservation back
 * into a strut value. OwnReservations carries state between readings: whether the window manager
 * counts struts from the monitor's bottom, and the work area seen before the banner's own
 * reservation. BottomStrut relies on what BottomReserve learned.
 */
#include "platform/x11/reserved_edges.h"

#include <algorithm>

namespace brivana::x11 {

int32_t BottomReserve(const EdgeReading& desk, OwnReservations& own) {
    const WindowRect& m = desk.monitor;
    // A strut counts from the root window's bottom; the monitor's bottom may
    // lie above it. Some window managers count from the monitor's bottom.
    const int64_t belowRoot = int64_t{desk.rootHeight} - m.bottom;
    const int64_t belowMonitor = own.fromMonitorBottom ? 0 : belowRoot;
    int64_t best = 0;
    for (const EdgePanel& p : desk.panels) {
        if (p.strut.size() > StrutBottom && p.strut[StrutBottom] > 0) {
            int64_t start = 0, end = int64_t{desk.rootWidth} - 1;
            if (p.strut.size() >= PartialStrutSlots) {
                start = p.strut[StrutBottomStartX];
                end = p.strut[StrutBottomEndX];
            }
            // A strut counts from the root's bottom: with root height 1440, monitor bottom 1080
            // and a strut of 400, belowRoot is 360, so the panel reserves 40 on the monitor.
            if (start < m.right && end >= m.left)
                best = std::max(best, int64_t{p.strut[StrutBottom]} - belowMonitor);
        } else if (p.dock && p.place) {
            const WindowRect& r = *p.place;
            // A dock without a strut counts only when it touches the monitor's bottom and starts
            // in its lower half.
            if (r.left < m.right && r.right > m.left && r.bottom == m.bottom &&
                r.top > m.top + m.height() / 2)
                best = std::max<int64_t>(best, int64_t{m.bottom} - r.top);
        }
    }
    int32_t fromArea = 0;
    if (desk.workArea && desk.workArea->size() >= 4) {
        const std::vector<uint32_t>& a = *desk.workArea;
        const int64_t left = a[0], right = left + a[2], bottom = int64_t{a[1]} + a[3];
        if (left < m.right && right > m.left && bottom > m.top && bottom < m.bottom)
            fromArea = static_cast<int32_t>(m.bottom - bottom);
    }
    // The banner's own reservation is no panel's: as made, or as its strut
    // read from the monitor's bottom by a window manager that counts so.
    const bool readFromMonitor = !own.fromMonitorBottom && belowRoot > 0 &&
                                 own.made.contains(static_cast<int32_t>(fromArea - belowRoot));
    if (readFromMonitor)
        own.fromMonitorBottom = true;
    const bool writtenEarlier =
        fromArea > 0 && own.written.contains(static_cast<uint32_t>(
                            std::min<int64_t>(fromArea + belowMonitor, UINT32_MAX)));
    if (readFromMonitor || writtenEarlier || own.made.contains(fromArea))
        fromArea = own.workAreaBefore;
    else
        own.workAreaBefore = fromArea;
    best = std::max<int64_t>(best, fromArea);
    // The result is capped at half the monitor's height.
    return static_cast<int32_t>(std::clamp<int64_t>(best, 0, m.height() / 2));
}

uint32_t BottomStrut(int32_t reserve, int32_t rootHeight, const WindowRect& monitor,
                     const OwnReservations& own) {
    const int64_t below = own.fromMonitorBottom ? 0 : int64_t{rootHeight} - monitor.bottom;
    return static_cast<uint32_t>(std::clamp<int64_t>(int64_t{reserve} + below, 0, UINT32_MAX));
}

} // namespace brivana::x11
