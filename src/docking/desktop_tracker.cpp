#include "docking/desktop_tracker.h"

#include "docking/checked_int.h"

#include <algorithm>

namespace brivana {

using docking::add16;
using docking::add32;
using docking::mul16;
using docking::sub16;
using docking::sub32;
using docking::to16;
using docking::to32;

namespace {

const QString BannerTitle = QStringLiteral("frmBanner");
const QString DesktopTitle = QStringLiteral("Program Manager");

} // namespace

DesktopTracker::DesktopTracker(WindowSystem& windows, AppState& state)
    : windows_(windows), state_(state) {}

int16_t DesktopTracker::BannerDivisorFor(int16_t screenHeight) {
    // The taller the screen, the smaller the banner's share of it.
    static constexpr struct {
        int16_t below, divisor;
    } kDivisors[] = {{700, 9}, {800, 12}, {1000, 13}, {1100, 14}, {1200, 15}, {1300, 17}};
    for (const auto& step : kDivisors) {
        if (screenHeight < step.below)
            return step.divisor;
    }
    return 18;
}

int32_t DesktopTracker::BannerWindowHeight(int16_t bannerHeight) {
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
    try {
        readScreenMetrics(true);
    } catch (const docking::Overflow&) {
        // A value that does not fit ends the reading; the fields read so far stay.
    }
}

void DesktopTracker::readScreenMetrics(bool refresh) {
    const DesktopSnapshot& desk = snapshot(refresh);
    ScreenMetrics& m = state_.screenMetrics;
    m.ScreenHeight = to16(desk.screenHeight);
    m.ScreenWidth = to16(desk.screenWidth);
    originX_ = desk.originX;
    originY_ = desk.originY;

    // Without a taskbar nothing is reserved below the banner.
    const WindowRect taskbar = desk.taskbar.value_or(WindowRect{});

    m.BannerDivisor = BannerDivisorFor(m.LogicalScreenHeight());
    m.TaskbarHeight = to16(sub32(taskbar.bottom, taskbar.top));
    m.BannerHeight =
        to16(docking::roundHalfEven(static_cast<double>(m.ScreenHeight) / m.BannerDivisor));
}

void DesktopTracker::PlaceBanner(quintptr bannerWindow) {
    WindowId banner = static_cast<WindowId>(bannerWindow);
    if (banner == 0)
        return; // no window yet: nothing to dock
    banner_ = banner;
    dockBanner();
}

bool DesktopTracker::dockBanner() {
    try {
        const ScreenMetrics& m = state_.screenMetrics;
        const int16_t line = sub16(sub16(m.ScreenHeight, m.BannerHeight), m.TaskbarHeight);
        const WindowRect place{0, line, m.ScreenWidth,
                               add32(line, BannerWindowHeight(m.BannerHeight))};
        windows_.dockBanner(banner_, add32(m.TaskbarHeight, m.BannerHeight), place);
        dockedTaskbar_ = m.TaskbarHeight;
        dockedOriginX_ = originX_;
        dockedOriginY_ = originY_;
        return true;
    } catch (const docking::Overflow&) {
        // Metrics that do not fit leave the banner where it is.
        return false;
    }
}

QRect DesktopTracker::DockedRect(const ScreenMetrics& m, int32_t originX, int32_t originY) {
    try {
        return QRect(originX,
                     add32(originY, sub16(sub16(m.ScreenHeight, m.BannerHeight), m.TaskbarHeight)),
                     m.ScreenWidth, BannerWindowHeight(m.BannerHeight));
    } catch (const docking::Overflow&) {
        return {};
    }
}

QRect DesktopTracker::BannerGeometry() const {
    return DockedRect(state_.screenMetrics, originX_, originY_);
}

// ---- Window tracking -------------------------------------------------------

void DesktopTracker::setDesktopChanged(std::function<void()> changed) {
    windows_.setChangeListener(std::move(changed));
}

bool DesktopTracker::ArrangeDesktop() {
    // Each step that meets a value too large for its width ends there; the
    // next one still runs. Any other fault leaves the tick (whose edge logs
    // and counts it).
    try {
        ScanTopWindows();
    } catch (const docking::Overflow&) {
    }
    try {
        if (MarkChangedWindows()) {
            for (size_t i = 1; i < currentWindows_.size(); ++i) {
                if (currentWindows_[i].IsChanged)
                    MakeRoomForBanner(currentWindows_[i].WindowHandle);
            }
            RememberWindows();
        }
    } catch (const docking::Overflow&) {
    }
    const ScreenMetrics& m = state_.screenMetrics;
    const int16_t height = m.ScreenHeight;
    const int16_t width = m.ScreenWidth;
    try {
        readScreenMetrics(false); // the desktop as this tick's scan saw it
    } catch (const docking::Overflow&) {
    }
    if (m.ScreenHeight != height || m.ScreenWidth != width)
        return true;
    // A panel that came, went or changed, or the monitor moved: dock again
    // on the new line and look at every window afresh.
    if (banner_ != 0 && (m.TaskbarHeight != dockedTaskbar_ || originX_ != dockedOriginX_ ||
                         originY_ != dockedOriginY_)) {
        if (dockBanner())
            knownWindows_.fill(WindowEntry{});
    }
    return false;
}

void DesktopTracker::ScanTopWindows() {
    const DesktopSnapshot& desk = snapshot(true);
    const int16_t taskbar = state_.screenMetrics.TaskbarHeight;
    int16_t count = 0;
    for (const TopWindow& w : desk.windows) {
        QString title = w.title.left(TitleCapacity);
        while (title.endsWith(QLatin1Char(' ')))
            title.chop(1);
        const WindowPlacement& placement = w.placement;

        const bool candidate = placement.state != WindowState::Minimized && w.visible &&
                               !title.isEmpty() && !title.startsWith(BannerTitle) &&
                               !title.startsWith(DesktopTitle) && !w.panel;
        if (candidate) {
            std::optional<int32_t> key;
            if (placement.state == WindowState::Normal) {
                const WindowRect& r = placement.normal;
                if (sub32(r.bottom, r.top) > taskbar)
                    key = r.bottom;
            } else if (placement.state == WindowState::Maximized) {
                key = placement.maxY;
            }
            if (key) {
                count = add16(count, 1);
                currentWindows_.resize(static_cast<size_t>(count) + 1);
                WindowEntry& entry = currentWindows_[static_cast<size_t>(count)];
                entry = WindowEntry{};
                entry.WindowHandle = w.id;
                entry.IsChanged = true;
                entry.PlaceKey = to16(*key); // a key this large ends the scan here
            }
        }
    }
}

bool DesktopTracker::MarkChangedWindows() {
    bool changed = false;
    for (size_t i = 1; i < currentWindows_.size(); ++i) {
        WindowEntry& entry = currentWindows_[i];
        if (IsKnownWindow(entry.WindowHandle, entry.PlaceKey)) {
            entry.IsChanged = false;
        } else {
            entry.IsChanged = true;
            changed = true;
        }
    }
    return changed;
}

bool DesktopTracker::IsKnownWindow(WindowId window, int32_t key) const {
    return std::any_of(knownWindows_.begin(), knownWindows_.end(), [&](const WindowEntry& e) {
        return e.WindowHandle == window && e.PlaceKey == key;
    });
}

void DesktopTracker::MakeRoomForBanner(WindowId window) {
    WindowPlacement placement;
    if (!windows_.placement(window, placement))
        return; // the window is gone: nothing to move
    const ScreenMetrics& m = state_.screenMetrics;
    const int16_t S = m.ScreenHeight;
    const int16_t T = m.TaskbarHeight;
    const int16_t B = m.BannerHeight;
    const int16_t L = sub16(sub16(S, B), T);
    const WindowRect r = placement.normal;

    if (placement.state == WindowState::Normal) {
        // Where a window the banner moved has landed; once it stands anywhere
        // else, its user has placed it and it is no longer ours to put back.
        if (auto it = moved_.find(window); it != moved_.end()) {
            if (!it->second.landed) {
                it->second.after = r;
                it->second.landed = true;
            } else if (it->second.after != r) {
                moved_.erase(it);
            }
        }
        if (!(r.bottom != r.top && r.top < sub16(S, T) && r.left != r.right))
            return;
        if (r.bottom < L)
            return; // already clear of the banner; a bottom on the line is in the way
        const int32_t h = sub32(r.bottom, r.top);
        // Taller than the room above the line: to the top, as tall as the room.
        const WindowRect toTop{r.left, 0, r.right, L};
        WindowRect target;
        if (r.top < sub16(sub16(S, B), mul16(2, T))) {
            // Starts well above the banner: its bottom onto the line.
            target = h > L ? toTop : WindowRect{r.left, sub32(L, h), r.right, L};
        } else {
            // Starts low: up by the banner's and the taskbar's height together.
            const int32_t top = sub32(sub32(r.top, B), T);
            target = h < L ? WindowRect{r.left, top, r.right, add32(top, h)} : toTop;
        }
        if (target == r)
            return; // already there
        windows_.moveResize(window, target);
        Moved& moved = moved_.try_emplace(window, Moved{r, target, false}).first->second;
        moved.landed = false;
    } else if (placement.state == WindowState::Maximized) {
        windows_.refitMaximized(window);
        refitted_.insert(window);
    }
}

void DesktopTracker::RememberWindows() {
    if (currentWindows_.empty())
        return;
    const size_t n = currentWindows_.size() - 1;
    if (n == 0)
        return;
    for (size_t i = 0; i <= n; ++i) {
        if (i >= knownWindows_.size())
            return; // no room beyond the last entry: the rest is not remembered
        knownWindows_[i].WindowHandle = currentWindows_[i].WindowHandle;
        knownWindows_[i].PlaceKey = currentWindows_[i].PlaceKey;
    }
    for (size_t i = n + 1; i < knownWindows_.size(); ++i)
        knownWindows_[i] = WindowEntry{};
}

void DesktopTracker::ClearKnownWindows() {
    for (int i = 0; i < ClearedKnownWindows; ++i)
        knownWindows_[static_cast<size_t>(i)] = WindowEntry{};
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
