#include "docking/desktop_tracker.h"

#include "platform/round_half_even.h"

#include <algorithm>

namespace brivana {

namespace {

int Clamped(int coordinate) {
    return std::clamp(coordinate, -DesktopTracker::CoordinateLimit,
                      DesktopTracker::CoordinateLimit);
}

WindowRect Clamped(const WindowRect& r) {
    return {Clamped(r.left), Clamped(r.top), Clamped(r.right), Clamped(r.bottom)};
}

// A title of nothing but spaces counts as none.
bool IsBlank(const QString& title) {
    return std::all_of(title.begin(), title.end(),
                       [](QChar c) { return c == QLatin1Char(' '); });
}

// The banner line: the banner's top edge, where the room for other windows ends.
int BannerLine(const ScreenMetrics& m) {
    return m.ScreenHeight - m.BannerHeight - m.TaskbarHeight;
}

} // namespace

DesktopTracker::DesktopTracker(WindowSystem& windows, AppState& state)
    : windows_(windows), state_(state) {}

int DesktopTracker::BannerDivisorFor(int screenHeight) {
    // The taller the screen, the smaller the banner's share of it.
    static constexpr struct {
        int below, divisor;
    } kDivisors[] = {{700, 9}, {800, 12}, {1000, 13}, {1100, 14}, {1200, 15}, {1300, 17}};
    for (const auto& step : kDivisors) {
        if (screenHeight < step.below)
            return step.divisor;
    }
    return 18;
}

int DesktopTracker::BannerWindowHeight(int bannerHeight) {
    return bannerHeight; // the band it reserves above the taskbar, no more
}

const DesktopSnapshot& DesktopTracker::snapshot(bool refresh) {
    if (!snapshot_ || (refresh && windows_.changedSinceLastScan())) {
        snapshot_ = windows_.scan();
    }
    return *snapshot_;
}

// ---- Screen metrics and banner placement ----------------------------------

void DesktopTracker::ReadScreenMetrics() {
    readScreenMetrics(true);
}

void DesktopTracker::readScreenMetrics(bool refresh) {
    const DesktopSnapshot& desk = snapshot(refresh);
    ScreenMetrics& m = state_.screenMetrics;
    m.ScreenHeight = std::clamp(desk.screenHeight, 0, CoordinateLimit);
    m.ScreenWidth = std::clamp(desk.screenWidth, 0, CoordinateLimit);
    originX_ = Clamped(desk.originX);
    originY_ = Clamped(desk.originY);

    m.BannerDivisor = BannerDivisorFor(m.LogicalScreenHeight());
    m.BannerHeight =
        static_cast<int>(RoundHalfEven(static_cast<double>(m.ScreenHeight) / m.BannerDivisor));
    // Without a taskbar nothing is reserved below the banner. A taskbar
    // taller than the room the banner leaves puts the banner at the top of
    // the screen, never above it.
    m.TaskbarHeight =
        desk.taskbar
            ? std::clamp(Clamped(*desk.taskbar).height(), 0, m.ScreenHeight - m.BannerHeight)
            : 0;
}

void DesktopTracker::PlaceBanner(quintptr bannerWindow) {
    WindowId banner = static_cast<WindowId>(bannerWindow);
    if (banner == 0)
        return; // no window yet: nothing to dock
    banner_ = banner;
    dockBanner();
}

void DesktopTracker::dockBanner() {
    const ScreenMetrics& m = state_.screenMetrics;
    const int line = BannerLine(m);
    const WindowRect place{0, line, m.ScreenWidth, line + BannerWindowHeight(m.BannerHeight)};
    windows_.dockBanner(banner_, m.TaskbarHeight + m.BannerHeight, place);
    dockedTaskbar_ = m.TaskbarHeight;
    dockedOriginX_ = originX_;
    dockedOriginY_ = originY_;
}

QRect DesktopTracker::DockedRect(const ScreenMetrics& m, int originX, int originY) {
    return QRect(originX, originY + BannerLine(m), m.ScreenWidth,
                 BannerWindowHeight(m.BannerHeight));
}

QRect DesktopTracker::BannerGeometry() const {
    return DockedRect(state_.screenMetrics, originX_, originY_);
}

// ---- Window tracking -------------------------------------------------------

void DesktopTracker::setDesktopChanged(std::function<void()> changed) {
    windows_.setChangeListener(std::move(changed));
}

bool DesktopTracker::ArrangeDesktop() {
    ScanTopWindows();
    if (MarkChangedWindows()) {
        for (const ScannedWindow& w : scannedWindows_) {
            if (w.changed)
                MakeRoomForBanner(w.id);
        }
        RememberWindows();
    }
    const ScreenMetrics& m = state_.screenMetrics;
    const int height = m.ScreenHeight;
    const int width = m.ScreenWidth;
    readScreenMetrics(false); // the desktop as this tick's scan saw it
    if (m.ScreenHeight != height || m.ScreenWidth != width)
        return true;
    // A panel that came, went or changed, or the monitor moved: dock again
    // on the new line and look at every window afresh.
    if (banner_ != 0 && (m.TaskbarHeight != dockedTaskbar_ || originX_ != dockedOriginX_ ||
                         originY_ != dockedOriginY_)) {
        dockBanner();
        knownWindows_.clear();
    }
    return false;
}

void DesktopTracker::ScanTopWindows() {
    const DesktopSnapshot& desk = snapshot(true);
    const int taskbar = state_.screenMetrics.TaskbarHeight;
    scannedWindows_.clear();
    for (const TopWindow& w : desk.windows) {
        const WindowPlacement& placement = w.placement;
        // The banner itself (known by its window), panels and the desktop,
        // windows off the screen and windows without a title are left alone.
        const bool candidate = w.id != banner_ && !w.panel && w.visible &&
                               placement.state != WindowState::Minimized && !IsBlank(w.title);
        if (candidate) {
            std::optional<int> key;
            if (placement.state == WindowState::Normal) {
                const WindowRect r = Clamped(placement.normal);
                if (r.height() > taskbar)
                    key = r.bottom;
            } else if (placement.state == WindowState::Maximized) {
                key = Clamped(placement.maxY);
            }
            if (key)
                scannedWindows_.push_back({w.id, *key, true});
        }
    }
}

bool DesktopTracker::MarkChangedWindows() {
    bool anyChanged = false;
    for (ScannedWindow& w : scannedWindows_) {
        w.changed = !IsKnownWindow(w.id, w.watchedEdge);
        anyChanged = anyChanged || w.changed;
    }
    return anyChanged;
}

bool DesktopTracker::IsKnownWindow(WindowId window, int watchedEdge) const {
    const auto known = knownWindows_.find(window);
    return known != knownWindows_.end() && known->second == watchedEdge;
}

void DesktopTracker::MakeRoomForBanner(WindowId window) {
    WindowPlacement placement;
    if (!windows_.placement(window, placement))
        return; // the window is gone: nothing to move
    const ScreenMetrics& m = state_.screenMetrics;
    const int S = m.ScreenHeight;
    const int T = m.TaskbarHeight;
    const int B = m.BannerHeight;
    const int L = BannerLine(m);
    // Where it stands as the window system says, and the same within the
    // coordinate limit for working out where it goes.
    const WindowRect stands = placement.normal;
    const WindowRect r = Clamped(stands);

    if (placement.state == WindowState::Normal) {
        // Where a window the banner moved has landed; once it stands anywhere
        // else, its user has placed it and it is no longer ours to put back.
        if (auto it = moved_.find(window); it != moved_.end()) {
            if (!it->second.landed) {
                it->second.after = stands;
                it->second.landed = true;
            } else if (it->second.after != stands) {
                moved_.erase(it);
            }
        }
        if (!(r.bottom != r.top && r.top < S - T && r.left != r.right))
            return;
        if (r.bottom < L)
            return; // already clear of the banner; a bottom on the line is in the way
        const int h = r.height();
        // Taller than the room above the line: to the top, as tall as the room.
        const WindowRect toTop{r.left, 0, r.right, L};
        WindowRect target;
        if (r.top < S - B - 2 * T) {
            // Starts well above the banner: its bottom onto the line.
            target = h > L ? toTop : WindowRect{r.left, L - h, r.right, L};
        } else {
            // Starts low: up by the banner's and the taskbar's height together.
            const int top = r.top - B - T;
            target = h < L ? WindowRect{r.left, top, r.right, top + h} : toTop;
        }
        if (target == stands)
            return; // already there
        windows_.moveResize(window, target);
        Moved& moved = moved_.try_emplace(window, Moved{stands, target, false}).first->second;
        moved.landed = false;
    } else if (placement.state == WindowState::Maximized) {
        windows_.refitMaximized(window);
        refitted_.insert(window);
    }
}

void DesktopTracker::RememberWindows() {
    knownWindows_.clear();
    for (const ScannedWindow& w : scannedWindows_)
        knownWindows_[w.id] = w.watchedEdge;
}

void DesktopTracker::ClearKnownWindows() {
    knownWindows_.clear();
}

void DesktopTracker::RestoreWindows() {
    if (banner_ != 0) {
        windows_.undockBanner(banner_);
        banner_ = 0;
    }
    // Only the windows the banner moved, each to where it stood before, and
    // only while it still stands where the banner put it.
    for (const auto& [window, moved] : moved_) {
        WindowPlacement now;
        if (!windows_.placement(window, now) || now.state != WindowState::Normal)
            continue;
        if (moved.landed && now.normal != moved.after)
            continue;
        windows_.moveResize(window, moved.before);
    }
    // Maximised windows fitted above the banner fill the work area again.
    for (WindowId window : refitted_) {
        WindowPlacement now;
        if (windows_.placement(window, now) && now.state == WindowState::Maximized)
            windows_.refitMaximized(window);
    }
    moved_.clear();
    refitted_.clear();
}

} // namespace brivana
