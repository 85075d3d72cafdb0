// The program's entry point: one copy per user, the database and the site
// configuration, then the sign-in window and the event loop.
#include "app/app_state.h"
#include "app/services.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "platform/http_client.h"
#include "platform/keyring.h"
#include "platform/qt/qt_services.h"
#include "platform/sound_player.h"
#include "signin/frm_signin.h"
#include "store/store.h"

#include <QApplication>
#include <QFileInfo>

using namespace brivana;

namespace {
// Stand-ins until the real backends are wired in.
struct NoHttp : HttpClient {
    HttpResponse get(const std::string&) override { return {}; }
};
struct NoSound : SoundPlayer {
    void play(const QString&) override {}
};
struct NoKeyring : Keyring {
    Status write(const QString&, const QString&) override { return Status::Unavailable; }
    Status read(const QString&, QString&) override { return Status::Unavailable; }
    Status remove(const QString&) override { return Status::Unavailable; }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brivanet"));
    QApplication::setQuitOnLastWindowClosed(true);

    SingleInstance instance(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QtMessageBox messages;
    AppState state;
    std::unique_ptr<Store> store;
    const StartupOutcome outcome =
        Startup(state, QCoreApplication::applicationDirPath(), instance, messages, store);
    if (outcome != StartupOutcome::Ready)
        return ExitStatus(outcome);

    QtUrlOpener urls;
    NoHttp http;
    NoSound sound;
    NoKeyring keyring;
    Services services{http, messages, urls, sound, keyring};
    auto* signin = new frmSignin(state, services);
    signin->show();
    return app.exec();
}
