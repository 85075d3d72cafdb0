// X11WindowSystem's connection and its events: opening the connection and
// reading its atoms and extensions, the events read as the server sends them
// and what they mark for the next scan, and the choice of window system for
// the Qt platform.
#include "platform/x11/x11_connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace brivana {

X11WindowSystem::Impl::~Impl() {
    incoming.reset(); // before the connection's socket closes
    if (c) {
        xcb_ewmh_connection_wipe(&ewmh);
        xcb_disconnect(c);
    }
}

// ---- events ------------------------------------------------------------------

bool X11WindowSystem::Impl::matters(xcb_atom_t atom) const {
    return atom == ewmh._NET_CLIENT_LIST_STACKING || atom == ewmh._NET_CLIENT_LIST ||
           atom == ewmh._NET_WM_NAME || atom == XCB_ATOM_WM_NAME || atom == ewmh._NET_WM_STATE ||
           atom == wmStateAtom || atom == ewmh._NET_FRAME_EXTENTS || atom == ewmh._NET_WORKAREA ||
           atom == ewmh._NET_CURRENT_DESKTOP || reservation(atom);
}

bool X11WindowSystem::Impl::reservation(xcb_atom_t atom) const {
    return atom == ewmh._NET_WM_STRUT || atom == ewmh._NET_WM_STRUT_PARTIAL ||
           atom == ewmh._NET_WM_WINDOW_TYPE;
}

void X11WindowSystem::Impl::drain() {
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
        ++counters.events;
        handle(ev);
        std::free(ev);
    }
}

void X11WindowSystem::Impl::drainQueued() {
    while (xcb_generic_event_t* ev = xcb_poll_for_queued_event(c)) {
        ++counters.events;
        handle(ev);
        std::free(ev);
    }
}

void X11WindowSystem::Impl::tell() {
    if (dirty && !told && listener) {
        told = true;
        listener();
    }
}

void X11WindowSystem::Impl::handle(const xcb_generic_event_t* ev) {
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

void X11WindowSystem::Impl::watch(xcb_window_t w) {
    if (watched.insert(w).second) {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
    }
}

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

    // Every atom in one go: the EWMH set, the ICCCM state and focus protocol.
    xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(d->c, &d->ewmh);
    const auto intern = [&](const char* name) {
        return xcb_intern_atom(d->c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    };
    const xcb_intern_atom_cookie_t stateCookie = intern("WM_STATE");
    const xcb_intern_atom_cookie_t takeFocusCookie = intern("WM_TAKE_FOCUS");
    d->sent();
    d->waiting();
    xcb_generic_error_t* error = nullptr;
    const bool ewmhOk = xcb_ewmh_init_atoms_replies(&d->ewmh, ewmhCookies, &error) != 0;
    std::free(error);
    auto state = d->reply(xcb_intern_atom_reply, stateCookie);
    auto takeFocus = d->reply(xcb_intern_atom_reply, takeFocusCookie);
    if (!ewmhOk || !state || !takeFocus) {
        if (ewmhOk)
            xcb_ewmh_connection_wipe(&d->ewmh);
        xcb_disconnect(d->c);
        d->c = nullptr;
        return nullptr;
    }
    d->wmStateAtom = state->atom;
    d->takeFocusAtom = takeFocus->atom;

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

bool X11WindowSystem::changedSinceLastScan() {
    if (d->broken())
        return false;
    if (d->incoming)
        d->drainQueued();
    else
        d->drain();
    return d->dirty;
}

// ---- the window system for the Qt platform -----------------------------------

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
