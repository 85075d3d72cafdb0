// The program's entry point: one copy per user, the database and the site
// configuration, then the sign-in window and the event loop.
#include "app/app_state.h"
#include "app/instance_channel.h"
#include "app/services.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "docking/desktop_tracker.h"
#include "main/app_controller.h"
#include "platform/app_title.h"
#include "platform/http/curl_http_client.h"
#include "platform/keyring/secret_keyring.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_services.h"
#include "platform/sound/canberra_sound_player.h"
#include "platform/x11/x11_window_system.h"
#include "store/store.h"
#include "web/web_worker.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <malloc.h>
#include <sys/prctl.h>

using namespace brivana;

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // The web worker's few threads share two heaps rather than one each: a
    // heap per thread keeps pages written once and free ever after.
    mallopt(M_ARENA_MAX, 2);
#endif
    // No core dump and no debugger of the same user reads the password or a
    // key out of this process (as password managers do).
    prctl(PR_SET_DUMPABLE, 0);
    // In a Wayland session the banner docks through XWayland.
    const QByteArray platform =
        DockingPlatform(qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    // The banner's repaints are small (an indicator blinking, a value): sent
    // over the X connection they need no round trip, which shared-memory
    // images do before every flush.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(kAppTitle);
    // The desktop's language, before anything is shown or said.
    InstallTranslations(app);

    const QString executableName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QtClock clock;
    QtMessageBox messages;
    // The lock and the hand-over socket: in a folder of the user's own, or
    // not at all.
    const RuntimeFolder runtime = UserRuntimeFolder();
    if (!runtime.usable()) {
        qWarning("%s", qPrintable(runtime.problem));
        messages.show(runtime.problem);
        return 1;
    }
    SingleInstance instance(executableName, runtime.path);
    InstanceChannel channel(executableName, runtime.path, clock);
    AppState state;
    std::unique_ptr<Store> store;
    const StartupOutcome outcome =
        Startup(state, AppPaths::ForExecutable(QCoreApplication::applicationDirPath()), instance,
                messages, store);
    // The running copy brings its banner back; when it cannot be reached,
    // the user hears of it and the status says so.
    // "--control-panel" (the desktop entry's action) asks for the control panel.
    const HandOver request =
        QCoreApplication::arguments().contains(QLatin1String("--control-panel"))
            ? HandOver::OpenControlPanel
            : HandOver::ShowBanner;
    if (outcome == StartupOutcome::AlreadyRunning)
        return HandOverToRunningCopy(channel, messages, 5000, request);
    if (outcome != StartupOutcome::Ready)
        return ExitStatus(outcome);

    // Every fetch and download runs on the web worker's threads; the results
    // come back through the event loop, so the banner's tick never waits for
    // the network. Declared before the windows, it outlives them.
    CurlHttpClient http;
    ThreadedWebWorker web(http);
    QtUrlOpener urls;
    CanberraSoundPlayer sound;
    SecretKeyring keyring;
    Services services{web, messages, urls, sound, keyring, clock};

    // The desktop is measured and arranged only where there is an X11
    // display; elsewhere the banner places itself through Qt.
    const std::unique_ptr<WindowSystem> windows = OpenWindowSystem(QGuiApplication::platformName());
    std::unique_ptr<DesktopTracker> docking;
    if (windows) {
        docking = std::make_unique<DesktopTracker>(*windows, state);
        services.docking = docking.get();
        services.pictures = windows->pictures();
    }

    AppController controller(state, services);
    channel.listen([&controller](HandOver asked) {
        if (asked == HandOver::OpenControlPanel)
            controller.BringControlPanel();
        else
            controller.BringBack();
    });
    controller.Start();
    if (request == HandOver::OpenControlPanel)
        QTimer::singleShot(0, [&controller] { controller.BringControlPanel(); });
    return app.exec();
}
