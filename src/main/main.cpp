// The program's entry point: one copy per user, the database and the site
// configuration, then the sign-in window and the event loop.
#include "app/app_state.h"
#include "app/services.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "platform/http/curl_http_client.h"
#include "platform/keyring/secret_keyring.h"
#include "platform/qt/qt_services.h"
#include "platform/sound_player.h"
#include "signin/frm_signin.h"
#include "signin/signin_handover.h"
#include "store/store.h"

#include <QApplication>
#include <QFileInfo>

using namespace brivana;

namespace {
// Stand-ins until the real backends are wired in.
struct NoSound : SoundPlayer {
    void play(const QString&) override {}
};
struct NoHandover : SignInHandover {
    void ShowBanner() override {}
    void ShowAndHideStart() override {}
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
    CurlHttpClient http;
    NoSound sound;
    SecretKeyring keyring;
    Services services{http, messages, urls, sound, keyring};
    NoHandover handover;
    auto* signin = new frmSignin(state, services, handover);
    signin->show();
    return app.exec();
}
