#include "banner/screen_docking.h"

#include "app/app_state.h"
#include "banner/banner_layout.h"
#include "docking/desktop_tracker.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace brivana {

ScreenDocking::ScreenDocking(AppState& state, QWidget& banner) : state_(state), banner_(banner) {}

void ScreenDocking::ReadScreenMetrics() {
    ScreenMetrics& m = state_.screenMetrics;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect all = screen->geometry();
    const QRect free = screen->availableGeometry();
    m.ScreenHeight = int16_t(std::clamp(all.height(), 0, 32767));
    m.ScreenWidth = int16_t(std::clamp(all.width(), 0, 32767));
    m.TaskbarHeight = int16_t(std::clamp(all.bottom() - free.bottom(), 0, 32767));
    m.BannerDivisor = DesktopTracker::BannerDivisorFor(m.ScreenHeight);
    m.BannerHeight = int16_t(RoundHalfEven(double(m.ScreenHeight) / m.BannerDivisor));
}

void ScreenDocking::PlaceBanner(quintptr) {
    banner_.setGeometry(BannerGeometry());
}

QRect ScreenDocking::BannerGeometry() const {
    const ScreenMetrics& m = state_.screenMetrics;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    return QRect(origin.x(), origin.y() + m.ScreenHeight - m.BannerHeight - m.TaskbarHeight,
                 m.ScreenWidth, DesktopTracker::BannerWindowHeight(m.BannerHeight));
}

} // namespace brivana
