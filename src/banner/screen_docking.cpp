#include "banner/screen_docking.h"

#include "app/app_state.h"
#include "banner/banner_layout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace brivana {

int16_t BannerDivisorFor(int16_t h) {
    if (h < 700)
        return 9;
    if (h < 800)
        return 12;
    if (h < 1000)
        return 13;
    if (h < 1100)
        return 14;
    if (h < 1200)
        return 15;
    if (h < 1300)
        return 17;
    return 18;
}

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
    m.BannerDivisor = BannerDivisorFor(m.ScreenHeight);
    m.BannerHeight = int16_t(RoundHalfEven(double(m.ScreenHeight) / m.BannerDivisor));
}

void ScreenDocking::PlaceBanner(quintptr) {
    const ScreenMetrics& m = state_.screenMetrics;
    banner_.setGeometry(0, m.ScreenHeight - m.BannerHeight - m.TaskbarHeight, m.ScreenWidth,
                        int(RoundHalfEven(m.BannerHeight * (1 + 5.0 / 100))));
}

} // namespace brivana
