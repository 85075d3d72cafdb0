#pragma once
// The desktop where there is no window system to talk to (no X display, or
// Qt on another platform): a screen of a given size, no taskbar, no other
// windows, and requests that do nothing. The banner then places itself.
#include "platform/window_system.h"

namespace brivana {

class NullWindowSystem : public WindowSystem {
  public:
    NullWindowSystem(int32_t screenWidth, int32_t screenHeight)
        : width_(screenWidth), height_(screenHeight) {}

    void setScreenSize(int32_t screenWidth, int32_t screenHeight) {
        changed_ = changed_ || screenWidth != width_ || screenHeight != height_;
        width_ = screenWidth;
        height_ = screenHeight;
    }

    DesktopSnapshot scan() override {
        changed_ = false;
        DesktopSnapshot s;
        s.screenWidth = width_;
        s.screenHeight = height_;
        return s;
    }
    bool changedSinceLastScan() override { return changed_; }
    bool placement(WindowId, WindowPlacement&) override { return false; }
    bool moveResize(WindowId, const WindowRect&) override { return false; }
    bool refitMaximized(WindowId) override { return false; }
    void dockBanner(WindowId, int32_t, const WindowRect&) override {}
    void undockBanner(WindowId) override {}

  private:
    int32_t width_;
    int32_t height_;
    bool changed_ = true;
};

} // namespace brivana
