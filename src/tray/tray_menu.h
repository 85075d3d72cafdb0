#pragma once
// Where the tray menu opens: its top left corner at (screen width - 5,
// screen height - taskbar height), flipped to the left and upwards where it
// would leave the screen, so that it hangs just above the taskbar near the
// bottom right corner. The point counts from the corner of the monitor the
// banner docks on (`origin`), which need not be the screen's.
#include "app/app_state.h"

#include <QPoint>
#include <QSize>

namespace brivana {

inline QPoint TrayMenuPosition(const ScreenMetrics& m, QSize menu, QPoint origin = {}) {
    const int x = m.ScreenWidth - 5;
    const int y = m.ScreenHeight - m.TaskbarHeight;
    QPoint at(x, y);
    if (x + menu.width() > m.ScreenWidth)
        at.setX(x - menu.width());
    if (y + menu.height() > m.ScreenHeight)
        at.setY(y - menu.height());
    return at + origin;
}

} // namespace brivana
