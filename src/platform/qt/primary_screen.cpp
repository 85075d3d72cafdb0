/*
 * Reads Qt's primary screen and converts its geometry to device pixels; the strip that the
 * available geometry leaves free along the bottom is taken as the taskbar height.
 */
#include "platform/qt/primary_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace brivana {

std::optional<PrimaryScreen> ReadPrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    // A ratio of zero or below counts as 1, so sizes then stay in Qt's logical pixels.
    const double ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    const auto device = [ratio](int logical) {
        return std::clamp(int(std::lround(logical * ratio)), 0, 32767);
    };
    const QRect all = screen->geometry();
    const QRect free = screen->availableGeometry();
    PrimaryScreen s;
    s.origin = all.topLeft() * ratio;
    s.width = device(all.width());
    s.height = device(all.height());
    // Only a gap at the bottom counts; a reservation on another edge gives 0. For example, bottoms
    // of 1079 and 1039 at ratio 1.5 give 60.
    s.taskbarHeight = device(std::max(0, all.bottom() - free.bottom()));
    s.pixelRatio = ratio;
    return s;
}

} // namespace brivana
