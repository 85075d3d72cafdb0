// Docking on a real X server with a real window manager (Xvfb + icewm, see
// scripts/with-desktop): the banner docks above the taskbar and other
// windows are kept out of its band. Skipped without a display.
#include "docking/desktop_tracker.h"
#include "platform/x11/x11_window_system.h"
#include "x11_test_client.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace brivana {
namespace {

using testing::waitUntil;
using testing::XTestClient;

// Forwards to the real desktop and counts the moves and sizes asked for.
class CountingWindowSystem : public WindowSystem {
  public:
    explicit CountingWindowSystem(WindowSystem& inner) : inner_(inner) {}
    int requests = 0;
    DesktopSnapshot scan() override { return inner_.scan(); }
    bool changedSinceLastScan() override { return inner_.changedSinceLastScan(); }
    void setChangeListener(std::function<void()> listener) override {
        inner_.setChangeListener(std::move(listener));
    }
    bool placement(WindowId w, WindowPlacement& out) override { return inner_.placement(w, out); }
    std::set<WindowId> targets; // every window asked to move
    bool moveResize(WindowId w, const WindowRect& outer) override {
        ++requests;
        targets.insert(w);
        return inner_.moveResize(w, outer);
    }
    bool refitMaximized(WindowId w) override {
        ++requests;
        targets.insert(w);
        return inner_.refitMaximized(w);
    }
    void dockBanner(WindowId w, int32_t reserve, const WindowRect& place) override {
        inner_.dockBanner(w, reserve, place);
    }
    void undockBanner(WindowId w) override { inner_.undockBanner(w); }

  private:
    WindowSystem& inner_;
};

class X11DockingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("DISPLAY"))
            GTEST_SKIP() << "no X display (run under scripts/with-desktop)";
        ASSERT_TRUE(client.ok());
        x11 = X11WindowSystem::open();
        ASSERT_TRUE(x11);
        desk = std::make_unique<CountingWindowSystem>(*x11);
        tracker = std::make_unique<DesktopTracker>(*desk, state);
    }

    int line() const {
        const ScreenMetrics& m = state.screenMetrics;
        return m.ScreenHeight - m.BannerHeight - m.TaskbarHeight;
    }

    // The banner's load: measure, dock, show.
    xcb_window_t showBanner() {
        const xcb_window_t banner = client.create("frmBanner", 0, 0, 200, 20, false);
        client.undecorated(banner);
        tracker->ReadScreenMetrics();
        tracker->PlaceBanner(banner);
        tracker->ClearKnownWindows();
        client.map(banner);
        EXPECT_TRUE(waitUntil([&] { return client.viewable(banner); }));
        return banner;
    }

    // The frame's outer rectangle as the test sees it.
    WindowRect frame(xcb_window_t w) {
        const XTestClient::Box b = client.box(w);
        std::vector<uint32_t> e = client.cardinals(w, client.ewmh()._NET_FRAME_EXTENTS);
        e.resize(4, 0);
        return {b.x - int(e[0]), b.y - int(e[2]), b.x + b.width + int(e[1]),
                b.y + b.height + int(e[3])};
    }

    xcb_window_t showWindow(const std::string& title, int x, int y, int width, int height) {
        const xcb_window_t w = client.create(title, x, y, width, height);
        // Some window managers place a new window by their own rules: then
        // it is moved where asked, as its program would.
        EXPECT_TRUE(waitUntil([&] { return client.viewable(w); }));
        EXPECT_TRUE(waitUntil([&] {
            if (frame(w).top == y && frame(w).left == x)
                return true;
            client.move(w, x, y);
            return false;
        }));
        return w;
    }

    // Ticks until the condition holds (each tick after the server has handled
    // everything sent so far).
    bool tickUntil(const std::function<bool()>& condition) {
        return waitUntil([&] {
            x11->sync();
            tracker->ArrangeDesktop();
            return condition();
        });
    }

    // Ticks until the window manager has handled everything asked of it and
    // a tick asks for nothing more; the next ticks neither scan nor move.
    bool settle() {
        return waitUntil([&] {
            x11->sync();
            client.syncWithWindowManager();
            x11->sync();
            const int requests = desk->requests;
            tracker->ArrangeDesktop();
            if (desk->requests != requests)
                return false;
            // Without a window manager to wait for: a tick that neither
            // scans nor moves.
            x11->sync();
            const auto scans = x11->counters().scans;
            tracker->ArrangeDesktop();
            return x11->counters().scans == scans && desk->requests == requests;
        });
    }

    // Runs the event loop as the program does (sleeping when idle) until
    // `done` holds or `ms` passed.
    static bool spinUntil(const std::function<bool()>& done, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return true;
    }

    // The tracking as the program runs it (with an application object, made
    // here): the backend reads its events on the event loop, and once
    // passOnEachChange is called, the desktop's word of a change brings one
    // pass in that event-loop turn, however many came.
    void trackOnTheEventLoop() {
        app = std::make_unique<QCoreApplication>(appArgc, appArgv);
        x11 = X11WindowSystem::open();
        ASSERT_TRUE(x11);
        desk = std::make_unique<CountingWindowSystem>(*x11);
        tracker = std::make_unique<DesktopTracker>(*desk, state);
        pass.setSingleShot(true);
        pass.setInterval(0);
        QObject::connect(&pass, &QTimer::timeout, [this] {
            ++passes;
            tracker->ArrangeDesktop();
        });
    }
    void passOnEachChange() {
        tracker->setDesktopChanged([this] {
            ++told;
            if (!pass.isActive())
                pass.start();
        });
    }
    int appArgc = 1;
    char appName[17] = "x11_docking_test";
    char* appArgv[2] = {appName, nullptr};
    std::unique_ptr<QCoreApplication> app; // declared first, so it goes last
    QTimer pass;
    int told = 0, passes = 0;

    XTestClient client;
    std::unique_ptr<X11WindowSystem> x11;
    std::unique_ptr<CountingWindowSystem> desk;
    AppState state;
    std::unique_ptr<DesktopTracker> tracker;
};

TEST_F(X11DockingTest, BannerDocksAboveTheTaskbarAndReservesItsBand) {
    const xcb_window_t banner = showBanner();
    const ScreenMetrics& m = state.screenMetrics;
    EXPECT_EQ(m.ScreenWidth, 1024);
    EXPECT_EQ(m.ScreenHeight, 768);
    EXPECT_GT(m.TaskbarHeight, 0); // icewm's taskbar, found by its reservation
    EXPECT_EQ(m.BannerHeight, 64);

    const int height = DesktopTracker::BannerWindowHeight(m.BannerHeight);
    EXPECT_EQ(height, 64); // the band, not more: the taskbar's top stays in sight
    // (A window manager that puts a new dock by its own rules is asked again
    // at a tick.)
    EXPECT_TRUE(tickUntil([&] {
        const XTestClient::Box b = client.box(banner);
        return b.x == 0 && b.y == line() && b.width == m.ScreenWidth && b.height == height;
    }));
    const std::vector<uint32_t> strut =
        client.cardinals(banner, client.ewmh()._NET_WM_STRUT_PARTIAL);
    ASSERT_EQ(strut.size(), 12u);
    EXPECT_EQ(strut[3], uint32_t(m.TaskbarHeight + m.BannerHeight));
    EXPECT_EQ(strut[11], uint32_t(m.ScreenWidth - 1));
    // A panel on every workspace, above other windows, in no task bar or pager.
    EXPECT_EQ(client.cardinals(banner, client.ewmh()._NET_WM_DESKTOP),
              std::vector<uint32_t>{0xFFFFFFFF});
    EXPECT_TRUE(client.hasState(banner, client.ewmh()._NET_WM_STATE_SKIP_TASKBAR));
    EXPECT_TRUE(client.hasState(banner, client.ewmh()._NET_WM_STATE_SKIP_PAGER));
    // The window manager keeps the band free: the work area ends on the line.
    EXPECT_TRUE(waitUntil([&] {
        const auto area = client.cardinals(client.root(), client.ewmh()._NET_WORKAREA);
        return area.size() >= 4 && int(area[1] + area[3]) == line();
    }));

    tracker->RestoreWindows();
    EXPECT_TRUE(waitUntil([&] {
        return client.cardinals(banner, client.ewmh()._NET_WM_STRUT_PARTIAL) ==
               std::vector<uint32_t>(12, 0);
    }));
    EXPECT_TRUE(waitUntil([&] {
        const auto area = client.cardinals(client.root(), client.ewmh()._NET_WORKAREA);
        return area.empty() || int(area[1] + area[3]) == m.ScreenHeight - m.TaskbarHeight;
    }));
}

TEST_F(X11DockingTest, WindowsAreKeptOutOfTheBandAndPutBackOnClose) {
    const xcb_window_t inTheWay = showWindow("Editor", 20, 100, 400, 600);
    const xcb_window_t clear = showWindow("Notes", 500, 50, 300, 200);
    const xcb_window_t minimised = showWindow("Minimised", 600, 400, 300, 300);
    const xcb_window_t maximised = showWindow("Browser", 40, 40, 300, 300);
    client.maximize(maximised);
    client.minimize(minimised);
    ASSERT_TRUE(waitUntil([&] { return client.maximized(maximised); }));
    ASSERT_TRUE(waitUntil([&] { return !client.viewable(minimised); }));
    const WindowRect clearBefore = frame(clear);

    showBanner();
    // The window reaching into the band ends with its bottom on the banner
    // line; the maximised one is fitted above the banner.
    EXPECT_TRUE(tickUntil([&] {
        const XTestClient::Box max = client.box(maximised);
        return frame(inTheWay).bottom == line() && max.y + max.height <= line();
    })) << "editor bottom "
        << frame(inTheWay).bottom << ", line " << line();
    EXPECT_EQ(frame(inTheWay).left, 20);
    EXPECT_TRUE(settle());
    EXPECT_EQ(frame(clear), clearBefore);
    EXPECT_TRUE(client.maximized(maximised));

    // Idle ticks: nothing is scanned, asked or moved again. (A window
    // manager may still send an event of its own a moment later, which is
    // read and scanned once: then the next ten ticks are watched.)
    const int requests = desk->requests;
    bool idle = false;
    for (int round = 0; round < 20 && !idle; ++round) {
        const auto before = x11->counters();
        for (int i = 0; i < 10; ++i) {
            x11->sync();
            tracker->ArrangeDesktop();
        }
        const auto after = x11->counters();
        if (after.events != before.events)
            continue;
        idle = true;
        EXPECT_EQ(after.scans, before.scans);
        EXPECT_EQ(after.roundTrips, before.roundTrips + 10); // the syncs' own
    }
    EXPECT_TRUE(idle) << "events kept arriving";
    EXPECT_EQ(desk->requests, requests);

    // The minimised window was never asked to move (whatever the window
    // manager does with it when the banner's band is reserved).
    EXPECT_FALSE(desk->targets.contains(minimised));

    // Closing the banner: the window it moved goes back where it stood, the
    // one it never moved stays, the maximised one fills the screen above the
    // taskbar again.
    tracker->RestoreWindows();
    EXPECT_TRUE(waitUntil([&] { return frame(inTheWay).top == 100; }))
        << "editor top " << frame(inTheWay).top;
    EXPECT_EQ(frame(clear), clearBefore);
    EXPECT_TRUE(waitUntil([&] {
        const XTestClient::Box max = client.box(maximised);
        return client.maximized(maximised) && max.y + max.height > line();
    }));
}

TEST_F(X11DockingTest, AWindowTheUserMovesDownIsMovedOutOfTheBandAgain) {
    const xcb_window_t w = showWindow("Editor", 100, 300, 300, 200);
    showBanner();
    EXPECT_TRUE(settle());
    EXPECT_EQ(frame(w).top, 300);

    // icewm stops the window at the edge of its work area, but leaves the
    // frame's bottom border inside the banner's band.
    client.move(w, 100, 600);
    ASSERT_TRUE(waitUntil([&] { return frame(w).top != 300; }));
    EXPECT_TRUE(tickUntil([&] { return frame(w).bottom == line(); }))
        << "bottom " << frame(w).bottom;
    EXPECT_TRUE(settle());
    EXPECT_EQ(frame(w).left, 100);
    EXPECT_EQ(frame(w).bottom, line());
}

// A panel that comes after the banner: the banner docks again above it and
// the windows on the old line are moved out of the new band.
TEST_F(X11DockingTest, APanelThatComesLaterMovesTheBannerUp) {
    const xcb_window_t banner = showBanner();
    const xcb_window_t w = showWindow("Editor", 100, 100, 300, 200);
    EXPECT_TRUE(settle());
    const int before = state.screenMetrics.TaskbarHeight;
    const int oldLine = line();

    // A dock with a bottom reservation 60 pixels taller than the taskbar.
    const xcb_window_t panel =
        client.create("Panel", 0, 768 - before - 60, 1024, before + 60, false);
    xcb_atom_t dock = client.ewmh()._NET_WM_WINDOW_TYPE_DOCK;
    xcb_ewmh_set_wm_window_type(&client.ewmh(), panel, 1, &dock);
    xcb_ewmh_wm_strut_partial_t strut{};
    strut.bottom = uint32_t(before + 60);
    strut.bottom_end_x = 1023;
    xcb_ewmh_set_wm_strut_partial(&client.ewmh(), panel, strut);
    client.map(panel);
    EXPECT_TRUE(tickUntil([&] { return state.screenMetrics.TaskbarHeight == before + 60; }));
    EXPECT_EQ(line(), oldLine - 60);
    EXPECT_TRUE(tickUntil([&] { return client.box(banner).y == line(); }))
        << "banner at " << client.box(banner).y << ", line " << line();
    // The window still clear of the new line stays where it is.
    EXPECT_TRUE(settle());
    EXPECT_EQ(frame(w).top, 100);

    // The panel goes: the banner comes down again.
    client.destroy(panel);
    EXPECT_TRUE(tickUntil([&] { return state.screenMetrics.TaskbarHeight == before; }));
    EXPECT_TRUE(tickUntil([&] { return client.box(banner).y == oldLine; }));
    tracker->RestoreWindows();
}

// Two monitors: the banner docks on the primary one, full width of it, and
// windows on the other are left alone.
TEST_F(X11DockingTest, TheBannerDocksOnThePrimaryMonitor) {
    ASSERT_EQ(std::system("xrandr --setmonitor '*A' 512/135x768/203+0+0 none >/dev/null 2>&1 && "
                          "xrandr --setmonitor B 512/135x768/203+512+0 none >/dev/null 2>&1"),
              0)
        << "xrandr could not split the screen";
    struct Undo {
        ~Undo() {
            (void)std::system("xrandr --delmonitor A >/dev/null 2>&1; "
                              "xrandr --delmonitor B >/dev/null 2>&1");
        }
    } undo;
    const xcb_window_t other = showWindow("Other monitor", 600, 100, 300, 600);
    const xcb_window_t here = showWindow("Primary", 40, 100, 300, 600);
    const xcb_window_t banner = showBanner();
    const ScreenMetrics& m = state.screenMetrics;
    EXPECT_EQ(m.ScreenWidth, 512);
    EXPECT_EQ(m.ScreenHeight, 768);
    EXPECT_TRUE(tickUntil([&] {
        const XTestClient::Box b = client.box(banner);
        return b.x == 0 && b.y == line() && b.width == 512;
    }));
    const std::vector<uint32_t> strut =
        client.cardinals(banner, client.ewmh()._NET_WM_STRUT_PARTIAL);
    ASSERT_EQ(strut.size(), 12u);
    EXPECT_EQ(strut[10], 0u);
    EXPECT_EQ(strut[11], 511u);
    EXPECT_TRUE(tickUntil([&] { return frame(here).bottom <= line(); }));
    EXPECT_TRUE(settle());
    EXPECT_EQ(frame(other).top, 100);
    tracker->RestoreWindows();
}

// Monitors of other sizes and places, split before the desktop started
// (scripts/with-desktop with BRIVANA_MONITORS, as scripts/test runs it): the
// banner docks directly above the taskbar at the primary monitor's bottom,
// whatever lies beside, above or below it; its own reservation is never
// taken for a panel's, so it stays there tick after tick.
TEST_F(X11DockingTest, TheBannerDocksAtThePrimaryMonitorsBottomInThisLayout) {
    // "*A 1024/270x768/203+0+0;B ...": the primary's geometry.
    const QString layout = qEnvironmentVariable("BRIVANA_MONITORS");
    const QRegularExpressionMatch primary =
        QRegularExpression(QStringLiteral("\\*\\S+ (\\d+)/\\d+x(\\d+)/\\d+\\+(\\d+)\\+(\\d+)"))
            .match(layout);
    if (!primary.hasMatch())
        GTEST_SKIP() << "no monitor layout (BRIVANA_MONITORS)";
    const int width = primary.captured(1).toInt(), height = primary.captured(2).toInt();
    const int left = primary.captured(3).toInt(), top = primary.captured(4).toInt();
    SCOPED_TRACE(layout.toStdString());

    // A window on the other monitor: beside the primary, or above or below it.
    const bool beside = client.box(client.root()).width > width;
    const int otherX = beside && left == 0 ? width + 10 : 10;
    const int otherY = beside ? 40 : (top > 0 ? 10 : height + 10);
    const xcb_window_t other = showWindow("Elsewhere", otherX, otherY, 200, 200);
    const xcb_window_t here = showWindow("Primary", left + 40, top + 250, 300, height - 300);
    const xcb_window_t maximised = showWindow("Browser", left + 60, top + 60, 300, 300);
    client.maximize(maximised);
    ASSERT_TRUE(waitUntil([&] { return client.maximized(maximised); }));
    const WindowRect hereBefore = frame(here);
    const XTestClient::Box maximisedBefore = client.box(maximised);
    const xcb_window_t banner = showBanner();
    const ScreenMetrics& m = state.screenMetrics;
    EXPECT_EQ(m.ScreenWidth, width);
    EXPECT_EQ(m.ScreenHeight, height);
    EXPECT_LT(m.TaskbarHeight, 100); // a taskbar's height only, not the banner's too
    const int taskbar = m.TaskbarHeight;
    const auto docked = [&] {
        const XTestClient::Box b = client.box(banner);
        return b.x == left && b.y == top + line() && b.width == width;
    };
    EXPECT_TRUE(tickUntil(docked));
    EXPECT_TRUE(tickUntil([&] { return frame(here).bottom <= top + line(); }));
    EXPECT_TRUE(settle());
    for (int i = 0; i < 5; ++i) { // tick after tick, it stays
        tracker->ArrangeDesktop();
        x11->sync();
        client.syncWithWindowManager();
    }
    EXPECT_TRUE(docked()) << "y " << client.box(banner).y << ", taskbar " << m.TaskbarHeight;
    // Its own reservation, and the work area it makes, are never read back
    // as a panel's: the taskbar keeps its height.
    EXPECT_EQ(m.TaskbarHeight, taskbar);
    EXPECT_EQ(frame(other).top, otherY);
    const std::vector<uint32_t> strut =
        client.cardinals(banner, client.ewmh()._NET_WM_STRUT_PARTIAL);
    ASSERT_EQ(strut.size(), 12u);
    EXPECT_EQ(strut[10], uint32_t(left));
    EXPECT_EQ(strut[11], uint32_t(left + width - 1));
    const XTestClient::Box fitted = client.box(maximised);
    EXPECT_LE(fitted.y + fitted.height, top + line());

    // Closing the banner: the moved window goes back where it stood, the
    // maximised one is as large as before. (The window system's events are
    // read as the running program's event loop reads them.)
    tracker->RestoreWindows();
    EXPECT_TRUE(waitUntil([&] { return frame(here) == hereBefore; }))
        << "top " << frame(here).top << ", was " << hereBefore.top;
    EXPECT_TRUE(waitUntil([&] {
        x11->changedSinceLastScan();
        const XTestClient::Box now = client.box(maximised);
        return client.maximized(maximised) && now.y == maximisedBefore.y &&
               now.width == maximisedBefore.width && now.height == maximisedBefore.height;
    })) << "height "
        << client.box(maximised).height << ", was " << maximisedBefore.height;
}

// A monitor unplugged, and plugged in again and chosen as the primary,
// while the banner runs (scripts/with-desktop with BRIVANA_MONITORS, a
// primary at the screen's origin): the screen shrinks to the primary and the
// banner stays at its bottom; it grows again with the other monitor as the
// primary, and the banner moves to that monitor's bottom, as wide as it.
TEST_F(X11DockingTest, TheBannerFollowsThePrimaryWhenAMonitorComesAndGoesInThisLayout) {
    const QString layout = qEnvironmentVariable("BRIVANA_MONITORS");
    struct Monitor {
        QString name, geometry; // as xrandr --setmonitor takes them
        int width = 0, height = 0, left = 0, top = 0;
    };
    std::vector<Monitor> monitors;
    const QRegularExpression pattern(
        QStringLiteral("\\*?(\\S+) ((\\d+)/\\d+x(\\d+)/\\d+\\+(\\d+)\\+(\\d+))"));
    for (const QString& part : layout.split(u';')) {
        const QRegularExpressionMatch m = pattern.match(part);
        if (m.hasMatch())
            monitors.push_back({m.captured(1), m.captured(2), m.captured(3).toInt(),
                                m.captured(4).toInt(), m.captured(5).toInt(),
                                m.captured(6).toInt()});
    }
    if (monitors.size() != 2 || !layout.startsWith(u'*') || monitors[0].left != 0 ||
        monitors[0].top != 0)
        GTEST_SKIP() << "no layout of two monitors with the primary first, at the origin";
    SCOPED_TRACE(layout.toStdString());
    const Monitor primary = monitors[0], other = monitors[1];
    const XTestClient::Box screen = client.box(client.root());
    const auto xrandr = [](const QStringList& args) {
        EXPECT_EQ(QProcess::execute(QStringLiteral("xrandr"), args), 0)
            << args.join(u' ').toStdString();
    };
    // A mode of the primary's size for the server's one output, so that the
    // screen can shrink to it as it does when the other monitor is unplugged.
    const QString w = QString::number(primary.width), h = QString::number(primary.height);
    xrandr({QStringLiteral("--newmode"), QStringLiteral("primary"), QStringLiteral("60"), w,
            QString::number(primary.width + 6), QString::number(primary.width + 16),
            QString::number(primary.width + 26), h, QString::number(primary.height + 2),
            QString::number(primary.height + 4), QString::number(primary.height + 7)});
    xrandr({QStringLiteral("--addmode"), QStringLiteral("screen"), QStringLiteral("primary")});

    const xcb_window_t banner = showBanner();
    const ScreenMetrics& m = state.screenMetrics;
    const auto dockedOn = [&](const Monitor& on) {
        const XTestClient::Box b = client.box(banner);
        return m.ScreenWidth == on.width && b.x == on.left && b.width == on.width &&
               b.y == on.top + line() && m.TaskbarHeight < 100;
    };
    const auto where = [&] {
        const XTestClient::Box b = client.box(banner);
        return QStringLiteral("banner %1,%2 %3 wide; taskbar %4")
            .arg(b.x)
            .arg(b.y)
            .arg(b.width)
            .arg(m.TaskbarHeight)
            .toStdString();
    };
    EXPECT_TRUE(tickUntil([&] { return dockedOn(primary); })) << where();

    // Unplugged.
    xrandr({QStringLiteral("--delmonitor"), other.name});
    xrandr({QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--mode"),
            QStringLiteral("primary"), QStringLiteral("--fb"), w + u'x' + h});
    EXPECT_TRUE(tickUntil([&] {
        return client.box(client.root()).width == primary.width && dockedOn(primary);
    })) << where();

    // Plugged in again, and made the primary.
    xrandr({QStringLiteral("--setmonitor"), u'*' + other.name, other.geometry,
            QStringLiteral("none")});
    const QString full = QStringLiteral("%1x%2").arg(screen.width).arg(screen.height);
    xrandr({QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--mode"), full,
            QStringLiteral("--fb"), full});
    EXPECT_TRUE(tickUntil([&] { return dockedOn(other); })) << where();
    tracker->RestoreWindows();
}

// A picture kept by the server lands in the window where it is shown, pixel
// for pixel, and nowhere else; a copy asks for no answer, so none comes.
TEST_F(X11DockingTest, AKeptPictureIsCopiedIntoTheWindowWhereAsked) {
    const xcb_window_t w = showWindow("Pictures", 40, 40, 120, 60);
    std::vector<uint32_t> red(25 * 20, 0xFFFF0000u);
    WindowPictures& pictures = *x11->pictures();
    const WindowPictures::PictureId picture = pictures.keep(w, {25, 20, red.data()});
    ASSERT_NE(picture, 0u);
    ASSERT_TRUE(pictures.show(w, picture, QPoint(30, 10)));
    x11->sync();
    const auto pixel = [&](int x, int y) {
        xcb_connection_t* c = client.connection();
        const xcb_get_image_cookie_t q =
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), 1, 1, 0xFFFFFFFFu);
        xcb_get_image_reply_t* r = xcb_get_image_reply(c, q, nullptr);
        uint32_t value = 0;
        if (r && xcb_get_image_data_length(r) >= 4)
            std::memcpy(&value, xcb_get_image_data(r), 4);
        std::free(r);
        return value & 0xFFFFFFu;
    };
    for (auto [x, y] : {std::pair{30, 10}, std::pair{54, 29}})
        EXPECT_EQ(pixel(x, y), 0xFF0000u) << x << "," << y;
    for (auto [x, y] : {std::pair{29, 10}, std::pair{55, 29}, std::pair{30, 30}})
        EXPECT_EQ(pixel(x, y), 0xFFFFFFu) << x << "," << y; // the window's own white
    // Twenty copies bring no event back (the window manager may still tell
    // of the new window meanwhile: fewer than one event a copy).
    x11->sync();
    (void)x11->changedSinceLastScan(); // reads what arrived
    const uint64_t events = x11->counters().events;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(pictures.show(w, picture, QPoint(30, 10)));
    x11->sync();
    (void)x11->changedSinceLastScan();
    EXPECT_LT(x11->counters().events - events, 20u);
    pictures.drop(picture);
    EXPECT_FALSE(pictures.show(w, picture, QPoint(30, 10)));
}

// Nothing polls: on the event loop, the server's word that a window moved
// into the band brings the pass that moves it out, one pass per event-loop
// turn however many events came; no pass comes unless the server told of a
// change (a desktop's own clock or panel may tell of some while the test
// waits, so the quiet stretches count passes against reports, not against
// the clock).
TEST_F(X11DockingTest, AWindowEnteringTheBandIsMovedOutWhenTheServerTellsOfIt) {
    trackOnTheEventLoop();

    const xcb_window_t w = showWindow("Editor", 100, 300, 300, 200);
    showBanner();
    EXPECT_TRUE(settle());
    passOnEachChange();
    // Whatever the settling left to tell, then the desktop left alone.
    spinUntil([] { return false; }, 500);
    const int quietPasses = passes, quietTold = told;
    spinUntil([] { return false; }, 1000);
    EXPECT_LE(passes - quietPasses, told - quietTold) << "passes with nothing told";

    const int requestsBefore = desk->requests;
    client.move(w, 100, 600);
    EXPECT_TRUE(spinUntil([&] { return frame(w).bottom == line(); }, 10000))
        << "bottom " << frame(w).bottom;
    // Moved out by a pass the server's word brought, or kept out by a window
    // manager that holds windows to the work area itself (marco).
    EXPECT_TRUE(told > 0 || desk->requests == requestsBefore);
    EXPECT_LE(passes, told);
    EXPECT_EQ(frame(w).left, 100);

    // Settled again: the moves' own events bring a pass or two, then passes
    // only for what the server tells, and the window stays out of the band.
    spinUntil([] { return false; }, 500);
    const int afterPasses = passes, afterTold = told;
    spinUntil([] { return false; }, 1000);
    EXPECT_LE(passes - afterPasses, told - afterTold);
    EXPECT_EQ(frame(w).bottom, line());
    tracker->setDesktopChanged(nullptr);
    tracker->RestoreWindows();
}

// On the event loop, as the program runs: a maximised window is fitted above
// the banner, and then left alone. (openbox and fluxbox take a refit through
// the window's normal size, and the passes see both sizes.)
TEST_F(X11DockingTest, AMaximisedWindowIsFittedOnceOnTheEventLoop) {
    trackOnTheEventLoop();
    const xcb_window_t browser = showWindow("Browser", 40, 40, 300, 300);
    client.maximize(browser);
    ASSERT_TRUE(waitUntil([&] { return client.maximized(browser); }));

    passOnEachChange();
    showBanner();
    EXPECT_TRUE(spinUntil(
        [&] {
            const XTestClient::Box max = client.box(browser);
            return client.maximized(browser) && max.y + max.height <= line();
        },
        10000));
    spinUntil([] { return false; }, 1000);
    const int requests = desk->requests;
    spinUntil([] { return false; }, 1000);
    EXPECT_EQ(desk->requests, requests) << "refits kept coming";
    EXPECT_LE(requests, 1);
    tracker->setDesktopChanged(nullptr);
    tracker->RestoreWindows();
}

// The banner as the program makes it: a Qt window, docked before it is shown.
TEST_F(X11DockingTest, AQtWindowDocksWhereThePlacementSays) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "x11_docking_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QWidget banner(nullptr, Qt::FramelessWindowHint);
    banner.setWindowTitle(QStringLiteral("frmBanner"));
    banner.resize(1024, 481);
    tracker->ReadScreenMetrics();
    tracker->PlaceBanner(banner.winId());
    banner.setGeometry(tracker->BannerGeometry());
    banner.show();
    const auto id = static_cast<xcb_window_t>(banner.winId());
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        const XTestClient::Box b = client.box(id);
        return client.viewable(id) && b.x == 0 && b.y == line() && b.width == 1024 &&
               b.height == 64;
    }));
    EXPECT_EQ(banner.geometry(), QRect(0, line(), 1024, 64));
    // It asks for no focus: no input hint, and no offer of the focus either,
    // which the toolkit lists and some window managers (sway) act on.
    const std::vector<uint32_t> protocols =
        client.cardinals(id, client.ewmh().WM_PROTOCOLS, XCB_ATOM_ATOM);
    EXPECT_TRUE(std::find(protocols.begin(), protocols.end(), client.atom("WM_DELETE_WINDOW")) !=
                protocols.end());
    EXPECT_TRUE(std::find(protocols.begin(), protocols.end(), client.atom("WM_TAKE_FOCUS")) ==
                protocols.end());
    tracker->RestoreWindows();
}

} // namespace
} // namespace brivana
