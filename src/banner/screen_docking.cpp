/*
 * Reads the primary screen's size, pixel ratio and taskbar height from Qt into the shared screen
 * metrics, and places the banner widget at the docked rectangle those metrics give. PlaceBanner
 * and BannerGeometry both work from the stored metrics, so ReadScreenMetrics must run first.
 */
#include "banner/screen_docking.h"

#include "app/app_state.h"
#include "banner/banner_layout.h"
#include "docking/desktop_tracker.h"

#include "platform/qt/primary_screen.h"

#include <QWidget>

namespace brivana {

ScreenDocking::ScreenDocking(AppState& state, QWidget& banner) : state_(state), banner_(banner) {}

void ScreenDocking::ReadScreenMetrics() {
    ScreenMetrics& m = state_.screenMetrics;
    const std::optional<PrimaryScreen> screen = ReadPrimaryScreen();
    // With no screen, the previous metrics stay as they were.
    if (!screen)
        return;
    // The metrics are device pixels, as the desktop reports them.
    m.PixelRatio = screen->pixelRatio;
    m.ScreenHeight = screen->height;
    m.ScreenWidth = screen->width;
    m.TaskbarHeight = screen->taskbarHeight;
    m.BannerDivisor = DesktopTracker::BannerDivisorFor(m.LogicalScreenHeight());
    // Rounded half to even, so a screen height of 1080 with a divisor of 20 gives 54.
    m.BannerHeight = int(RoundHalfEven(double(m.ScreenHeight) / m.BannerDivisor));
}

// The window handle is not used; Qt places the widget.
void ScreenDocking::PlaceBanner(quintptr) {
    const QRect docked = BannerGeometry();
    // The docked rectangle is in device pixels, but setGeometry takes device-independent ones, so
    // each value is divided by the ratio and truncated (2560 at ratio 2 gives 1280). A ratio of
    // zero or less counts as 1.
    const double ratio =
        state_.screenMetrics.PixelRatio > 0 ? state_.screenMetrics.PixelRatio : 1.0;
    banner_.setGeometry(QRect(QPoint(int(docked.x() / ratio), int(docked.y() / ratio)),
                              QSize(int(docked.width() / ratio), int(docked.height() / ratio))));
}

QRect ScreenDocking::BannerGeometry() const {
    const std::optional<PrimaryScreen> screen = ReadPrimaryScreen();
    const QPoint origin = screen ? screen->origin : QPoint();
    return DesktopTracker::DockedRect(state_.screenMetrics, origin.x(), origin.y());
}

} // namespace brivana
