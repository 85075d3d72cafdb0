#pragma once
// What X11WindowSystem keeps behind its interface: the xcb connection, the
// replies it counts, and the desktop as the last scan and the events since
// saw it. Private to this folder; its members are defined by topic:
// x11_connection.cpp (opening the connection, atoms, events),
// x11_desktop_reader.cpp (clients, properties, monitors, panels, the scan),
// x11_requests.cpp (moving windows, docking the banner).
#include "platform/x11/reserved_edges.h"
#include "platform/x11/x11_window_system.h"

#include <QSocketNotifier>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brivana {

namespace x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XPtr = std::unique_ptr<T, FreeDeleter>;

// Enough for the part of a title the tracking looks at.
inline constexpr uint32_t TitleLongs = 64;

// ICCCM WM_STATE values.
inline constexpr uint32_t WmStateIconic = 3;

// Sums of X coordinates and property values, kept inside 32 bits.
inline int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// What a scan asks about one client window; all sent before any is read.
struct ClientCookies {
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t wmName;
    xcb_get_property_cookie_t netState;
    xcb_get_property_cookie_t wmState;
    xcb_get_property_cookie_t extents;
    xcb_get_property_cookie_t type;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
};

struct Extents {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};

struct Client {
    TopWindow window;
    Extents extents;
};

// Where a window lies on the root window: geometry and position.
struct PositionCookies {
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_window_attributes_cookie_t attributes;
};

} // namespace x11

// The files of this folder name these without their namespace.
using x11::clamp32;
using x11::Client;
using x11::ClientCookies;
using x11::Extents;
using x11::PositionCookies;
using x11::TitleLongs;
using x11::WmStateIconic;
using x11::XPtr;

struct X11WindowSystem::Impl {
    xcb_connection_t* c = nullptr;
    xcb_ewmh_connection_t ewmh{};
    int screenNumber = 0;
    uint32_t pictureGc = 0; // the graphics context pictures are copied with; 0 until needed
    std::unordered_map<uint32_t, std::pair<uint16_t, uint16_t>> pictureSizes; // by pixmap
    xcb_window_t root = 0;
    xcb_atom_t wmStateAtom = XCB_ATOM_NONE;
    xcb_atom_t takeFocusAtom = XCB_ATOM_NONE; // WM_TAKE_FOCUS
    uint32_t ownPid = static_cast<uint32_t>(getpid());

    Counters counters;
    bool sentSinceWait = false; // requests with replies sent since the last wait
    // Reads the connection when the server has sent something, so that
    // nothing runs while the desktop stands still.
    std::unique_ptr<QSocketNotifier> incoming;
    // Told once when an event that matters arrives, then not until the next scan.
    std::function<void()> listener;
    bool told = false;

    bool dirty = true;         // an event that matters arrived since the last scan
    bool lookForPanels = true; // windows came or went, or a reservation changed
    bool readMonitors = true;  // the monitor layout may have changed
    uint8_t randrEvents = 0;   // first event number of RandR; 0 without it
    xcb_window_t banner = 0;
    // Where the banner was placed (root coordinates, frame included). A
    // window manager that puts a new dock by its own rules (awesome) is
    // asked again, a few times at most, when the banner stands elsewhere.
    WindowRect bannerPlace;
    int bannerPlaceRequests = 0;
    bool bannerMoved = false;
    // Asked again as often as that, the banner still stands elsewhere.
    bool dockRefused = false;
    // How long after asking again the banner's place is looked at.
    static constexpr std::chrono::milliseconds kBannerLookAgain{500};
    // Whether the window manager takes move requests through its protocol;
    // one that does not (awesome) is sent plain configure requests instead.
    bool readSupported = true;
    bool moveResizeMessages = true;
    int32_t rootWidth = 0, rootHeight = 0;
    WindowRect monitor;               // the primary monitor, root coordinates
    std::vector<WindowRect> monitors; // every monitor, root coordinates

    // Windows that reserve part of an edge or are docks (never ours), as the
    // last walk of the window tree found them.
    struct Panel {
        xcb_window_t window = 0;
        std::vector<uint32_t> strut; // 12 values of a partial strut, or 4 of a plain one
        bool dock = false;
    };
    std::vector<Panel> panels;
    int32_t reserve = 0; // the bottom band the panels reserve on the monitor
    // Every reservation the banner has made, and the work area's as last
    // seen without one of them in it.
    x11::OwnReservations own;
    int32_t bannerReserve = 0; // the reservation the banner's strut makes now
    // Writes the banner's strut for bannerReserve.
    void writeBannerStrut();
    void offerNoFocus(xcb_window_t window);

    std::unordered_map<xcb_window_t, Client> clients; // as the last scan saw them
    std::unordered_set<xcb_window_t> touched;         // moved or sized since the last scan
    std::unordered_set<xcb_window_t> watched;         // windows whose events we selected

    ~Impl();

    bool broken() const { return xcb_connection_has_error(c) != 0; }

    // ---- replies, counted ----
    void sent() { sentSinceWait = true; }
    // Called before each wait for a reply: the first wait after a batch of
    // requests is the one that costs a trip to the server.
    void waiting() {
        if (sentSinceWait) {
            ++counters.roundTrips;
            sentSinceWait = false;
        }
        ++counters.replies;
    }
    template <typename Reply, typename Cookie>
    XPtr<Reply> reply(Reply* (*fn)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                      Cookie cookie) {
        waiting();
        xcb_generic_error_t* error = nullptr;
        XPtr<Reply> r(fn(c, cookie, &error));
        std::free(error);
        return r;
    }

    // ---- events (x11_connection.cpp) ----
    bool matters(xcb_atom_t atom) const;
    bool reservation(xcb_atom_t atom) const;
    // Handles every event the server has sent (reads the connection).
    void drain();
    // Handles the events already read while waiting for replies; no system call.
    void drainQueued();
    // Tells the listener of a change it has not been told of since the last scan.
    void tell();
    void handle(const xcb_generic_event_t* ev);
    void watch(xcb_window_t w);

    // ---- property values (x11_desktop_reader.cpp) ----
    static std::vector<uint32_t> values32(const xcb_get_property_reply_t* r);
    static bool contains(const std::vector<uint32_t>& v, xcb_atom_t atom);
    QString text(const xcb_get_property_reply_t* r) const;

    xcb_get_property_cookie_t property(xcb_window_t w, xcb_atom_t atom, xcb_atom_t type,
                                       uint32_t longs) {
        return xcb_get_property(c, 0, w, atom, type, 0, longs);
    }

    // ---- one client (x11_desktop_reader.cpp) ----
    ClientCookies requestClient(xcb_window_t w);
    // Reads every reply of the batch (so none is left behind); false when the window is gone.
    bool readClient(xcb_window_t w, const ClientCookies& q, Client& out);

    // ---- the monitor (x11_desktop_reader.cpp) ----
    // How much of a rectangle lies on a monitor.
    static int64_t overlap(const WindowRect& a, const WindowRect& b);
    // A window belongs to the monitor that holds the largest part of it.
    bool onMonitor(const WindowRect& r) const;
    void toMonitor(WindowPlacement& p) const;
    // The primary monitor as RandR tells it (else the first one, else the
    // whole root window).
    void findMonitors();

    PositionCookies requestPosition(xcb_window_t w);
    // The window's rectangle on the root window, border included; nullopt when gone or unmapped.
    std::optional<WindowRect> readPosition(const PositionCookies& q);

    // ---- the window manager (x11_desktop_reader.cpp) ----
    void readSupportedRequests();

    // ---- the banner's place (x11_requests.cpp) ----
    // The banner stands elsewhere than placed: asked once more, as its own
    // program would, up to a few times.
    void placeBannerAgain();
    // A configure request: x, y the frame's top-left corner, the size the window's own.
    void configure(xcb_window_t w, const WindowRect& r);

    // ---- the panels (x11_desktop_reader.cpp) ----
    // Other clients that reserve part of an edge, and dock windows, found by
    // walking the window tree (a window manager's own panel is often not in
    // the client list). Never one of ours.
    void findPanels();

    // The bottom band of the monitor that the panels reserve (see BottomReserve).
    int32_t bottomReserve(const std::vector<std::optional<WindowRect>>& panelRects,
                          const xcb_get_property_reply_t* workArea, uint32_t desktop);

    void flush() { xcb_flush(c); }
};

} // namespace brivana
