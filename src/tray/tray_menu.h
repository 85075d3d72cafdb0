#pragma once
// Where the tray menu opens: its top left corner at (screen width - 5,
// screen height - taskbar height), flipped to the left and upwards where it
// would leave the screen, so that it hangs just above the taskbar near the
// bottom right corner. The point counts from the corner of the monitor the
// banner docks on (`origin`), which need not be the screen's. The metrics
// count device pixels; the menu, the origin and the result count Qt's
// logical pixels, so the metrics are divided by the pixel ratio first.
#include "app/app_state.h"

#include <QPoint>
#include <QSize>

namespace brivana {

inline QPoint TrayMenuPosition(const ScreenMetrics& m, QSize menu, QPoint origin = {}) {
    const double ratio = m.PixelRatio > 0 ? m.PixelRatio : 1.0;
    const auto logical = [ratio](int devicePixels) { return int(devicePixels / ratio); };
    const int width = logical(m.ScreenWidth), height = logical(m.ScreenHeight);
    const int x = width - 5;
    const int y = height - logical(m.TaskbarHeight);
    QPoint at(x, y);
    if (x + menu.width() > width)
        at.setX(x - menu.width());
    if (y + menu.height() > height)
        at.setY(y - menu.height());
    return at + origin;
}

} // namespace brivana
