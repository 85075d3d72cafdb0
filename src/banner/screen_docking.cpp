#include "banner/screen_docking.h"

#include "app/app_state.h"
#include "banner/banner_layout.h"
#include "docking/desktop_tracker.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace brivana {

ScreenDocking::ScreenDocking(AppState& state, QWidget& banner) : state_(state), banner_(banner) {}

void ScreenDocking::ReadScreenMetrics() {
    ScreenMetrics& m = state_.screenMetrics;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The metrics are device pixels, as the desktop reports them.
    const double ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    const auto device = [ratio](int logical) {
        return int16_t(std::clamp(int(std::lround(logical * ratio)), 0, 32767));
    };
    const QRect all = screen->geometry();
    const QRect free = screen->availableGeometry();
    m.PixelRatio = ratio;
    m.ScreenHeight = device(all.height());
    m.ScreenWidth = device(all.width());
    m.TaskbarHeight = device(std::max(0, all.bottom() - free.bottom()));
    m.BannerDivisor = DesktopTracker::BannerDivisorFor(m.LogicalScreenHeight());
    m.BannerHeight = int16_t(RoundHalfEven(double(m.ScreenHeight) / m.BannerDivisor));
}

void ScreenDocking::PlaceBanner(quintptr) {
    const QRect docked = BannerGeometry();
    const double ratio =
        state_.screenMetrics.PixelRatio > 0 ? state_.screenMetrics.PixelRatio : 1.0;
    banner_.setGeometry(QRect(QPoint(int(docked.x() / ratio), int(docked.y() / ratio)),
                              QSize(int(docked.width() / ratio), int(docked.height() / ratio))));
}

QRect ScreenDocking::BannerGeometry() const {
    const ScreenMetrics& m = state_.screenMetrics;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() * m.PixelRatio : QPoint();
    return QRect(origin.x(), origin.y() + m.ScreenHeight - m.BannerHeight - m.TaskbarHeight,
                 m.ScreenWidth, DesktopTracker::BannerWindowHeight(m.BannerHeight));
}

} // namespace brivana
