#include "platform/x11/x11_window_system.h"

#include "platform/x11/reserved_edges.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brivana {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XPtr = std::unique_ptr<T, FreeDeleter>;

// Enough for the part of a title the tracking looks at.
constexpr uint32_t TitleLongs = 64;

// ICCCM WM_STATE values.
constexpr uint32_t WmStateIconic = 3;

// Sums of X coordinates and property values, kept inside 32 bits.
int32_t clamp32(int64_t v) {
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

} // namespace

struct X11WindowSystem::Impl {
    xcb_connection_t* c = nullptr;
    xcb_ewmh_connection_t ewmh{};
    int screenNumber = 0;
    xcb_window_t root = 0;
    xcb_atom_t wmStateAtom = XCB_ATOM_NONE;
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

    std::unordered_map<xcb_window_t, Client> clients; // as the last scan saw them
    std::unordered_set<xcb_window_t> touched;         // moved or sized since the last scan
    std::unordered_set<xcb_window_t> watched;         // windows whose events we selected

    ~Impl() {
        incoming.reset(); // before the connection's socket closes
        if (c) {
            xcb_ewmh_connection_wipe(&ewmh);
            xcb_disconnect(c);
        }
    }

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

    // ---- events ----
    bool matters(xcb_atom_t atom) const {
        return atom == ewmh._NET_CLIENT_LIST_STACKING || atom == ewmh._NET_CLIENT_LIST ||
               atom == ewmh._NET_WM_NAME || atom == XCB_ATOM_WM_NAME ||
               atom == ewmh._NET_WM_STATE || atom == wmStateAtom ||
               atom == ewmh._NET_FRAME_EXTENTS || atom == ewmh._NET_WORKAREA ||
               atom == ewmh._NET_CURRENT_DESKTOP || reservation(atom);
    }
    bool reservation(xcb_atom_t atom) const {
        return atom == ewmh._NET_WM_STRUT || atom == ewmh._NET_WM_STRUT_PARTIAL ||
               atom == ewmh._NET_WM_WINDOW_TYPE;
    }

    // Handles every event the server has sent (reads the connection).
    void drain() {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            ++counters.events;
            handle(ev);
            std::free(ev);
        }
    }
    // Handles the events already read while waiting for replies; no system call.
    void drainQueued() {
        while (xcb_generic_event_t* ev = xcb_poll_for_queued_event(c)) {
            ++counters.events;
            handle(ev);
            std::free(ev);
        }
    }
    // Tells the listener of a change it has not been told of since the last scan.
    void tell() {
        if (dirty && !told && listener) {
            told = true;
            listener();
        }
    }

    void handle(const xcb_generic_event_t* ev) {
        const uint8_t type = ev->response_type & 0x7f;
        if (randrEvents != 0 && (type == randrEvents + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                 type == randrEvents + XCB_RANDR_NOTIFY)) {
            readMonitors = true;
            lookForPanels = true;
            dirty = true;
            return;
        }
        switch (type) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
            if (matters(e->atom))
                dirty = true;
            if (reservation(e->atom) && e->window != banner)
                lookForPanels = true;
            break;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
            dirty = true;
            if (reinterpret_cast<const xcb_map_notify_event_t*>(ev)->window != banner)
                lookForPanels = true;
            break;
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(ev);
            watched.erase(e->window);
            lookForPanels = true;
            dirty = true;
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
        case XCB_REPARENT_NOTIFY:
            if (banner != 0 &&
                reinterpret_cast<const xcb_configure_notify_event_t*>(ev)->window == banner)
                bannerMoved = true;
            dirty = true;
            break;
        case XCB_GRAVITY_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
            dirty = true;
            break;
        default:
            // Errors of requests on windows that went away, and everything else.
            break;
        }
    }

    void watch(xcb_window_t w) {
        if (watched.insert(w).second) {
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
        }
    }

    // ---- property values ----
    static std::vector<uint32_t> values32(const xcb_get_property_reply_t* r) {
        if (!r || r->format != 32)
            return {};
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        const int n = xcb_get_property_value_length(r) / 4;
        return {v, v + n};
    }
    static bool contains(const std::vector<uint32_t>& v, xcb_atom_t atom) {
        return std::find(v.begin(), v.end(), atom) != v.end();
    }
    QString text(const xcb_get_property_reply_t* r) const {
        if (!r || r->format != 8)
            return {};
        const char* v = static_cast<const char*>(xcb_get_property_value(r));
        int n = xcb_get_property_value_length(r);
        while (n > 0 && v[n - 1] == '\0')
            --n;
        if (r->type == ewmh.UTF8_STRING)
            return QString::fromUtf8(v, n);
        return QString::fromLatin1(v, n);
    }

    xcb_get_property_cookie_t property(xcb_window_t w, xcb_atom_t atom, xcb_atom_t type,
                                       uint32_t longs) {
        return xcb_get_property(c, 0, w, atom, type, 0, longs);
    }

    // ---- one client ----
    ClientCookies requestClient(xcb_window_t w) {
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

    // Reads every reply of the batch (so none is left behind); false when the window is gone.
    bool readClient(xcb_window_t w, const ClientCookies& q, Client& out) {
        auto netName = reply(xcb_get_property_reply, q.netName);
        auto wmName = reply(xcb_get_property_reply, q.wmName);
        auto netState = reply(xcb_get_property_reply, q.netState);
        auto wmState = reply(xcb_get_property_reply, q.wmState);
        auto extents = reply(xcb_get_property_reply, q.extents);
        auto type = reply(xcb_get_property_reply, q.type);
        auto attributes = reply(xcb_get_window_attributes_reply, q.attributes);
        auto geometry = reply(xcb_get_geometry_reply, q.geometry);
        auto position = reply(xcb_translate_coordinates_reply, q.position);
        if (!attributes || !geometry || !position)
            return false;

        TopWindow& t = out.window;
        t.id = w;
        t.title = text(netName.get());
        if (t.title.isEmpty())
            t.title = text(wmName.get());
        t.visible = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        const std::vector<uint32_t> types = values32(type.get());
        t.panel = contains(types, ewmh._NET_WM_WINDOW_TYPE_DOCK) ||
                  contains(types, ewmh._NET_WM_WINDOW_TYPE_DESKTOP);

        const std::vector<uint32_t> ext = values32(extents.get());
        if (ext.size() == 4)
            out.extents = {static_cast<int32_t>(ext[0]), static_cast<int32_t>(ext[1]),
                           static_cast<int32_t>(ext[2]), static_cast<int32_t>(ext[3])};
        const Extents& e = out.extents;
        const int64_t border = geometry->border_width;
        WindowRect& r = t.placement.normal;
        r.left = clamp32(position->dst_x - border - e.left);
        r.top = clamp32(position->dst_y - border - e.top);
        r.right = clamp32(position->dst_x + geometry->width + border + e.right);
        r.bottom = clamp32(position->dst_y + geometry->height + border + e.bottom);

        const std::vector<uint32_t> states = values32(netState.get());
        const std::vector<uint32_t> icccm = values32(wmState.get());
        const bool hidden = contains(states, ewmh._NET_WM_STATE_HIDDEN) ||
                            (!icccm.empty() && icccm[0] == WmStateIconic);
        const bool maximized = contains(states, ewmh._NET_WM_STATE_MAXIMIZED_VERT) &&
                               contains(states, ewmh._NET_WM_STATE_MAXIMIZED_HORZ);
        if (hidden)
            t.placement.state = WindowState::Minimized;
        else if (contains(states, ewmh._NET_WM_STATE_FULLSCREEN))
            t.placement.state = WindowState::Fullscreen;
        else if (maximized)
            t.placement.state = WindowState::Maximized;
        else
            t.placement.state = WindowState::Normal;
        t.placement.maxX = r.left;
        t.placement.maxY = r.top;
        return true;
    }

    // ---- the monitor ----
    // How much of a rectangle lies on a monitor.
    static int64_t overlap(const WindowRect& a, const WindowRect& b) {
        const int64_t w = std::min(a.right, b.right) - int64_t{std::max(a.left, b.left)};
        const int64_t h = std::min(a.bottom, b.bottom) - int64_t{std::max(a.top, b.top)};
        return w > 0 && h > 0 ? w * h : 0;
    }
    // A window belongs to the monitor that holds the largest part of it.
    bool onMonitor(const WindowRect& r) const {
        const int64_t here = overlap(r, monitor);
        if (here == 0)
            return false;
        return std::none_of(monitors.begin(), monitors.end(),
                            [&](const WindowRect& m) { return overlap(r, m) > here; });
    }
    void toMonitor(WindowPlacement& p) const {
        p.normal = {p.normal.left - monitor.left, p.normal.top - monitor.top,
                    p.normal.right - monitor.left, p.normal.bottom - monitor.top};
        p.maxX -= monitor.left;
        p.maxY -= monitor.top;
    }

    // The primary monitor as RandR tells it (else the first one, else the
    // whole root window).
    void findMonitors() {
        readMonitors = false;
        monitors.clear();
        monitor = {0, 0, rootWidth, rootHeight};
        if (randrEvents == 0)
            return;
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
            if (rect.width() <= 0 || rect.height() <= 0)
                continue;
            monitors.push_back(rect);
            if ((m->primary && !primary) || monitors.size() == 1) {
                monitor = rect;
                primary = primary || m->primary;
            }
        }
    }

    PositionCookies requestPosition(xcb_window_t w) {
        PositionCookies q{xcb_get_geometry(c, w), xcb_translate_coordinates(c, w, root, 0, 0),
                          xcb_get_window_attributes(c, w)};
        sent();
        return q;
    }
    // The window's rectangle on the root window, border included; nullopt when gone or unmapped.
    std::optional<WindowRect> readPosition(const PositionCookies& q) {
        auto geometry = reply(xcb_get_geometry_reply, q.geometry);
        auto position = reply(xcb_translate_coordinates_reply, q.position);
        auto attributes = reply(xcb_get_window_attributes_reply, q.attributes);
        if (!geometry || !position || !attributes ||
            attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return std::nullopt;
        const int32_t b = geometry->border_width;
        return WindowRect{position->dst_x - b, position->dst_y - b,
                          position->dst_x + geometry->width + b,
                          position->dst_y + geometry->height + b};
    }

    // ---- the window manager ----
    void readSupportedRequests() {
        const xcb_get_property_cookie_t q =
            property(root, ewmh._NET_SUPPORTED, XCB_ATOM_ATOM, 1024);
        sent();
        auto atoms = reply(xcb_get_property_reply, q);
        if (!atoms || atoms->format != 32 || xcb_get_property_value_length(atoms.get()) == 0)
            return; // no window manager yet: read at a later scan
        readSupported = false;
        const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(atoms.get()));
        const auto* last = first + xcb_get_property_value_length(atoms.get()) / 4;
        moveResizeMessages = std::find(first, last, ewmh._NET_MOVERESIZE_WINDOW) != last;
    }

    // The banner stands elsewhere than placed: asked once more, as its own
    // program would, up to a few times.
    void placeBannerAgain() {
        bannerMoved = false;
        if (banner == 0 || bannerPlaceRequests >= 3)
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
        ++bannerPlaceRequests;
        configure(banner, bannerPlace);
    }
    // A configure request: x, y the frame's top-left corner, the size the window's own.
    void configure(xcb_window_t w, const WindowRect& r) {
        const uint32_t values[] = {
            static_cast<uint32_t>(std::clamp<int64_t>(r.left, -32768, 32767)),
            static_cast<uint32_t>(std::clamp<int64_t>(r.top, -32768, 32767)),
            static_cast<uint32_t>(std::clamp(r.width(), 1, 32767)),
            static_cast<uint32_t>(std::clamp(r.height(), 1, 32767))};
        xcb_configure_window(c, w,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        flush();
    }

    // ---- the panels ----
    // Other clients that reserve part of an edge, and dock windows, found by
    // walking the window tree (a window manager's own panel is often not in
    // the client list). Never one of ours.
    void findPanels() {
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
                    cookies[i].partial =
                        property(w, ewmh._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 12);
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
                if (w == banner || (!pidValue.empty() && pidValue[0] == ownPid))
                    continue;
                Panel panel{w, values32(partial.get()),
                            contains(values32(type.get()), ewmh._NET_WM_WINDOW_TYPE_DOCK)};
                if (panel.strut.size() < 12) {
                    panel.strut = values32(strut.get());
                    if (panel.strut.size() < 4)
                        panel.strut.clear();
                }
                if (!panel.strut.empty() || panel.dock) {
                    panels.push_back(std::move(panel));
                    watch(w);
                }
            }
            level = std::move(next);
        }
    }

    // The bottom band of the monitor that the panels reserve (see BottomReserve).
    int32_t bottomReserve(const std::vector<std::optional<WindowRect>>& panelRects,
                          const xcb_get_property_reply_t* workArea, uint32_t desktop) {
        x11::EdgeReading desk;
        desk.rootWidth = rootWidth;
        desk.rootHeight = rootHeight;
        desk.monitor = monitor;
        for (size_t i = 0; i < panels.size(); ++i)
            desk.panels.push_back({panels[i].strut, panels[i].dock, panelRects[i]});
        const std::vector<uint32_t> area = values32(workArea);
        if (area.size() >= 4 * (size_t{desktop} + 1))
            desk.workArea = std::vector<uint32_t>(area.begin() + 4 * desktop,
                                                  area.begin() + 4 * desktop + 4);
        return x11::BottomReserve(desk, own);
    }

    void flush() { xcb_flush(c); }
};

// ---- opening -----------------------------------------------------------------

std::unique_ptr<X11WindowSystem> X11WindowSystem::open(const char* displayName) {
    auto d = std::make_unique<Impl>();
    d->c = xcb_connect(displayName, &d->screenNumber);
    if (xcb_connection_has_error(d->c)) {
        xcb_disconnect(d->c);
        d->c = nullptr;
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->c));
    for (int i = 0; i < d->screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return nullptr;
    d->root = it.data->root;
    d->rootWidth = it.data->width_in_pixels;
    d->rootHeight = it.data->height_in_pixels;

    // Every atom in one go: the EWMH set and the ICCCM state.
    xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(d->c, &d->ewmh);
    const char* const wmState = "WM_STATE";
    const xcb_intern_atom_cookie_t stateCookie =
        xcb_intern_atom(d->c, 0, static_cast<uint16_t>(std::strlen(wmState)), wmState);
    d->sent();
    d->waiting();
    xcb_generic_error_t* error = nullptr;
    const bool ewmhOk = xcb_ewmh_init_atoms_replies(&d->ewmh, ewmhCookies, &error) != 0;
    std::free(error);
    auto state = d->reply(xcb_intern_atom_reply, stateCookie);
    if (!ewmhOk || !state) {
        if (ewmhOk)
            xcb_ewmh_connection_wipe(&d->ewmh);
        xcb_disconnect(d->c);
        d->c = nullptr;
        return nullptr;
    }
    d->wmStateAtom = state->atom;

    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                          XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(d->c, d->root, XCB_CW_EVENT_MASK, &mask);

    // Monitors and their changes, where the server has RandR 1.5.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(d->c, &xcb_randr_id);
    if (randr && randr->present) {
        const xcb_randr_query_version_cookie_t q = xcb_randr_query_version(d->c, 1, 5);
        d->sent();
        auto version = d->reply(xcb_randr_query_version_reply, q);
        if (version && (version->major_version > 1 || version->minor_version >= 5)) {
            d->randrEvents = randr->first_event;
            xcb_randr_select_input(d->c, d->root,
                                   XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        }
    }
    d->flush();
    return std::unique_ptr<X11WindowSystem>(new X11WindowSystem(std::move(d)));
}

X11WindowSystem::X11WindowSystem(std::unique_ptr<Impl> impl) : d(std::move(impl)) {
    // With an event loop, events are read as they arrive and the listener
    // hears of those that matter; a pass then only looks at what was read
    // (without one, each check reads the connection).
    if (QCoreApplication::instance()) {
        d->incoming =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->c), QSocketNotifier::Read);
        Impl* impl = d.get();
        QObject::connect(d->incoming.get(), &QSocketNotifier::activated, [impl] {
            if (!impl->broken()) {
                impl->drain();
                impl->tell();
            } else {
                impl->incoming->setEnabled(false);
            }
        });
        // Events that arrived while a request waited for its reply were read
        // off the socket then and wait in the connection's queue, where the
        // socket notifier never sees them: they are looked at each time the
        // event loop is about to sleep (no system call).
        if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
            QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, d->incoming.get(),
                             [impl] {
                                 if (!impl->broken()) {
                                     impl->drainQueued();
                                     impl->tell();
                                 }
                             });
        }
    }
}

void X11WindowSystem::setChangeListener(std::function<void()> listener) {
    d->listener = std::move(listener);
    d->told = false;
}
X11WindowSystem::~X11WindowSystem() = default;

X11WindowSystem::Counters X11WindowSystem::counters() const {
    return d->counters;
}

void X11WindowSystem::sync() {
    if (d->broken())
        return;
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(d->c);
    d->sent();
    d->reply(xcb_get_input_focus_reply, cookie);
}

// ---- scanning ----------------------------------------------------------------

DesktopSnapshot X11WindowSystem::scan() {
    DesktopSnapshot s;
    ++d->counters.scans;
    d->drain();
    d->dirty = false; // what arrives from here on counts for the next scan
    d->told = false;
    d->touched.clear();
    const auto describeMonitor = [&] {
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
        if (rootGeometry->width != d->rootWidth || rootGeometry->height != d->rootHeight) {
            d->rootWidth = rootGeometry->width;
            d->rootHeight = rootGeometry->height;
            d->readMonitors = true; // read at the next scan, which this change brings
            d->dirty = true;
        }
    }
    if (d->monitors.empty() && d->randrEvents == 0)
        d->monitor = {0, 0, d->rootWidth, d->rootHeight};
    auto area = d->reply(xcb_get_property_reply, areaCookie);
    const std::vector<uint32_t> desktop =
        Impl::values32(d->reply(xcb_get_property_reply, desktopCookie).get());
    std::vector<std::optional<WindowRect>> panelRects;
    for (const auto& q : panelCookies)
        panelRects.push_back(q ? d->readPosition(*q) : std::nullopt);
    d->reserve = d->bottomReserve(panelRects, area.get(),
                                  desktop.empty() || desktop[0] > 63 ? 0 : desktop[0]);
    describeMonitor();

    // Second trip: everything about every client, top of the stack first;
    // the windows on the monitor are reported, in its coordinates.
    std::vector<xcb_window_t> ids;
    for (uint32_t w : Impl::values32(list.get()))
        ids.push_back(w);
    std::reverse(ids.begin(), ids.end());
    std::vector<ClientCookies> cookies;
    cookies.reserve(ids.size());
    for (xcb_window_t w : ids) {
        d->watch(w);
        cookies.push_back(d->requestClient(w));
    }
    std::unordered_map<xcb_window_t, Client> clients;
    for (size_t i = 0; i < ids.size(); ++i) {
        Client client;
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

bool X11WindowSystem::changedSinceLastScan() {
    if (d->broken())
        return false;
    if (d->incoming)
        d->drainQueued();
    else
        d->drain();
    return d->dirty;
}

bool X11WindowSystem::placement(WindowId window, WindowPlacement& out) {
    if (d->broken())
        return false;
    d->drain();
    if (!d->dirty && !d->touched.contains(window)) {
        if (auto it = d->clients.find(window); it != d->clients.end()) {
            out = it->second.window.placement;
            d->toMonitor(out);
            return true;
        }
    }
    const ClientCookies q = d->requestClient(window);
    Client client;
    if (!d->readClient(window, q, client))
        return false;
    d->clients[window] = client;
    out = client.window.placement;
    d->toMonitor(out);
    return true;
}

// ---- requests ----------------------------------------------------------------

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
    d->banner = banner;
    const int32_t reserve = std::max(0, reserveBottom);
    d->own.made.insert(reserve);
    // A panel: its type, every workspace, above normal windows, in no task
    // bar or pager. Set before the window is mapped, where the window manager
    // reads them.
    xcb_atom_t dock = d->ewmh._NET_WM_WINDOW_TYPE_DOCK;
    xcb_ewmh_set_wm_window_type(&d->ewmh, banner, 1, &dock);
    xcb_ewmh_set_wm_desktop(&d->ewmh, banner, 0xFFFFFFFF);
    xcb_atom_t states[] = {d->ewmh._NET_WM_STATE_STICKY, d->ewmh._NET_WM_STATE_SKIP_TASKBAR,
                           d->ewmh._NET_WM_STATE_SKIP_PAGER, d->ewmh._NET_WM_STATE_ABOVE};
    xcb_ewmh_set_wm_state(&d->ewmh, banner, 4, states);

    // The reservation counts from the root window's bottom edge, across the
    // monitor's width.
    const WindowRect& m = d->monitor;
    xcb_ewmh_wm_strut_partial_t strut{};
    strut.bottom =
        static_cast<uint32_t>(std::max<int64_t>(0, int64_t{reserve} + d->rootHeight - m.bottom));
    strut.bottom_start_x = static_cast<uint32_t>(std::max(0, m.left));
    strut.bottom_end_x = static_cast<uint32_t>(std::max(m.left, m.right - 1));
    xcb_ewmh_set_wm_strut_partial(&d->ewmh, banner, strut);
    xcb_ewmh_set_wm_strut(&d->ewmh, banner, 0, 0, 0, strut.bottom);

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

std::unique_ptr<WindowSystem> OpenWindowSystem(const QString& qtPlatformName) {
    if (qtPlatformName != QLatin1String("xcb"))
        return nullptr;
    return X11WindowSystem::open();
}

QByteArray DockingPlatform(const QByteArray& waylandDisplay, const QByteArray& display,
                           const QByteArray& userPlatform) {
    if (!userPlatform.isEmpty() || waylandDisplay.isEmpty() || display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

} // namespace brivana
