#pragma once
// A desktop in memory for tests of the docking logic: windows in stacking
// order, a taskbar, and a log of every move, size, raise and dock request.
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
    enum Kind { SetWindowPos, FitMaximized, Dock, Undock };
    Kind kind = SetWindowPos;
    WindowId window = 0;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t flags = 0;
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
        w.placement.showCmd = ShowNormal;
        w.placement.normal = rect;
        return add(w);
    }
    FakeWindow& addMaximized(WindowId id, QString title, int32_t maxY = 0) {
        FakeWindow w;
        w.id = id;
        w.title = std::move(title);
        w.placement.showCmd = ShowMaximized;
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
    // Windows whose placement cannot be read.
    std::set<WindowId> unreadable;

    // ---- what happened: every request made, whether its window exists or not ----
    std::vector<FakeCall> calls;
    int scans = 0;
    int placementQueries = 0;
    std::vector<FakeCall> moves() const {
        std::vector<FakeCall> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [](const FakeCall& c) {
            return c.kind == FakeCall::SetWindowPos || c.kind == FakeCall::FitMaximized;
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
        s.taskbar = taskbar_;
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
    bool setWindowPos(WindowId window, int32_t x, int32_t y, int32_t cx, int32_t cy,
                      uint32_t flags) override {
        calls.push_back({FakeCall::SetWindowPos, window, x, y, cx, cy, flags});
        FakeWindow* w = find(window);
        if (!w)
            return false;
        WindowRect& r = w->placement.normal;
        if (w->placement.showCmd != ShowMaximized) {
            // Wide arithmetic: tests hand in rectangles at the edges of 32 bits.
            const auto clamp = [](int64_t v) {
                return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
            };
            if (!(flags & SWP_NOMOVE))
                r = {x, y, clamp(int64_t{x} + r.right - r.left),
                     clamp(int64_t{y} + r.bottom - r.top)};
            if (!(flags & SWP_NOSIZE))
                r = {r.left, r.top, clamp(int64_t{r.left} + cx), clamp(int64_t{r.top} + cy)};
        }
        if (!(flags & SWP_NOZORDER))
            raise(window);
        w = find(window);
        if (afterMove)
            afterMove(*w);
        changed_ = true;
        return true;
    }
    bool fitMaximized(WindowId window, int32_t cx, int32_t cy, uint32_t flags) override {
        calls.push_back({FakeCall::FitMaximized, window, 0, 0, cx, cy, flags});
        if (!find(window))
            return false;
        changed_ = true;
        return true;
    }
    void dockBanner(WindowId banner, int32_t reserveBottom, int32_t width) override {
        calls.push_back({FakeCall::Dock, banner, 0, 0, width, reserveBottom, 0});
    }
    void undockBanner(WindowId banner) override {
        calls.push_back({FakeCall::Undock, banner, 0, 0, 0, 0, 0});
    }

  private:
    void raise(WindowId id) {
        auto it = std::find_if(windows_.begin(), windows_.end(),
                               [&](const FakeWindow& w) { return w.id == id; });
        std::rotate(windows_.begin(), it, it + 1);
    }

    int32_t width_;
    int32_t height_;
    std::optional<WindowRect> taskbar_;
    std::deque<FakeWindow> windows_;
    bool changed_ = true;
};

} // namespace brivana::testing
