#pragma once
// The desktop as the docking logic sees it: the monitor the banner docks on,
// the band its panels reserve along the bottom edge, the top-level client
// windows on that monitor in stacking order, and the few requests the banner
// makes of them. No windowing-system headers here; the X11 backend lives in
// platform/x11/, a recording fake in docking/testing/.
//
// Every position is in pixels relative to the top-left corner of that
// monitor; a backend translates to and from its own coordinates.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace brivana {

// A top-level window (on X11: the client window, not its frame). 0 is never a window.
using WindowId = uint32_t;

// A window's state as the tracking counts it.
enum class WindowState {
    Other,      // withdrawn or unknown: never tracked
    Normal,     // placed where its rectangle says
    Minimized,  // not on screen
    Maximized,  // sized by the window manager to the work area
    Fullscreen, // covers the monitor on purpose: never tracked or moved
};

// A rectangle in pixels; right and bottom are exclusive.
struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

struct WindowPlacement {
    WindowState state = WindowState::Other;
    int32_t maxX = 0; // where a maximised window sits (its top-left corner)
    int32_t maxY = 0;
    WindowRect normal; // the window's outer rectangle (frame included)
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
    int32_t screenWidth = 0; // the monitor the banner docks on
    int32_t screenHeight = 0;
    int32_t originX = 0; // that monitor's top-left corner in the window system's coordinates
    int32_t originY = 0;
    // The band along the monitor's bottom edge that the desktop's panels
    // reserve (the banner's own reservation left out), if any.
    std::optional<WindowRect> taskbar;
    std::vector<TopWindow> windows; // top of the stacking order first
    // The window manager keeps the banner away from where it was docked,
    // however often it was asked (a compositor that tiles or centres every
    // X11 window): the banner does not dock on this desktop.
    bool dockRefused = false;
};

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // Reads the whole desktop in one go.
    virtual DesktopSnapshot scan() = 0;
    // False only when nothing a scan reports can have changed since the last
    // scan(); costs no request to the display server. True before the first scan.
    virtual bool changedSinceLastScan() = 0;
    // `listener` is called on the event loop's thread when the display server
    // reports something a scan reports (a window mapped, moved or sized, the
    // window list, the work area, a reservation, the screens): once, then not
    // again until the next scan(). A backend that learns of no changes never
    // calls it. An empty function stops the calls.
    virtual void setChangeListener(std::function<void()> listener) { (void)listener; }

    // The current placement of one window; false when the window is gone.
    virtual bool placement(WindowId window, WindowPlacement& out) = 0;
    // Places a normal window's outer rectangle (frame included) at `outer`:
    // position and size in one request, so that the frame ends where asked.
    // The window is neither raised nor activated. False when the request
    // could not be made.
    virtual bool moveResize(WindowId window, const WindowRect& outer) = 0;
    // Makes a maximised window fit the work area as it now stands (the
    // window manager decides the size). Neither raised nor activated.
    virtual bool refitMaximized(WindowId window) = 0;

    // Makes our own banner window a panel before it is first shown: a dock on
    // every workspace, kept above other windows, left out of task bars and
    // pagers, never focused, reserving `reserveBottom` pixels along the
    // monitor's bottom edge; and places it at `place`. Called again to move
    // it when the desktop around it changes.
    virtual void dockBanner(WindowId banner, int32_t reserveBottom, const WindowRect& place) = 0;
    // Drops the reservation again (the banner closes or hides).
    virtual void undockBanner(WindowId banner) = 0;
    // Pictures the display server keeps for this desktop's windows, if it can.
    virtual class WindowPictures* pictures() { return nullptr; }
};

} // namespace brivana
