// X11WindowSystem reading the desktop: the client windows with their
// titles, states and frames, the monitors (RandR), the panels that reserve
// part of an edge, the work area and what the window manager supports; the
// scan that asks for all of it in two round trips, and one window's
// placement between scans.
#include "platform/x11/x11_connection.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace brivana {

// ---- property values ---------------------------------------------------------

std::vector<uint32_t> X11WindowSystem::Impl::values32(const xcb_get_property_reply_t* r) {
    // Yields nothing when the property is missing or not 32-bit; the value length is in bytes, so
    // a full 12-value strut (48 bytes) gives n = 12.
    if (!r || r->format != 32)
        return {};
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    const int n = xcb_get_property_value_length(r) / 4;
    return {v, v + n};
}

bool X11WindowSystem::Impl::contains(const std::vector<uint32_t>& v, xcb_atom_t atom) {
    return std::find(v.begin(), v.end(), atom) != v.end();
}

// Only 8-bit properties give text; a missing reply or any other format gives an empty string.
QString X11WindowSystem::Impl::text(const xcb_get_property_reply_t* r) const {
    if (!r || r->format != 8)
        return {};
    const char* v = static_cast<const char*>(xcb_get_property_value(r));
    int n = xcb_get_property_value_length(r);
    // Trailing NUL bytes are dropped so that a title stored with its terminator compares equal to
    // one without it.
    while (n > 0 && v[n - 1] == '\0')
        --n;
    // UTF8_STRING is decoded as UTF-8, and any other type (such as the plain STRING of WM_NAME) as
    // Latin-1.
    if (r->type == ewmh.UTF8_STRING)
        return QString::fromUtf8(v, n);
    return QString::fromLatin1(v, n);
}

// ---- one client --------------------------------------------------------------

ClientCookies X11WindowSystem::Impl::requestClient(xcb_window_t w) {
    // Queues nine requests without waiting. Property lengths are in 32-bit units: 64 for the title
    // (256 bytes), room for 32 state atoms and 16 type atoms, and the four frame extents.
    ClientCookies q;
    q.netName = property(w, ewmh._NET_WM_NAME, ewmh.UTF8_STRING, TitleLongs);
    q.wmName = xcb_icccm_get_wm_name(c, w);
    q.netState = property(w, ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 32);
    q.wmState = property(w, wmStateAtom, wmStateAtom, 2);
    q.extents = property(w, ewmh._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
    q.type = property(w, ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 16);
    q.attributes = xcb_get_window_attributes(c, w);
    q.geometry = xcb_get_geometry(c, w);
    q.position = xcb_translate_coordinates(c, w, root, 0, 0);
    sent();
    return q;
}

bool X11WindowSystem::Impl::readClient(xcb_window_t w, const ClientCookies& q, Client& out) {
    // Property replies may be null (the property is unset); values32 and text turn those into
    // empty values, so only the three window replies below are required.
    auto netName = reply(xcb_get_property_reply, q.netName);
    auto wmName = reply(xcb_get_property_reply, q.wmName);
    auto netState = reply(xcb_get_property_reply, q.netState);
    auto wmState = reply(xcb_get_property_reply, q.wmState);
    auto extents = reply(xcb_get_property_reply, q.extents);
    auto type = reply(xcb_get_property_reply, q.type);
    auto attributes = reply(xcb_get_window_attributes_reply, q.attributes);
    auto geometry = reply(xcb_get_geometry_reply, q.geometry);
    auto position = reply(xcb_translate_coordinates_reply, q.position);
    // A window that vanished between the request and the reply fails here, and the caller drops
    // it.
    if (!attributes || !geometry || !position)
        return false;

    TopWindow& t = out.window;
    t.id = w;
    t.title = text(netName.get());
    // WM_NAME is used when _NET_WM_NAME is unset or empty.
    if (t.title.isEmpty())
        t.title = text(wmName.get());
    t.visible = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    const std::vector<uint32_t> types = values32(type.get());
    // Desktop windows count as panels just like docks.
    t.panel = contains(types, ewmh._NET_WM_WINDOW_TYPE_DOCK) ||
              contains(types, ewmh._NET_WM_WINDOW_TYPE_DESKTOP);

    const std::vector<uint32_t> ext = values32(extents.get());
    // The extents are taken only when all four are set; otherwise `out.extents` keeps whatever the
    // caller passed in, which is zeros for a fresh Client.
    if (ext.size() == 4)
        out.extents = {static_cast<int32_t>(ext[0]), static_cast<int32_t>(ext[1]),
                       static_cast<int32_t>(ext[2]), static_cast<int32_t>(ext[3])};
    const Extents& e = out.extents;
    const int64_t border = geometry->border_width;
    WindowRect& r = t.placement.normal;
    // The translated origin lies inside the border, so the border and the frame extents are added
    // on each side to get the outer frame. For example, dst_x 100, border 1 and left extent 4 give
    // left 95; width 800 and right extent 4 give right 905.
    r.left = clamp32(position->dst_x - border - e.left);
    r.top = clamp32(position->dst_y - border - e.top);
    r.right = clamp32(position->dst_x + geometry->width + border + e.right);
    r.bottom = clamp32(position->dst_y + geometry->height + border + e.bottom);

    const std::vector<uint32_t> states = values32(netState.get());
    const std::vector<uint32_t> icccm = values32(wmState.get());
    // Minimised means _NET_WM_STATE_HIDDEN or an iconic first WM_STATE value.
    const bool hidden = contains(states, ewmh._NET_WM_STATE_HIDDEN) ||
                        (!icccm.empty() && icccm[0] == WmStateIconic);
    // Both directions must be set; a window maximised only vertically is reported Normal.
    const bool maximized = contains(states, ewmh._NET_WM_STATE_MAXIMIZED_VERT) &&
                           contains(states, ewmh._NET_WM_STATE_MAXIMIZED_HORZ);
    // Precedence: minimised over fullscreen over maximised.
    if (hidden)
        t.placement.state = WindowState::Minimized;
    else if (contains(states, ewmh._NET_WM_STATE_FULLSCREEN))
        t.placement.state = WindowState::Fullscreen;
    else if (maximized)
        t.placement.state = WindowState::Maximized;
    else
        t.placement.state = WindowState::Normal;
    // The frame's top-left corner in root coordinates; toMonitor shifts it together with the
    // rectangle.
    t.placement.maxX = r.left;
    t.placement.maxY = r.top;
    return true;
}

// ---- the monitor -------------------------------------------------------------

int64_t X11WindowSystem::Impl::overlap(const WindowRect& a, const WindowRect& b) {
    // Computed in 64 bits so that two 32-bit differences cannot overflow. Rectangles that only
    // touch or do not meet give 0; for example x 0–100 against 50–200 gives a width of 50.
    const int64_t w = std::min(a.right, b.right) - int64_t{std::max(a.left, b.left)};
    const int64_t h = std::min(a.bottom, b.bottom) - int64_t{std::max(a.top, b.top)};
    return w > 0 && h > 0 ? w * h : 0;
}

bool X11WindowSystem::Impl::onMonitor(const WindowRect& r) const {
    // A window with no part on the primary is never reported.
    const int64_t here = overlap(r, monitor);
    if (here == 0)
        return false;
    // A monitor that takes in the whole primary (a cloned output, or the
    // screen's own output beside monitors split from it) is no other place:
    // a maximised window whose frame reaches past the primary's edge would
    // otherwise lie more on it.
    const auto takesIn = [](const WindowRect& outer, const WindowRect& inner) {
        return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
               outer.bottom >= inner.bottom;
    };
    // Ties go to the primary. A window with 1000 px² on the primary and 1200 on a side monitor is
    // off it; the same window on a monitor that contains the whole primary stays on.
    return std::none_of(monitors.begin(), monitors.end(), [&](const WindowRect& m) {
        return !takesIn(m, monitor) && overlap(r, m) > here;
    });
}

void X11WindowSystem::Impl::toMonitor(WindowPlacement& p) const {
    // Shifts into the primary's coordinates: with the monitor at x 1920, a window at 2000 becomes
    // 80.
    p.normal = {p.normal.left - monitor.left, p.normal.top - monitor.top,
                p.normal.right - monitor.left, p.normal.bottom - monitor.top};
    p.maxX -= monitor.left;
    p.maxY -= monitor.top;
}

void X11WindowSystem::Impl::findMonitors() {
    // Cleared first, so a failed read is not retried until a RandR event or a root size change
    // sets the flag again; until then the whole root window stands in as the monitor.
    readMonitors = false;
    monitors.clear();
    monitor = {0, 0, rootWidth, rootHeight};
    if (randrEvents == 0)
        return;
    // Asks only for active monitors.
    const xcb_randr_get_monitors_cookie_t q = xcb_randr_get_monitors(c, root, 1);
    sent();
    auto r = reply(xcb_randr_get_monitors_reply, q);
    if (!r)
        return;
    bool primary = false;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        const WindowRect rect{m->x, m->y, m->x + m->width, m->y + m->height};
        // Entries with no width or height are skipped, so they can be neither the primary nor the
        // fallback.
        if (rect.width() <= 0 || rect.height() <= 0)
            continue;
        monitors.push_back(rect);
        // The first valid monitor is taken provisionally and replaced by the first one marked
        // primary; later primaries are ignored. For A (not primary), B (primary), C (primary), the
        // result is B.
        if ((m->primary && !primary) || monitors.size() == 1) {
            monitor = rect;
            primary = primary || m->primary;
        }
    }
}

PositionCookies X11WindowSystem::Impl::requestPosition(xcb_window_t w) {
    // Queued in one batch; readPosition reads all three replies before it looks at any.
    PositionCookies q{xcb_get_geometry(c, w), xcb_translate_coordinates(c, w, root, 0, 0),
                      xcb_get_window_attributes(c, w)};
    sent();
    return q;
}

std::optional<WindowRect> X11WindowSystem::Impl::readPosition(const PositionCookies& q) {
    auto geometry = reply(xcb_get_geometry_reply, q.geometry);
    auto position = reply(xcb_translate_coordinates_reply, q.position);
    auto attributes = reply(xcb_get_window_attributes_reply, q.attributes);
    // Only the border is added here, not frame extents; the rectangle is the window's own outline
    // on the root.
    if (!geometry || !position || !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    const int32_t b = geometry->border_width;
    return WindowRect{position->dst_x - b, position->dst_y - b,
                      position->dst_x + geometry->width + b,
                      position->dst_y + geometry->height + b};
}

// ---- the window manager ------------------------------------------------------

void X11WindowSystem::Impl::readSupportedRequests() {
    // Up to 1024 supported atoms.
    const xcb_get_property_cookie_t q = property(root, ewmh._NET_SUPPORTED, XCB_ATOM_ATOM, 1024);
    sent();
    auto atoms = reply(xcb_get_property_reply, q);
    if (!atoms || atoms->format != 32 || xcb_get_property_value_length(atoms.get()) == 0)
        return; // no window manager yet: read at a later scan
    // Read only once, after a window manager first publishes the list.
    readSupported = false;
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(atoms.get()));
    const auto* last = first + xcb_get_property_value_length(atoms.get()) / 4;
    // Move requests go through _NET_MOVERESIZE_WINDOW only when the window manager lists it.
    moveResizeMessages = std::find(first, last, ewmh._NET_MOVERESIZE_WINDOW) != last;
}

// ---- the panels --------------------------------------------------------------

void X11WindowSystem::Impl::findPanels() {
    // Breadth-first walk, one batch and one round trip per level. The root (depth 0) is only asked
    // for its children, depths 1–3 for their properties, and depth 3 has no children asked, so
    // windows up to three levels below the root are examined.
    lookForPanels = false;
    panels.clear();
    std::vector<xcb_window_t> level{root};
    for (int depth = 0; depth <= 3 && !level.empty(); ++depth) {
        struct Cookies {
            xcb_query_tree_cookie_t tree;
            xcb_get_property_cookie_t partial, strut, type, pid;
        };
        std::vector<Cookies> cookies(level.size());
        for (size_t i = 0; i < level.size(); ++i) {
            const xcb_window_t w = level[i];
            if (depth < 3)
                cookies[i].tree = xcb_query_tree(c, w);
            if (depth > 0) {
                cookies[i].partial = property(w, ewmh._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 12);
                cookies[i].strut = property(w, ewmh._NET_WM_STRUT, XCB_ATOM_CARDINAL, 4);
                cookies[i].type = property(w, ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 16);
                cookies[i].pid = property(w, ewmh._NET_WM_PID, XCB_ATOM_CARDINAL, 1);
            }
        }
        sent();
        std::vector<xcb_window_t> next;
        for (size_t i = 0; i < level.size(); ++i) {
            const xcb_window_t w = level[i];
            if (depth < 3) {
                // A window that went away gives no tree reply and adds no children.
                if (auto tree = reply(xcb_query_tree_reply, cookies[i].tree)) {
                    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
                    next.insert(next.end(), kids,
                                kids + xcb_query_tree_children_length(tree.get()));
                }
            }
            if (depth == 0)
                continue;
            auto partial = reply(xcb_get_property_reply, cookies[i].partial);
            auto strut = reply(xcb_get_property_reply, cookies[i].strut);
            auto type = reply(xcb_get_property_reply, cookies[i].type);
            auto pid = reply(xcb_get_property_reply, cookies[i].pid);
            const std::vector<uint32_t> pidValue = values32(pid.get());
            // The banner and any window that carries this process's PID are skipped; windows
            // without a PID are kept.
            if (w == banner || (!pidValue.empty() && pidValue[0] == ownPid))
                continue;
            Panel panel{w, values32(partial.get()),
                        contains(values32(type.get()), ewmh._NET_WM_WINDOW_TYPE_DOCK)};
            // A partial strut counts only with all 12 values. Otherwise the plain strut is used,
            // and fewer than 4 values of that means no strut at all.
            if (panel.strut.size() < 12) {
                panel.strut = values32(strut.get());
                if (panel.strut.size() < 4)
                    panel.strut.clear();
            }
            // A kept panel is watched, so its property changes reach handle() and set
            // lookForPanels again.
            if (!panel.strut.empty() || panel.dock) {
                panels.push_back(std::move(panel));
                watch(w);
            }
        }
        level = std::move(next);
    }
}

int32_t
X11WindowSystem::Impl::bottomReserve(const std::vector<std::optional<WindowRect>>& panelRects,
                                     const xcb_get_property_reply_t* workArea, uint32_t desktop) {
    // panelRects must run parallel to panels: scan builds it from the same list, after findPanels
    // has run.
    x11::EdgeReading desk;
    desk.rootWidth = rootWidth;
    desk.rootHeight = rootHeight;
    desk.monitor = monitor;
    for (size_t i = 0; i < panels.size(); ++i)
        desk.panels.push_back({panels[i].strut, panels[i].dock, panelRects[i]});
    const std::vector<uint32_t> area = values32(workArea);
    // The work area holds four values per workspace. Workspace 2 needs at least 12 values and
    // takes values 8–11; the 256 values scan asks for cover 64 workspaces, so scan passes 0 for an
    // index above 63.
    if (area.size() >= 4 * (size_t{desktop} + 1))
        desk.workArea =
            std::vector<uint32_t>(area.begin() + 4 * desktop, area.begin() + 4 * desktop + 4);
    // BottomReserve may set fromMonitorBottom. The strut is rewritten only when it turns from
    // false to true, so this happens once and not at every scan.
    const bool fromMonitorBefore = own.fromMonitorBottom;
    const int32_t reserve = x11::BottomReserve(desk, own);
    // The window manager turned out to count struts from the monitor's
    // bottom: the banner's strut as written reserves too much there.
    if (own.fromMonitorBottom && !fromMonitorBefore && banner != 0) {
        writeBannerStrut();
        flush();
    }
    return reserve;
}

// ---- scanning ----------------------------------------------------------------

DesktopSnapshot X11WindowSystem::scan() {
    // Events already sent are drained before the flags are cleared, so they count toward this
    // scan; the listener may fire again from here on.
    DesktopSnapshot s;
    ++d->counters.scans;
    d->drain();
    d->dirty = false; // what arrives from here on counts for the next scan
    d->told = false;
    d->touched.clear();
    // Reports the reserved band in monitor coordinates: height 1080 and reserve 40 give a band
    // from 1040 to 1080. On a broken connection the last scan's reserve is reported.
    const auto describeMonitor = [&] {
        s.dockRefused = d->dockRefused;
        s.screenWidth = d->monitor.width();
        s.screenHeight = d->monitor.height();
        s.originX = d->monitor.left;
        s.originY = d->monitor.top;
        if (d->reserve > 0)
            s.taskbar = WindowRect{0, s.screenHeight - d->reserve, s.screenWidth, s.screenHeight};
    };
    if (d->broken()) {
        describeMonitor();
        return s;
    }
    // The monitor must be known before the reserve is worked out below.
    if (d->readMonitors)
        d->findMonitors();
    if (d->lookForPanels)
        d->findPanels();
    if (d->readSupported)
        d->readSupportedRequests();
    if (d->bannerMoved)
        d->placeBannerAgain();

    // First trip: the stacking order, the screen, the work area and the docks.
    const xcb_get_property_cookie_t listCookie =
        d->property(d->root, d->ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, 4096);
    // Everything from here to the sent() below is one batch, so the first trip costs a single
    // round trip.
    const xcb_get_geometry_cookie_t rootCookie = xcb_get_geometry(d->c, d->root);
    const xcb_get_property_cookie_t areaCookie =
        d->property(d->root, d->ewmh._NET_WORKAREA, XCB_ATOM_CARDINAL, 256);
    const xcb_get_property_cookie_t desktopCookie =
        d->property(d->root, d->ewmh._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    std::vector<std::optional<PositionCookies>> panelCookies;
    for (const Impl::Panel& p : d->panels)
        panelCookies.push_back(p.dock ? std::optional(d->requestPosition(p.window)) : std::nullopt);
    d->sent();
    auto list = d->reply(xcb_get_property_reply, listCookie);
    if (auto rootGeometry = d->reply(xcb_get_geometry_reply, rootCookie)) {
        // A new root size makes the next scan reread the monitors, and dirty ensures that a next
        // scan comes.
        if (rootGeometry->width != d->rootWidth || rootGeometry->height != d->rootHeight) {
            d->rootWidth = rootGeometry->width;
            d->rootHeight = rootGeometry->height;
            d->readMonitors = true; // read at the next scan, which this change brings
            d->dirty = true;
        }
    }
    // Without RandR, the monitor follows the root size right away.
    if (d->monitors.empty() && d->randrEvents == 0)
        d->monitor = {0, 0, d->rootWidth, d->rootHeight};
    auto area = d->reply(xcb_get_property_reply, areaCookie);
    const std::vector<uint32_t> desktop =
        Impl::values32(d->reply(xcb_get_property_reply, desktopCookie).get());
    std::vector<std::optional<WindowRect>> panelRects;
    for (const auto& q : panelCookies)
        panelRects.push_back(q ? d->readPosition(*q) : std::nullopt);
    // A missing workspace index, or one above 63, falls back to workspace 0.
    d->reserve = d->bottomReserve(panelRects, area.get(),
                                  desktop.empty() || desktop[0] > 63 ? 0 : desktop[0]);
    describeMonitor();

    // Second trip: everything about every client, top of the stack first;
    // the windows on the monitor are reported, in its coordinates.
    std::vector<xcb_window_t> ids;
    // The stacking list is ordered bottom to top, so it is reversed to put the top first.
    for (uint32_t w : Impl::values32(list.get()))
        ids.push_back(w);
    std::reverse(ids.begin(), ids.end());
    std::vector<ClientCookies> cookies;
    cookies.reserve(ids.size());
    // watch selects events only the first time it sees a window. All requests go out before any
    // reply is read, which makes this the second round trip.
    for (xcb_window_t w : ids) {
        d->watch(w);
        cookies.push_back(d->requestClient(w));
    }
    std::unordered_map<xcb_window_t, Client> clients;
    for (size_t i = 0; i < ids.size(); ++i) {
        Client client;
        // Gone windows are dropped from both the snapshot and the cache. Windows off the primary
        // are still cached, so placement can answer for them.
        if (d->readClient(ids[i], cookies[i], client)) {
            if (d->onMonitor(client.window.placement.normal)) {
                TopWindow w = client.window;
                d->toMonitor(w.placement);
                s.windows.push_back(std::move(w));
            }
            clients.emplace(ids[i], std::move(client));
        }
    }
    d->clients = std::move(clients);
    return s;
}

// Drains first, so events that have arrived can mark the cache stale.
bool X11WindowSystem::placement(WindowId window, WindowPlacement& out) {
    if (d->broken())
        return false;
    d->drain();
    // The cache is used only when nothing has mattered since the scan and the window was not moved
    // or sized in between. The cached placement is in root coordinates and is converted on each
    // call.
    if (!d->dirty && !d->touched.contains(window)) {
        if (auto it = d->clients.find(window); it != d->clients.end()) {
            out = it->second.window.placement;
            d->toMonitor(out);
            return true;
        }
    }
    // Otherwise the window is asked fresh (one round trip), and the cache entry is replaced.
    // Unlike scan, this does not check whether the window is on the primary.
    const ClientCookies q = d->requestClient(window);
    Client client;
    if (!d->readClient(window, q, client))
        return false;
    d->clients[window] = client;
    out = client.window.placement;
    d->toMonitor(out);
    return true;
}

} // namespace brivana
