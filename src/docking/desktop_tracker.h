#pragma once
// Screen metrics, banner placement and the window tracking that keeps other
// top-level windows above the banner line, over a WindowSystem.
//
// Figures the window system reports beyond what any desktop has (a
// misbehaving client's or server's) are clamped to CoordinateLimit before
// the tracker works with them, so its plain int arithmetic cannot overflow.
#include "app/app_state.h"
#include "docking/banner_docking.h"
#include "platform/window_system.h"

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

    // The steps of ArrangeDesktop.
    void ScanTopWindows();
    bool MarkChangedWindows();
    bool IsKnownWindow(WindowId window, int watchedEdge) const;
    void MakeRoomForBanner(WindowId window);
    void RememberWindows();

    // The windows the last scan found, top of the stacking order first.
    const std::vector<ScannedWindow>& ScannedWindows() const { return scannedWindows_; }

    // The banner's divisor for a screen height.
    static int BannerDivisorFor(int screenHeight);
    // The banner window's height for a banner height: the band it reserves,
    // so that it never covers the top of the taskbar below it.
    static int BannerWindowHeight(int bannerHeight);
    // The docked banner window on a screen whose top-left corner is at
    // (originX, originY): full width, ending where the taskbar starts.
    static QRect DockedRect(const ScreenMetrics& m, int originX, int originY);

  private:
    // A window the banner moved: where it stood, and where it landed.
    struct Moved {
        WindowRect before;
        WindowRect after;
        bool landed = false; // `after` is what the window manager made of the move
    };

    const DesktopSnapshot& snapshot(bool refresh);
    void readScreenMetrics(bool refresh);
    void dockBanner();

    WindowSystem& windows_;
    AppState& state_;
    std::optional<DesktopSnapshot> snapshot_;

    std::vector<ScannedWindow> scannedWindows_;
    // Each window's watched edge when the tracker last arranged the
    // desktop: the windows of that scan, however many.
    std::unordered_map<WindowId, int> knownWindows_;

    std::map<WindowId, Moved> moved_;
    std::set<WindowId> refitted_; // maximised windows fitted above the banner

    WindowId banner_ = 0;
    int originX_ = 0, originY_ = 0; // the monitor's corner, from the last metrics
    // What the banner was last docked with.
    int dockedTaskbar_ = 0;
    int dockedOriginX_ = 0, dockedOriginY_ = 0;
};

} // namespace brivana
