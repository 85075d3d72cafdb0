#pragma once
// Docking without a window manager to ask (no X11 display, e.g. offscreen):
// the screen from Qt, the taskbar from the space Qt says is not available,
// and the banner placed with Qt across the bottom of the screen. Other
// windows are not tracked.
#include "docking/banner_docking.h"

class QWidget;

namespace brivana {

struct AppState;

class ScreenDocking : public BannerDocking {
  public:
    ScreenDocking(AppState& state, QWidget& banner);

    void ReadScreenMetrics() override;
    void PlaceBanner(quintptr bannerWindow) override;
    QRect BannerGeometry() const override;
    bool ArrangeDesktop() override { return false; }
    void ClearKnownWindows() override {}
    void RestoreWindows() override {}

  private:
    AppState& state_;
    QWidget& banner_;
};

} // namespace brivana
