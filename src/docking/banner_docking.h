#pragma once
// What the banner asks of the desktop: measuring the screen, docking itself
// and keeping other windows out of its band. The logic lives in
// docking/desktop_tracker.*; the banner window only talks to this interface.
#include <QRect>
#include <QtGlobal>
#include <functional>

namespace brivana {

class BannerDocking {
  public:
    virtual ~BannerDocking() = default;
    // Recomputes AppState::screenMetrics.
    virtual void ReadScreenMetrics() = 0;
    // Docks the banner's own window (native id) on the banner line, full
    // width of the monitor, BannerHeight tall; marks it a dock
    // on every workspace with a reservation of the bottom band. Call it after
    // the native window exists and before it is first shown. Window tracking
    // knows the banner by this id and leaves it alone.
    virtual void PlaceBanner(quintptr bannerWindow) = 0;
    // The rectangle PlaceBanner docks the banner to, from the metrics as they
    // stand, in the window system's own pixels. The banner window gives itself this geometry
    // through its toolkit too (which otherwise keeps its own idea of where the window is, and is
    // how the banner is placed where there is no desktop to dock on).
    virtual QRect BannerGeometry() const = 0;
    // `changed` is called (on the event loop's thread) when the desktop
    // reports a change that ArrangeDesktop has to look at. Where nothing
    // reports changes it is never called.
    virtual void setDesktopChanged(std::function<void()> changed) { (void)changed; }
    // One pass of window tracking. Returns true when the screen size changed
    // and the banner must be closed and shown again; a change of the panels
    // or of the monitor's place only docks the banner again where it belongs.
    virtual bool ArrangeDesktop() = 0;
    virtual void ClearKnownWindows() = 0;
    // True once the desktop has kept the banner away from where it docks,
    // however often asked: it is a window like any other there, and no
    // window is moved for it.
    virtual bool DockRefused() const { return false; }
    // Drops the banner's reservation and puts back the windows it moved, each
    // where it stood before, unless its user has moved it since.
    virtual void RestoreWindows() = 0;
};

} // namespace brivana
