#pragma once
// Test-side X11 client: creates, maps, maximises and minimises plain windows
// on the desktop the tests run on, and waits for conditions with a deadline.
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace brivana::testing {

// Polls `condition` every few milliseconds until it holds or the deadline passes.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class XTestClient {
  public:
    XTestClient() {
        int screen = 0;
        c_ = sharedConnection(screen);
        if (xcb_connection_has_error(c_))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screen; ++i)
            xcb_screen_next(&it);
        screen_ = it.data;
        screenNumber_ = screen;
        xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c_, &ewmh_);
        ok_ = xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr) != 0;
        if (ok_)
            answersFrameExtents_ =
                !silentWindowManager() && supported(ewmh_._NET_REQUEST_FRAME_EXTENTS);
    }
    ~XTestClient() {
        if (!c_ || xcb_connection_has_error(c_))
            return;
        // The window manager's frames of our windows. Once each frame is
        // gone, the window manager has let go of the window: until then it
        // may still configure it (every test's windows have numbers of their
        // own, from the one connection, so a late request cannot reach the
        // next test's windows).
        std::vector<xcb_window_t> frames;
        for (xcb_window_t w : windows_) {
            const xcb_window_t f = frameOf(w);
            if (f != 0)
                frames.push_back(f);
            xcb_destroy_window(c_, w);
        }
        xcb_flush(c_);
        syncWithWindowManager();
        waitUntil([&] {
            return std::none_of(frames.begin(), frames.end(), [&](xcb_window_t f) {
                auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, f), nullptr);
                std::free(g);
                return g != nullptr;
            });
        });
        if (probe_ != 0)
            xcb_destroy_window(c_, probe_);
        xcb_flush(c_);
        if (ok_)
            xcb_ewmh_connection_wipe(&ewmh_);
    }
    bool ok() const { return ok_; }
    xcb_connection_t* connection() const { return c_; }
    xcb_window_t root() const { return screen_->root; }

    // A top-level window with a title, asking to be placed with its frame's
    // top-left corner at (x, y) and its client area width x height.
    xcb_window_t create(const std::string& title, int x, int y, int width, int height,
                        bool map = true) {
        const xcb_window_t w = xcb_generate_id(c_);
        const uint32_t values[] = {screen_->white_pixel};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen_->root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), static_cast<uint16_t>(width),
                          static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen_->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_icccm_set_wm_name(c_, w, XCB_ATOM_STRING, 8, static_cast<uint32_t>(title.size()),
                              title.data());
        xcb_size_hints_t hints{};
        xcb_icccm_size_hints_set_position(&hints, 1, x, y);
        xcb_icccm_size_hints_set_size(&hints, 1, width, height);
        xcb_icccm_size_hints_set_win_gravity(&hints, XCB_GRAVITY_NORTH_WEST);
        xcb_icccm_set_wm_normal_hints(c_, w, &hints);
        windows_.push_back(w);
        if (map)
            xcb_map_window(c_, w);
        xcb_flush(c_);
        return w;
    }
    void map(xcb_window_t w) {
        xcb_map_window(c_, w);
        xcb_flush(c_);
    }
    void destroy(xcb_window_t w) {
        xcb_destroy_window(c_, w);
        std::erase(windows_, w);
        xcb_flush(c_);
    }
    void maximize(xcb_window_t w) {
        xcb_ewmh_request_change_wm_state(
            &ewmh_, screenNumber_, w, XCB_EWMH_WM_STATE_ADD, ewmh_._NET_WM_STATE_MAXIMIZED_VERT,
            ewmh_._NET_WM_STATE_MAXIMIZED_HORZ, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        xcb_flush(c_);
    }
    // Asks for no title bar or border, as a frameless Qt window does (the
    // banner): a window manager that frames a dock anyway leaves it bare.
    void undecorated(xcb_window_t w) {
        const uint32_t hints[] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
        const xcb_atom_t motif = atom("_MOTIF_WM_HINTS");
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, motif, motif, 32, 5, hints);
        xcb_flush(c_);
    }
    void minimize(xcb_window_t w) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = atom("WM_CHANGE_STATE");
        ev.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
        xcb_send_event(c_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(c_);
    }
    // Moves the frame's top-left corner as a user dragging it would.
    void move(xcb_window_t w, int x, int y) {
        const uint32_t values[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
        xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(c_);
    }

    // Returns once the window manager has handled every request sent to it
    // before (by any client whose requests the server has already run): it
    // answers a request for the frame extents of an unmapped window of ours,
    // and handles its requests in order. A window manager that does not
    // answer those (fluxbox) is not waited for.
    void syncWithWindowManager() {
        if (!answersFrameExtents_)
            return;
        if (probe_ == 0) {
            probe_ = xcb_generate_id(c_);
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, probe_, screen_->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
        }
        xcb_delete_property(c_, probe_, ewmh_._NET_FRAME_EXTENTS);
        xcb_ewmh_request_frame_extents(&ewmh_, screenNumber_, probe_);
        xcb_flush(c_);
        if (!waitUntil([&] { return !cardinals(probe_, ewmh_._NET_FRAME_EXTENTS).empty(); },
                       std::chrono::seconds(2))) {
            silentWindowManager() = true;
            answersFrameExtents_ = false;
        }
    }

    bool viewable(xcb_window_t w) {
        auto* r = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(r);
        return v;
    }
    bool hasState(xcb_window_t w, xcb_atom_t state) {
        xcb_ewmh_get_atoms_reply_t states;
        return xcb_ewmh_get_wm_state_reply(&ewmh_, xcb_ewmh_get_wm_state(&ewmh_, w), &states,
                                           nullptr) &&
               takeContains(states, state);
    }
    bool maximized(xcb_window_t w) {
        return hasState(w, ewmh_._NET_WM_STATE_MAXIMIZED_VERT) &&
               hasState(w, ewmh_._NET_WM_STATE_MAXIMIZED_HORZ);
    }
    // The window's own rectangle on the root (no frame): x, y, width, height.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Box box(xcb_window_t w) {
        Box b;
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        auto* t = xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, w, screen_->root, 0, 0), nullptr);
        if (g && t)
            b = {t->dst_x, t->dst_y, g->width, g->height};
        std::free(g);
        std::free(t);
        return b;
    }
    // A property of 32-bit values (cardinals, or atoms with XCB_ATOM_ATOM).
    std::vector<uint32_t> cardinals(xcb_window_t w, xcb_atom_t atom,
                                    xcb_atom_t type = XCB_ATOM_CARDINAL) {
        std::vector<uint32_t> out;
        auto* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom, type, 0, 16), nullptr);
        if (r && r->format == 32) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return out;
    }
    xcb_ewmh_connection_t& ewmh() { return ewmh_; }
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    }

  private:
    // The window manager of this desktop announced the request but left it
    // unanswered once: not asked again by this process.
    // One connection for the whole test program, never closed: the server
    // hands a closed connection's window numbers to the next one, and a
    // window manager that has not yet let go of a window (icewm with a dock)
    // would take the next test's window of the same number for it.
    static xcb_connection_t* sharedConnection(int& screen) {
        static int number = 0;
        static xcb_connection_t* const c = xcb_connect(nullptr, &number);
        screen = number;
        return c;
    }
    static bool& silentWindowManager() {
        static bool silent = false;
        return silent;
    }
    bool supported(xcb_atom_t atom) {
        xcb_ewmh_get_atoms_reply_t atoms;
        return xcb_ewmh_get_supported_reply(&ewmh_, xcb_ewmh_get_supported(&ewmh_, screenNumber_),
                                            &atoms, nullptr) &&
               takeContains(atoms, atom);
    }
    // Whether the list holds the atom; frees the list.
    static bool takeContains(xcb_ewmh_get_atoms_reply_t& list, xcb_atom_t atom) {
        const bool found =
            std::find(list.atoms, list.atoms + list.atoms_len, atom) != list.atoms + list.atoms_len;
        xcb_ewmh_get_atoms_reply_wipe(&list);
        return found;
    }
    // The window's parent when that is not the root: the window manager's frame.
    xcb_window_t frameOf(xcb_window_t w) {
        auto* t = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
        const xcb_window_t parent = t && t->parent != screen_->root ? t->parent : 0;
        std::free(t);
        return parent;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    xcb_ewmh_connection_t ewmh_{};
    bool ok_ = false;
    bool answersFrameExtents_ = false;
    xcb_window_t probe_ = 0;
    std::vector<xcb_window_t> windows_;
};

} // namespace brivana::testing
