#pragma once
// What the banner asks of the desktop: measuring the screen, docking itself
// and keeping other windows out of its band. The logic lives in
// docking/desktop_tracker.*; the banner window only talks to this interface.
#include <QRect>
#include <QtGlobal>

namespace brivana {

class BannerDocking {
  public:
    virtual ~BannerDocking() = default;
    // Recomputes AppState::screenMetrics.
    virtual void ReadScreenMetrics() = 0;
    // Docks the banner's own window (native id) on the banner line, full
    // width, round(BannerHeight * 1.05) tall; marks it a dock with a strut.
    // Call it after the native window exists and before it is first shown.
    virtual void PlaceBanner(quintptr bannerWindow) = 0;
    // The rectangle PlaceBanner docks the banner to, from the metrics as they
    // stand. The banner window gives itself this geometry through its toolkit
    // too (which otherwise keeps its own idea of where the window is, and is
    // how the banner is placed where there is no desktop to dock on).
    virtual QRect BannerGeometry() const { return {}; }
    // One tick of window tracking. Returns true when the screen size changed
    // and the banner must be closed and shown again.
    virtual bool ArrangeDesktop() = 0;
    virtual void ClearKnownWindows() = 0;
    // Puts the remembered windows back and drops the banner's strut.
    virtual void RestoreWindows() = 0;
};

} // namespace brivana
