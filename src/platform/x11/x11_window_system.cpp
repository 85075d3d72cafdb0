#include "platform/x11/x11_window_system.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

    bool dirty = true;          // an event that matters arrived since the last scan
    bool lookForTaskbar = true; // no taskbar known and the desktop changed since the last search
    xcb_window_t taskbar = 0;
    xcb_window_t banner = 0;
    int32_t screenWidth = 0, screenHeight = 0;

    std::unordered_map<xcb_window_t, Client> clients; // as the last scan saw them
    std::unordered_set<xcb_window_t> touched;         // moved or sized since the last scan
    std::unordered_set<xcb_window_t> watched;         // windows whose events we selected

    ~Impl() {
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
               atom == ewmh._NET_FRAME_EXTENTS || atom == ewmh._NET_WM_WINDOW_TYPE ||
               atom == ewmh._NET_WM_STRUT || atom == ewmh._NET_WM_STRUT_PARTIAL;
    }

    void drain() {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            ++counters.events;
            handle(ev);
            std::free(ev);
        }
    }

    void handle(const xcb_generic_event_t* ev) {
        switch (ev->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY:
            if (matters(reinterpret_cast<const xcb_property_notify_event_t*>(ev)->atom))
                dirty = true;
            break;
        case XCB_MAP_NOTIFY:
            dirty = true;
            lookForTaskbar = lookForTaskbar || taskbar == 0;
            break;
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(ev);
            watched.erase(e->window);
            if (e->window == taskbar) {
                taskbar = 0;
                lookForTaskbar = true;
            }
            dirty = true;
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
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
        t.placement.showCmd = hidden ? ShowMinimized : maximized ? ShowMaximized : ShowNormal;
        t.placement.maxX = r.left;
        t.placement.maxY = r.top;
        return true;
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

    // ---- the taskbar ----
    // Another client reserving the bottom edge, found by walking the window
    // tree (a window manager's own panel is often not in the client list);
    // failing that a dock window on the bottom edge. Never one of ours.
    void findTaskbar() {
        lookForTaskbar = false;
        struct Candidate {
            xcb_window_t window;
            uint32_t reserve; // 0: a dock window without a reservation
        };
        std::vector<Candidate> candidates;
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
                uint32_t reserve = 0;
                if (const auto p = values32(partial.get()); p.size() >= 4)
                    reserve = p[3];
                if (const auto s = values32(strut.get()); s.size() >= 4)
                    reserve = std::max(reserve, s[3]);
                if (reserve > 0 || contains(values32(type.get()), ewmh._NET_WM_WINDOW_TYPE_DOCK))
                    candidates.push_back({w, reserve});
            }
            level = std::move(next);
        }
        if (candidates.empty())
            return;

        std::vector<PositionCookies> cookies;
        for (const Candidate& k : candidates)
            cookies.push_back(requestPosition(k.window));
        // The largest bottom reservation wins; without any, the first dock on the bottom edge.
        xcb_window_t best = 0;
        xcb_window_t dockOnBottom = 0;
        uint32_t bestReserve = 0;
        for (size_t i = 0; i < candidates.size(); ++i) {
            const std::optional<WindowRect> r = readPosition(cookies[i]);
            if (!r)
                continue;
            const uint32_t reserve = candidates[i].reserve;
            if (reserve > bestReserve) {
                best = candidates[i].window;
                bestReserve = reserve;
            } else if (reserve == 0 && dockOnBottom == 0 && r->bottom == screenHeight) {
                dockOnBottom = candidates[i].window;
            }
        }
        if (best == 0)
            best = dockOnBottom;
        if (best != 0) {
            taskbar = best;
            watch(best);
        }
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
    d->screenWidth = it.data->width_in_pixels;
    d->screenHeight = it.data->height_in_pixels;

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
    d->flush();
    return std::unique_ptr<X11WindowSystem>(new X11WindowSystem(std::move(d)));
}

X11WindowSystem::X11WindowSystem(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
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
    d->touched.clear();
    if (d->broken()) {
        s.screenWidth = d->screenWidth;
        s.screenHeight = d->screenHeight;
        return s;
    }

    // First trip: the stacking order, the screen, and the taskbar we know.
    const xcb_get_property_cookie_t listCookie =
        d->property(d->root, d->ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, 4096);
    const xcb_get_geometry_cookie_t rootCookie = xcb_get_geometry(d->c, d->root);
    std::optional<PositionCookies> taskbarCookies;
    if (d->taskbar != 0)
        taskbarCookies = d->requestPosition(d->taskbar);
    d->sent();
    auto list = d->reply(xcb_get_property_reply, listCookie);
    if (auto rootGeometry = d->reply(xcb_get_geometry_reply, rootCookie)) {
        d->screenWidth = rootGeometry->width;
        d->screenHeight = rootGeometry->height;
    }
    s.screenWidth = d->screenWidth;
    s.screenHeight = d->screenHeight;
    if (taskbarCookies) {
        s.taskbar = d->readPosition(*taskbarCookies);
        if (!s.taskbar) {
            d->taskbar = 0;
            d->lookForTaskbar = true;
        }
    }

    // Second trip: everything about every client, top of the stack first.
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
            s.windows.push_back(client.window);
            clients.emplace(ids[i], std::move(client));
        }
    }
    d->clients = std::move(clients);

    if (d->taskbar == 0 && d->lookForTaskbar) {
        d->findTaskbar();
        if (d->taskbar != 0) {
            const PositionCookies q = d->requestPosition(d->taskbar);
            s.taskbar = d->readPosition(q);
        }
    }
    return s;
}

bool X11WindowSystem::changedSinceLastScan() {
    if (d->broken())
        return false;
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
            return true;
        }
    }
    const ClientCookies q = d->requestClient(window);
    Client client;
    if (!d->readClient(window, q, client))
        return false;
    out = client.window.placement;
    return true;
}

// ---- requests ----------------------------------------------------------------

bool X11WindowSystem::setWindowPos(WindowId window, int32_t x, int32_t y, int32_t cx, int32_t cy,
                                   uint32_t flags) {
    if (d->broken() || window == 0)
        return false;
    // The protocol's coordinates are 16-bit.
    x = std::clamp(x, -32768, 32767);
    y = std::clamp(y, -32768, 32767);
    const bool move = !(flags & SWP_NOMOVE);
    const bool size = !(flags & SWP_NOSIZE);
    const bool raise = !(flags & SWP_NOZORDER);

    if (window == d->banner) {
        // Our own window, not yet shown: configured directly, and done before the
        // toolkit maps it.
        uint16_t mask = 0;
        uint32_t values[5];
        int n = 0;
        if (move) {
            mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
            values[n++] = static_cast<uint32_t>(x);
            values[n++] = static_cast<uint32_t>(y);
        }
        if (size) {
            mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
            values[n++] = static_cast<uint32_t>(std::clamp(cx, 1, 32767));
            values[n++] = static_cast<uint32_t>(std::clamp(cy, 1, 32767));
        }
        if (raise) {
            mask |= XCB_CONFIG_WINDOW_STACK_MODE;
            values[n++] = XCB_STACK_MODE_ABOVE;
        }
        xcb_configure_window(d->c, window, mask, values);
        sync();
        return !d->broken();
    }

    if (move || size) {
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
        // x, y name the frame's top-left corner; the size asked for is the
        // outer one, the request takes the client's.
        int opts = 0;
        if (move)
            opts |= XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y;
        if (size)
            opts |= XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT;
        const int32_t width = std::clamp<int64_t>(int64_t{cx} - e.left - e.right, 1, 32767);
        const int32_t height = std::clamp<int64_t>(int64_t{cy} - e.top - e.bottom, 1, 32767);
        xcb_ewmh_request_moveresize_window(
            &d->ewmh, d->screenNumber, window, XCB_GRAVITY_NORTH_WEST,
            XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
            static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(opts), static_cast<uint32_t>(x),
            static_cast<uint32_t>(y), static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    }
    if (raise) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(d->c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    d->touched.insert(window);
    d->flush();
    return true;
}

bool X11WindowSystem::fitMaximized(WindowId window, int32_t, int32_t, uint32_t flags) {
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
    if (!(flags & SWP_NOZORDER)) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(d->c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    d->touched.insert(window);
    d->flush();
    return true;
}

void X11WindowSystem::dockBanner(WindowId banner, int32_t reserveBottom, int32_t width) {
    if (d->broken() || banner == 0)
        return;
    d->banner = banner;
    xcb_atom_t dock = d->ewmh._NET_WM_WINDOW_TYPE_DOCK;
    xcb_ewmh_set_wm_window_type(&d->ewmh, banner, 1, &dock);
    xcb_ewmh_wm_strut_partial_t strut{};
    strut.bottom = static_cast<uint32_t>(std::max(0, reserveBottom));
    strut.bottom_start_x = 0;
    strut.bottom_end_x = static_cast<uint32_t>(std::max(1, width) - 1);
    xcb_ewmh_set_wm_strut_partial(&d->ewmh, banner, strut);
    xcb_ewmh_set_wm_strut(&d->ewmh, banner, 0, 0, 0, strut.bottom);
    sync(); // in place before the toolkit, on its own connection, shows the window
}

void X11WindowSystem::undockBanner(WindowId banner) {
    if (d->broken() || banner == 0)
        return;
    xcb_delete_property(d->c, banner, d->ewmh._NET_WM_STRUT_PARTIAL);
    xcb_delete_property(d->c, banner, d->ewmh._NET_WM_STRUT);
    if (d->banner == banner)
        d->banner = 0;
    d->flush();
}

std::unique_ptr<WindowSystem> OpenWindowSystem(const QString& qtPlatformName) {
    if (qtPlatformName != QLatin1String("xcb"))
        return nullptr;
    return X11WindowSystem::open();
}

} // namespace brivana
