#pragma once
// What the banner asks of the desktop: measuring the screen, docking itself
// and keeping other windows out of its band. The logic lives in
// docking/desktop_tracker.*; the banner window only talks to this interface.
#include <QtGlobal>

namespace brivana {

class BannerDocking {
  public:
    virtual ~BannerDocking() = default;
    // Recomputes AppState::screenMetrics.
    virtual void ReadScreenMetrics() = 0;
    // Docks the banner's own window (native id) on the banner line, full
    // width, round(BannerHeight * 1.05) tall; marks it a dock with a strut.
    virtual void PlaceBanner(quintptr bannerWindow) = 0;
    // One tick of window tracking. Returns true when the screen size changed
    // and the banner must be closed and shown again.
    virtual bool ArrangeDesktop() = 0;
    virtual void ClearKnownWindows() = 0;
    // Puts the remembered windows back and drops the banner's strut.
    virtual void RestoreWindows() = 0;
};

} // namespace brivana
