#pragma once
// The desktop as the docking logic sees it: the screen, the taskbar, the
// top-level client windows in stacking order, and the few requests the
// banner makes of them. No windowing-system headers here; the X11 backend
// lives in platform/x11/, a recording fake in docking/testing/.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace brivana {

// A top-level window (on X11: the client window, not its frame). 0 is never a window.
using WindowId = uint32_t;

// Flags of a move/size request, with the values the banner's arithmetic uses.
inline constexpr uint32_t SWP_NOSIZE = 1; // keep the size, move only
inline constexpr uint32_t SWP_NOMOVE = 2; // keep the position, size only
inline constexpr uint32_t SWP_NOZORDER =
    4; // leave the stacking order; without it the window is raised

// Window states as the tracking counts them.
inline constexpr int32_t ShowNormal = 1;
inline constexpr int32_t ShowMinimized = 2;
inline constexpr int32_t ShowMaximized = 3;

// A rectangle in screen pixels; right and bottom are exclusive.
struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

struct WindowPlacement {
    int32_t showCmd = 0; // ShowNormal, ShowMinimized or ShowMaximized
    int32_t maxX = 0;    // where a maximised window sits (its top-left corner)
    int32_t maxY = 0;
    WindowRect normal; // the window's outer rectangle (frame included), screen coordinates
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

struct TopWindow {
    WindowId id = 0;
    QString title;
    WindowPlacement placement;
    bool visible = false;
    bool panel = false; // a dock/panel or the desktop itself: never tracked
};

// What one scan of the desktop returns.
struct DesktopSnapshot {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    std::optional<WindowRect> taskbar; // the other client reserving the bottom edge, if any
    std::vector<TopWindow> windows;    // top of the stacking order first
};

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // Reads the whole desktop in one go.
    virtual DesktopSnapshot scan() = 0;
    // False only when nothing a scan reports can have changed since the last
    // scan(); costs no request to the display server. True before the first scan.
    virtual bool changedSinceLastScan() = 0;

    // The current placement of one window; false when the window is gone.
    virtual bool placement(WindowId window, WindowPlacement& out) = 0;
    // Moves (x, y: outer top-left) and/or sizes (cx, cy: outer size) a window
    // as the flags say; without SWP_NOZORDER it is also raised to the top.
    // False when the request could not be made.
    virtual bool setWindowPos(WindowId window, int32_t x, int32_t y, int32_t cx, int32_t cy,
                              uint32_t flags) = 0;
    // Makes a maximised window fit the current work area (cx, cy: the size
    // the tracking asks for; a window manager may decide the real size).
    virtual bool fitMaximized(WindowId window, int32_t cx, int32_t cy, uint32_t flags) = 0;

    // Marks our own banner window as a panel reserving `reserveBottom` pixels
    // along the bottom edge, across `width` pixels from the left. Called
    // before the window is first shown.
    virtual void dockBanner(WindowId banner, int32_t reserveBottom, int32_t width) = 0;
    // Drops the reservation again (the banner closes or hides).
    virtual void undockBanner(WindowId banner) = 0;
};

} // namespace brivana
