#pragma once
// A desktop in memory for tests of the docking logic: windows in stacking
// order, a taskbar, and a log of every move, size and dock request.
#include "platform/window_system.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

namespace brivana::testing {

struct FakeWindow {
    WindowId id = 0;
    QString title;
    WindowPlacement placement;
    bool visible = true;
    bool panel = false;
};

struct FakeCall {
    enum Kind { MoveResize, RefitMaximized, Dock, Undock };
    Kind kind = MoveResize;
    WindowId window = 0;
    WindowRect rect;     // where a window is asked to go, or the banner placed
    int32_t reserve = 0; // the bottom band a dock reserves
    friend bool operator==(const FakeCall&, const FakeCall&) = default;
};

class FakeWindowSystem : public WindowSystem {
  public:
    FakeWindowSystem(int32_t width = 1024, int32_t height = 768) : width_(width), height_(height) {}

    // ---- building the desktop ----
    void setScreen(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
        changed_ = true;
    }
    void setTaskbar(std::optional<WindowRect> rect) {
        taskbar_ = rect;
        changed_ = true;
    }
    // Adds a window below those already there (the first added is the top). The
    // reference returned is for tweaking the new window right away.
    FakeWindow& addNormal(WindowId id, QString title, WindowRect rect) {
        FakeWindow w;
        w.id = id;
        w.title = std::move(title);
        w.placement.state = WindowState::Normal;
        w.placement.normal = rect;
        return add(w);
    }
    FakeWindow& addMaximized(WindowId id, QString title, int32_t maxY = 0) {
        FakeWindow w;
        w.id = id;
        w.title = std::move(title);
        w.placement.state = WindowState::Maximized;
        w.placement.maxY = maxY;
        w.placement.normal = {0, maxY, width_, height_};
        return add(w);
    }
    FakeWindow& add(const FakeWindow& w) {
        windows_.push_back(w);
        changed_ = true;
        return windows_.back();
    }
    void remove(WindowId id) {
        std::erase_if(windows_, [&](const FakeWindow& w) { return w.id == id; });
        changed_ = true;
    }
    FakeWindow* find(WindowId id) {
        auto it = std::find_if(windows_.begin(), windows_.end(),
                               [&](const FakeWindow& w) { return w.id == id; });
        return it == windows_.end() ? nullptr : &*it;
    }
    WindowRect rect(WindowId id) { return find(id)->placement.normal; }
    // Moves a window as its user would.
    void userMove(WindowId id, WindowRect rect) {
        find(id)->placement.normal = rect;
        changed_ = true;
    }
    // Tells the next scans that something changed, without changing anything.
    void touch() { changed_ = true; }
    // The window manager's say after each move or size (clamping, borders).
    std::function<void(FakeWindow&)> afterMove;
    // Where the monitor sits in the window system's coordinates.
    int32_t originX = 0, originY = 0;
    // Windows whose placement cannot be read.
    std::set<WindowId> unreadable;
    // The window manager keeps the banner away from where it docks.
    bool dockRefused = false;

    // ---- what happened: every request made, whether its window exists or not ----
    std::vector<FakeCall> calls;
    int scans = 0;
    int placementQueries = 0;
    std::vector<FakeCall> moves() const {
        std::vector<FakeCall> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [](const FakeCall& c) {
            return c.kind == FakeCall::MoveResize || c.kind == FakeCall::RefitMaximized;
        });
        return out;
    }
    std::vector<WindowId> stackingOrder() const {
        std::vector<WindowId> ids;
        for (const FakeWindow& w : windows_)
            ids.push_back(w.id);
        return ids;
    }

    // ---- WindowSystem ----
    DesktopSnapshot scan() override {
        ++scans;
        changed_ = false;
        DesktopSnapshot s;
        s.screenWidth = width_;
        s.screenHeight = height_;
        s.originX = originX;
        s.originY = originY;
        s.taskbar = taskbar_;
        s.dockRefused = dockRefused;
        for (const FakeWindow& w : windows_)
            s.windows.push_back({w.id, w.title, w.placement, w.visible, w.panel});
        return s;
    }
    bool changedSinceLastScan() override { return changed_; }
    bool placement(WindowId window, WindowPlacement& out) override {
        ++placementQueries;
        FakeWindow* w = find(window);
        if (!w || unreadable.contains(window))
            return false;
        out = w->placement;
        return true;
    }
    bool moveResize(WindowId window, const WindowRect& outer) override {
        calls.push_back({FakeCall::MoveResize, window, outer, 0});
        FakeWindow* w = find(window);
        if (!w)
            return false;
        if (w->placement.state == WindowState::Normal)
            w->placement.normal = outer;
        if (afterMove)
            afterMove(*w);
        changed_ = true;
        return true;
    }
    bool refitMaximized(WindowId window) override {
        calls.push_back({FakeCall::RefitMaximized, window, {}, 0});
        if (!find(window))
            return false;
        changed_ = true;
        return true;
    }
    void dockBanner(WindowId banner, int32_t reserveBottom, const WindowRect& place) override {
        calls.push_back({FakeCall::Dock, banner, place, reserveBottom});
    }
    void undockBanner(WindowId banner) override {
        calls.push_back({FakeCall::Undock, banner, {}, 0});
    }

  private:
    int32_t width_;
    int32_t height_;
    std::optional<WindowRect> taskbar_;
    std::deque<FakeWindow> windows_;
    bool changed_ = true;
};

} // namespace brivana::testing
