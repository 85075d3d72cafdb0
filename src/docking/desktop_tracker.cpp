#include "docking/desktop_tracker.h"

#include "platform/round_half_even.h"

#include <algorithm>

namespace brivana {

namespace {

// A coordinate, or each edge of a rectangle, brought within CoordinateLimit
// of the monitor's corner.
int Clamped(int coordinate) {
    return std::clamp(coordinate, -DesktopTracker::CoordinateLimit,
                      DesktopTracker::CoordinateLimit);
}

WindowRect Clamped(const WindowRect& rect) {
    return {Clamped(rect.left), Clamped(rect.top), Clamped(rect.right), Clamped(rect.bottom)};
}

// A title of nothing but spaces counts as none.
bool IsBlank(const QString& title) {
    return std::all_of(title.begin(), title.end(), [](QChar c) { return c == QLatin1Char(' '); });
}

// The banner line: the banner's top edge, where the room for other windows ends.
int BannerLine(const ScreenMetrics& metrics) {
    return metrics.ScreenHeight - metrics.BannerHeight - metrics.TaskbarHeight;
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

// The desktop as last scanned; scanned again first when `refresh` is set and
// the window system reports a change since.
const DesktopSnapshot& DesktopTracker::snapshot(bool refresh) {
    if (!snapshot_ || (refresh && windows_.changedSinceLastScan()))
        snapshot_ = windows_.scan();
    return *snapshot_;
}

// ---- Screen metrics and banner placement ----------------------------------

void DesktopTracker::ReadScreenMetrics() {
    readScreenMetrics(true);
}

void DesktopTracker::readScreenMetrics(bool refresh) {
    const DesktopSnapshot& desktop = snapshot(refresh);
    ScreenMetrics& metrics = state_.screenMetrics;
    metrics.ScreenHeight = std::clamp(desktop.screenHeight, 0, CoordinateLimit);
    metrics.ScreenWidth = std::clamp(desktop.screenWidth, 0, CoordinateLimit);
    monitorOrigin_ = QPoint(Clamped(desktop.originX), Clamped(desktop.originY));

    metrics.BannerDivisor = BannerDivisorFor(metrics.LogicalScreenHeight());
    metrics.BannerHeight = static_cast<int>(
        RoundHalfEven(static_cast<double>(metrics.ScreenHeight) / metrics.BannerDivisor));
    // Without a taskbar nothing is reserved below the banner. A taskbar
    // taller than the room the banner leaves puts the banner at the top of
    // the screen, never above it.
    metrics.TaskbarHeight = desktop.taskbar
                                ? std::clamp(Clamped(*desktop.taskbar).height(), 0,
                                             metrics.ScreenHeight - metrics.BannerHeight)
                                : 0;
}

void DesktopTracker::PlaceBanner(quintptr bannerWindow) {
    const auto banner = static_cast<WindowId>(bannerWindow);
    if (banner == 0)
        return; // no window yet: nothing to dock
    if (banner != bannerWindow_) {
        beforeDock_.clear();
        for (const TopWindow& window : snapshot(true).windows) {
            if (window.placement.state == WindowState::Normal)
                beforeDock_[window.id] = window.placement.normal;
        }
    }
    bannerWindow_ = banner;
    dockBanner();
}

void DesktopTracker::dockBanner() {
    const ScreenMetrics& metrics = state_.screenMetrics;
    const int line = BannerLine(metrics);
    const WindowRect place{0, line, metrics.ScreenWidth,
                           line + BannerWindowHeight(metrics.BannerHeight)};
    windows_.dockBanner(bannerWindow_, metrics.TaskbarHeight + metrics.BannerHeight, place);
    dockedTaskbarHeight_ = metrics.TaskbarHeight;
    dockedOrigin_ = monitorOrigin_;
}

QRect DesktopTracker::DockedRect(const ScreenMetrics& metrics, int originX, int originY) {
    return QRect(originX, originY + BannerLine(metrics), metrics.ScreenWidth,
                 BannerWindowHeight(metrics.BannerHeight));
}

QRect DesktopTracker::BannerGeometry() const {
    return DockedRect(state_.screenMetrics, monitorOrigin_.x(), monitorOrigin_.y());
}

// ---- Window tracking -------------------------------------------------------

void DesktopTracker::setDesktopChanged(std::function<void()> changed) {
    windows_.setChangeListener(std::move(changed));
}

bool DesktopTracker::DockRefused() const {
    return bannerWindow_ != 0 && snapshot_ && snapshot_->dockRefused;
}

bool DesktopTracker::ArrangeDesktop() {
    scanWindows();
    // Where the banner could not dock there is no band to keep windows out of.
    if (!DockRefused() && markChangedWindows()) {
        for (const ScannedWindow& window : scannedWindows_) {
            if (window.changed)
                makeRoomForBanner(window.id);
        }
        rememberWindows();
        beforeDock_.clear(); // every window has had its first look
    }
    const ScreenMetrics& metrics = state_.screenMetrics;
    const int height = metrics.ScreenHeight;
    const int width = metrics.ScreenWidth;
    readScreenMetrics(false); // the desktop as this pass's scan saw it
    if (metrics.ScreenHeight != height || metrics.ScreenWidth != width)
        return true;
    // A panel that came, went or changed, or the monitor moved: dock again
    // on the new line and look at every window afresh.
    if (bannerWindow_ != 0 &&
        (metrics.TaskbarHeight != dockedTaskbarHeight_ || monitorOrigin_ != dockedOrigin_)) {
        dockBanner();
        knownWindows_.clear();
    }
    return false;
}

// A scan that finds no window to track leaves the last list as it stands:
// its windows are looked at again once they are no longer known (after
// ClearKnownWindows or a new dock), wherever they stand by then.
void DesktopTracker::scanWindows() {
    const DesktopSnapshot& desktop = snapshot(true);
    const int taskbarHeight = state_.screenMetrics.TaskbarHeight;
    bool foundAny = false;
    for (const TopWindow& window : desktop.windows) {
        // The banner itself (known by its window), panels and the desktop,
        // windows off the screen and windows without a title are left alone.
        const WindowPlacement& placement = window.placement;
        if (window.id == bannerWindow_ || window.panel || !window.visible ||
            placement.state == WindowState::Minimized || IsBlank(window.title))
            continue;
        // So are normal windows no taller than the taskbar, and windows in
        // any state but normal and maximised (full-screen ones among them).
        std::optional<int> watchedEdge;
        if (placement.state == WindowState::Normal) {
            const WindowRect rect = Clamped(placement.normal);
            if (rect.height() > taskbarHeight)
                watchedEdge = rect.bottom;
        } else if (placement.state == WindowState::Maximized) {
            watchedEdge = Clamped(placement.maxY);
        }
        if (!watchedEdge)
            continue;
        if (!foundAny) {
            scannedWindows_.clear(); // the first window found starts the list afresh
            foundAny = true;
        }
        scannedWindows_.push_back({window.id, *watchedEdge, true});
    }
}

bool DesktopTracker::markChangedWindows() {
    bool anyChanged = false;
    for (ScannedWindow& window : scannedWindows_) {
        window.changed = !IsKnownWindow(window.id, window.watchedEdge);
        anyChanged = anyChanged || window.changed;
    }
    return anyChanged;
}

bool DesktopTracker::IsKnownWindow(WindowId window, int watchedEdge) const {
    const auto known = knownWindows_.find(window);
    return known != knownWindows_.end() && known->second == watchedEdge;
}

// A normal window that reaches into the band goes up, or is made shorter,
// until its bottom is above the banner line; a maximised window that reaches
// into the band is fitted to the work area, which ends on the line.
void DesktopTracker::makeRoomForBanner(WindowId window) {
    WindowPlacement placement;
    if (!windows_.placement(window, placement))
        return; // the window is gone: nothing to move
    if (placement.state == WindowState::Maximized) {
        // One the window manager has fitted already is not asked again: some
        // (openbox, fluxbox) take a refit through the window's normal size,
        // which the next pass sees as a change, and asking each time would
        // keep the window manager refitting it for as long as the banner shows.
        if (Clamped(placement.normal).bottom > BannerLine(state_.screenMetrics))
            windows_.refitMaximized(window);
        refittedWindows_.insert(window); // fills the work area again on close
        return;
    }
    if (placement.state != WindowState::Normal)
        return;

    // Where the window stands as the window system reports it, and the same
    // within the coordinate limit for working out where it goes.
    const WindowRect reported = placement.normal;
    const WindowRect rect = Clamped(reported);

    // Where a window the banner moved has landed; once it stands anywhere
    // else, its user has placed it and it is no longer ours to put back.
    if (auto it = movedWindows_.find(window); it != movedWindows_.end()) {
        MovedWindow& moved = it->second;
        if (!moved.landedAt)
            moved.landedAt = reported;
        else if (*moved.landedAt != reported)
            movedWindows_.erase(it);
    }

    const ScreenMetrics& metrics = state_.screenMetrics;
    const int screenHeight = metrics.ScreenHeight;
    const int taskbarHeight = metrics.TaskbarHeight;
    const int bannerHeight = metrics.BannerHeight;
    const int line = BannerLine(metrics);

    // Where the window stood before the banner docked, when it reached into
    // the band then and the window manager has moved it since: the place it
    // goes back to, whoever moved it out of the band.
    std::optional<WindowRect> beforeBand;
    if (auto it = beforeDock_.find(window); it != beforeDock_.end()) {
        if (it->second != reported && Clamped(it->second).bottom >= line)
            beforeBand = it->second;
        beforeDock_.erase(it);
    }
    const auto keepIfMovedForBand = [&] {
        if (beforeBand)
            movedWindows_.try_emplace(window, MovedWindow{*beforeBand, reported});
    };

    // Empty, or starting on the taskbar or below it: left alone.
    if (rect.height() == 0 || rect.width() == 0 || rect.top >= screenHeight - taskbarHeight)
        return;
    if (rect.bottom < line) {
        keepIfMovedForBand();
        return; // already clear of the banner; a bottom on the line is in the way
    }
    const int height = rect.height();
    // Taller than the room above the line: to the top, as tall as the room.
    const WindowRect toTop{rect.left, 0, rect.right, line};
    WindowRect target;
    if (rect.top < line - taskbarHeight) {
        // Starts well above the banner: its bottom onto the line.
        target = height > line ? toTop : WindowRect{rect.left, line - height, rect.right, line};
    } else {
        // Starts low: up by the banner's and the taskbar's height together.
        const int top = rect.top - bannerHeight - taskbarHeight;
        target = height < line ? WindowRect{rect.left, top, rect.right, top + height} : toTop;
    }
    if (target == reported) {
        keepIfMovedForBand();
        return; // already there
    }
    windows_.moveResize(window, target);
    // Kept from its first move on, with where it stood then; where it lands
    // is read at the next look at it.
    movedWindows_.try_emplace(window, MovedWindow{beforeBand.value_or(reported), std::nullopt})
        .first->second.landedAt.reset();
}

void DesktopTracker::rememberWindows() {
    knownWindows_.clear();
    for (const ScannedWindow& window : scannedWindows_)
        knownWindows_[window.id] = window.watchedEdge;
}

void DesktopTracker::ClearKnownWindows() {
    knownWindows_.clear();
}

void DesktopTracker::RestoreWindows() {
    if (bannerWindow_ != 0) {
        windows_.undockBanner(bannerWindow_);
        bannerWindow_ = 0;
    }
    // Only the windows the banner moved, each to where it stood before, and
    // only while it still stands where the banner put it.
    for (const auto& [window, moved] : movedWindows_) {
        WindowPlacement now;
        if (!windows_.placement(window, now) || now.state != WindowState::Normal)
            continue;
        if (moved.landedAt && now.normal != *moved.landedAt)
            continue;
        windows_.moveResize(window, moved.before);
    }
    // Maximised windows fitted above the banner fill the work area again.
    for (WindowId window : refittedWindows_) {
        WindowPlacement now;
        if (windows_.placement(window, now) && now.state == WindowState::Maximized)
            windows_.refitMaximized(window);
    }
    movedWindows_.clear();
    refittedWindows_.clear();
}

} // namespace brivana
