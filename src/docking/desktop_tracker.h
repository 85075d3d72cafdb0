#pragma once
// Screen metrics, banner placement and the window tracking that keeps other
// top-level windows above the banner line, over a WindowSystem.
//
// Each pass (ArrangeDesktop) scans the desktop's windows and compares each
// one's watched edge with the edge it had when the tracker last arranged
// the desktop. When windows are new or their edge has changed, the tracker
// looks at where each of them stands (a normal window that reaches into the
// banner's band is moved out of it, a maximised one fitted to the work
// area), and the scan becomes what it knows.
//
// Figures the window system reports beyond what any desktop has (a
// misbehaving client's or server's) are clamped to CoordinateLimit before
// the tracker works with them, so its plain int arithmetic cannot overflow.
#include "app/app_state.h"
#include "docking/banner_docking.h"
#include "platform/window_system.h"

#include <QPoint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace brivana {

// A window a scan found that the tracker keeps out of the banner's band.
struct ScannedWindow {
    WindowId id = 0;
    // The edge the tracker watches: the bottom of a normal window, the top
    // of a maximised one. A window is looked at again when it changes.
    int watchedEdge = 0;
    bool changed = false; // not known with this edge at the last comparison
};

class DesktopTracker : public BannerDocking {
  public:
    // The largest screen size, and the largest distance from the monitor's
    // corner, the tracker takes as reported; larger ones are clamped to it.
    // Far beyond any real desktop (X11 itself describes positions and sizes
    // in 16 bits), and small enough that sums and differences of a few such
    // figures stay well inside an int.
    static constexpr int CoordinateLimit = 1'000'000;

    DesktopTracker(WindowSystem& windows, AppState& state);

    // BannerDocking
    void ReadScreenMetrics() override;
    // Docks the given window; 0 docks nothing.
    void PlaceBanner(quintptr bannerWindow) override;
    QRect BannerGeometry() const override;
    void setDesktopChanged(std::function<void()> changed) override;
    bool ArrangeDesktop() override;
    void ClearKnownWindows() override;
    void RestoreWindows() override;
    bool DockRefused() const override;

    // The windows of the last scan that found any, top of the stacking order
    // first.
    const std::vector<ScannedWindow>& ScannedWindows() const { return scannedWindows_; }
    // Whether the window had this watched edge when the tracker last
    // arranged the desktop.
    bool IsKnownWindow(WindowId window, int watchedEdge) const;

    // The banner's divisor for a screen height.
    static int BannerDivisorFor(int screenHeight);
    // The banner window's height for a banner height: the band it reserves,
    // so that it never covers the top of the taskbar below it.
    static int BannerWindowHeight(int bannerHeight);
    // The docked banner window on a screen whose top-left corner is at
    // (originX, originY): full width, ending where the taskbar starts.
    static QRect DockedRect(const ScreenMetrics& metrics, int originX, int originY);

  private:
    // A window the banner moved: where it stood before, and where the window
    // manager put it (read at the next look at it after the move).
    struct MovedWindow {
        WindowRect before;
        std::optional<WindowRect> landedAt;
    };

    const DesktopSnapshot& snapshot(bool refresh);
    void readScreenMetrics(bool refresh);
    void dockBanner();

    // The steps of ArrangeDesktop, in order.
    void scanWindows();
    bool markChangedWindows(); // true when any window changed
    void makeRoomForBanner(WindowId window);
    void rememberWindows();

    WindowSystem& windows_;
    AppState& state_;
    std::optional<DesktopSnapshot> snapshot_;

    std::vector<ScannedWindow> scannedWindows_;
    // Each window's watched edge when the tracker last arranged the
    // desktop: the windows of that scan, however many.
    std::unordered_map<WindowId, int> knownWindows_;

    std::map<WindowId, MovedWindow> movedWindows_;
    // Normal windows where they stood just before the banner docked: a
    // window manager may move a window out of the new band itself (KWin
    // does) before the tracker first looks at it. Used up by that first look.
    std::unordered_map<WindowId, WindowRect> beforeDock_;
    // Maximised windows fitted above the banner, by the tracker or by the
    // window manager.
    std::set<WindowId> refittedWindows_;

    WindowId bannerWindow_ = 0; // 0 while the banner is not docked
    QPoint monitorOrigin_;      // the monitor's corner, from the last metrics
    // What the banner was last docked with.
    int dockedTaskbarHeight_ = 0;
    QPoint dockedOrigin_;
};

} // namespace brivana
