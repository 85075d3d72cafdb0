// X11WindowSystem's requests to the desktop: moving and sizing other
// windows, refitting a maximised one, and docking the banner (its type,
// states and reservation, its place, asked again where the window manager
// put it elsewhere).
#include "platform/x11/x11_connection.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <QTimer>

#include <algorithm>
#include <optional>
#include <vector>

namespace brivana {

// ---- the banner's place ------------------------------------------------------

void X11WindowSystem::Impl::placeBannerAgain() {
    bannerMoved = false;
    if (banner == 0 || dockRefused)
        return;
    const PositionCookies q = requestPosition(banner);
    const xcb_get_property_cookie_t e =
        property(banner, ewmh._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
    const std::optional<WindowRect> at = readPosition(q);
    const std::vector<uint32_t> extents = values32(reply(xcb_get_property_reply, e).get());
    if (!at)
        return; // not shown yet
    const bool framed = extents.size() == 4;
    const int32_t left = at->left - (framed ? static_cast<int32_t>(extents[0]) : 0);
    const int32_t top = at->top - (framed ? static_cast<int32_t>(extents[2]) : 0);
    if (left == bannerPlace.left && top == bannerPlace.top)
        return;
    if (bannerPlaceRequests >= 3) {
        dockRefused = true;
        return;
    }
    ++bannerPlaceRequests;
    configure(banner, bannerPlace);
    // A window manager that refuses may not answer at all (nothing moved):
    // the banner is looked at again a moment later, answer or not.
    if (incoming) {
        QTimer::singleShot(kBannerLookAgain, incoming.get(), [this] {
            bannerMoved = true;
            dirty = true;
            tell();
        });
    }
}

void X11WindowSystem::Impl::configure(xcb_window_t w, const WindowRect& r) {
    const uint32_t values[] = {static_cast<uint32_t>(std::clamp<int64_t>(r.left, -32768, 32767)),
                               static_cast<uint32_t>(std::clamp<int64_t>(r.top, -32768, 32767)),
                               static_cast<uint32_t>(std::clamp(r.width(), 1, 32767)),
                               static_cast<uint32_t>(std::clamp(r.height(), 1, 32767))};
    xcb_configure_window(c, w,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    flush();
}

// ---- moving windows, docking the banner --------------------------------------

bool X11WindowSystem::moveResize(WindowId window, const WindowRect& outer) {
    if (d->broken() || window == 0 || window == d->banner)
        return false;
    Extents e;
    if (auto it = d->clients.find(window); it != d->clients.end()) {
        e = it->second.extents;
    } else {
        const xcb_get_property_cookie_t q =
            d->property(window, d->ewmh._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
        d->sent();
        const auto ext = Impl::values32(d->reply(xcb_get_property_reply, q).get());
        if (ext.size() == 4)
            e = {static_cast<int32_t>(ext[0]), static_cast<int32_t>(ext[1]),
                 static_cast<int32_t>(ext[2]), static_cast<int32_t>(ext[3])};
    }
    // One request for position and size. With north-west gravity x, y name
    // the frame's top-left corner; the size is the client's, so the frame's
    // own edges are taken off the outer size asked for. (The protocol's
    // coordinates are 16-bit.)
    const int64_t x = std::clamp<int64_t>(int64_t{outer.left} + d->monitor.left, -32768, 32767);
    const int64_t y = std::clamp<int64_t>(int64_t{outer.top} + d->monitor.top, -32768, 32767);
    const int64_t width =
        std::clamp<int64_t>(int64_t{outer.right} - outer.left - e.left - e.right, 1, 32767);
    const int64_t height =
        std::clamp<int64_t>(int64_t{outer.bottom} - outer.top - e.top - e.bottom, 1, 32767);
    if (!d->moveResizeMessages) {
        d->configure(window,
                     WindowRect{static_cast<int32_t>(x), static_cast<int32_t>(y),
                                static_cast<int32_t>(x + width), static_cast<int32_t>(y + height)});
        d->touched.insert(window);
        return true;
    }
    const auto all = static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(
        XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y |
        XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
    xcb_ewmh_request_moveresize_window(&d->ewmh, d->screenNumber, window, XCB_GRAVITY_NORTH_WEST,
                                       XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, all,
                                       static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                       static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    d->touched.insert(window);
    d->flush();
    return true;
}

bool X11WindowSystem::refitMaximized(WindowId window) {
    if (d->broken() || window == 0)
        return false;
    // A maximised window ignores moves and sizes; maximising it again makes
    // the window manager fit it to the work area as it now stands.
    const xcb_atom_t vert = d->ewmh._NET_WM_STATE_MAXIMIZED_VERT;
    const xcb_atom_t horz = d->ewmh._NET_WM_STATE_MAXIMIZED_HORZ;
    xcb_ewmh_request_change_wm_state(&d->ewmh, d->screenNumber, window, XCB_EWMH_WM_STATE_REMOVE,
                                     vert, horz, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    xcb_ewmh_request_change_wm_state(&d->ewmh, d->screenNumber, window, XCB_EWMH_WM_STATE_ADD, vert,
                                     horz, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    d->touched.insert(window);
    d->flush();
    return true;
}

void X11WindowSystem::dockBanner(WindowId banner, int32_t reserveBottom, const WindowRect& place) {
    if (d->broken() || banner == 0)
        return;
    if (banner != d->banner)
        d->dockRefused = false;
    d->banner = banner;
    const int32_t reserve = std::max(0, reserveBottom);
    d->own.made.insert(reserve);
    d->bannerReserve = reserve;
    // A panel: its type, every workspace, above normal windows, in no task
    // bar or pager. Set before the window is mapped, where the window manager
    // reads them.
    xcb_atom_t dock = d->ewmh._NET_WM_WINDOW_TYPE_DOCK;
    xcb_ewmh_set_wm_window_type(&d->ewmh, banner, 1, &dock);
    xcb_ewmh_set_wm_desktop(&d->ewmh, banner, 0xFFFFFFFF);
    xcb_atom_t states[] = {d->ewmh._NET_WM_STATE_STICKY, d->ewmh._NET_WM_STATE_SKIP_TASKBAR,
                           d->ewmh._NET_WM_STATE_SKIP_PAGER, d->ewmh._NET_WM_STATE_ABOVE};
    xcb_ewmh_set_wm_state(&d->ewmh, banner, 4, states);
    d->offerNoFocus(banner);

    d->writeBannerStrut();
    const WindowRect& m = d->monitor;

    d->bannerPlace =
        WindowRect{clamp32(int64_t{place.left} + m.left), clamp32(int64_t{place.top} + m.top),
                   clamp32(int64_t{place.right} + m.left), clamp32(int64_t{place.bottom} + m.top)};
    d->bannerPlaceRequests = 0;
    // Its own moves and sizes, to see where the window manager puts it.
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(d->c, banner, XCB_CW_EVENT_MASK, &structure);
    d->configure(banner, d->bannerPlace);
    sync(); // in place before the toolkit, on its own connection, shows the window
}

// The toolkit turns the input hint off for a window that takes no focus, but
// still lists WM_TAKE_FOCUS among its protocols, which asks the window
// manager to offer it the focus all the same (sway then focuses the banner
// when it maps). Without it, no window manager offers the banner the focus.
void X11WindowSystem::Impl::offerNoFocus(xcb_window_t window) {
    const xcb_get_property_cookie_t q = property(window, ewmh.WM_PROTOCOLS, XCB_ATOM_ATOM, 32);
    std::vector<uint32_t> protocols = values32(reply(xcb_get_property_reply, q).get());
    if (std::erase(protocols, takeFocusAtom) == 0)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, ewmh.WM_PROTOCOLS, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(protocols.size()), protocols.data());
}

void X11WindowSystem::Impl::writeBannerStrut() {
    // The reservation across the monitor's width, from the root window's
    // bottom edge (or the monitor's, where the window manager counts so).
    xcb_ewmh_wm_strut_partial_t strut{};
    strut.bottom = x11::BottomStrut(bannerReserve, rootHeight, monitor, own);
    own.written.insert(strut.bottom);
    strut.bottom_start_x = static_cast<uint32_t>(std::max(0, monitor.left));
    strut.bottom_end_x = static_cast<uint32_t>(std::max(monitor.left, monitor.right - 1));
    xcb_ewmh_set_wm_strut_partial(&ewmh, banner, strut);
    xcb_ewmh_set_wm_strut(&ewmh, banner, 0, 0, 0, strut.bottom);
}

void X11WindowSystem::undockBanner(WindowId banner) {
    if (d->broken() || banner == 0)
        return;
    // Zero reservations rather than none: some window managers (fluxbox) do
    // not notice a strut that is deleted.
    xcb_ewmh_set_wm_strut_partial(&d->ewmh, banner, xcb_ewmh_wm_strut_partial_t{});
    xcb_ewmh_set_wm_strut(&d->ewmh, banner, 0, 0, 0, 0);
    if (d->banner == banner)
        d->banner = 0;
    d->flush();
}

} // namespace brivana
