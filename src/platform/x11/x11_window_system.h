#pragma once
// The desktop of an X11 server run by an EWMH window manager, over xcb.
//
// One connection of its own. The desktop it reports is the primary monitor
// (RandR), with the band that panels reserve along its bottom edge. A scan
// sends all its requests before reading any reply (two round trips: the
// client list, work area and docks, then everything about each client; the
// window tree again only when windows came or went or a reservation changed). Between scans the
// connection only collects events, read when the server sends them; when none that matters
// arrived, changedSinceLastScan() is false and asks nothing of the server, and the change
// listener is not called.
#include "platform/window_pictures.h"
#include "platform/window_system.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace brivana {

class X11WindowSystem : public WindowSystem, public WindowPictures {
  public:
    // Connects to the named display ($DISPLAY when null); nullptr when no
    // display can be reached or it has no EWMH support to speak of.
    static std::unique_ptr<X11WindowSystem> open(const char* displayName = nullptr);
    ~X11WindowSystem() override;

    DesktopSnapshot scan() override;
    bool changedSinceLastScan() override;
    void setChangeListener(std::function<void()> listener) override;
    bool placement(WindowId window, WindowPlacement& out) override;
    bool moveResize(WindowId window, const WindowRect& outer) override;
    bool refitMaximized(WindowId window) override;
    void dockBanner(WindowId banner, int32_t reserveBottom, const WindowRect& place) override;
    void undockBanner(WindowId banner) override;
    WindowPictures* pictures() override { return this; }

    // WindowPictures, on this connection: a pixmap per picture, copied with
    // graphics exposures off (no event comes back).
    PictureId keep(WindowId window, const Pixels& pixels) override;
    bool show(WindowId window, PictureId picture, QPoint at) override;
    void drop(PictureId picture) override;

    // What the connection has cost so far.
    struct Counters {
        uint64_t roundTrips = 0; // waits for a reply to a request sent after the previous wait
        uint64_t replies = 0;    // replies read
        uint64_t scans = 0;
        uint64_t events = 0; // events read
    };
    Counters counters() const;

    // Sends what is queued and waits until the server has handled it.
    void sync();

    struct Impl;

  private:
    explicit X11WindowSystem(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// The window system for the Qt platform the program runs on: the X11
// backend under "xcb" when the display answers, nullptr otherwise (the
// banner then places itself and no other window is tracked).
std::unique_ptr<WindowSystem> OpenWindowSystem(const QString& qtPlatformName);

// The Qt platform the program asks for, given the session's WAYLAND_DISPLAY,
// DISPLAY and the user's own QT_QPA_PLATFORM: "xcb" in a Wayland session
// where an X server is reachable too (XWayland), since only there can the
// banner dock as a panel; empty (Qt's own choice) otherwise, and always when
// the user chose a platform.
QByteArray DockingPlatform(const QByteArray& waylandDisplay, const QByteArray& display,
                           const QByteArray& userPlatform);

} // namespace brivana
