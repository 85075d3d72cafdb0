#include "main/app_controller.h"

#include "app/app_state.h"
#include "app/quote_source_config.h"
#include "app/services.h"
#include "banner/banner_window.h"
#include "control_panel/control_panel_window.h"
#include "platform/keyring.h"
#include "signin/sign_in_window.h"
#include "signin/source_key_window.h"
#include "store/store.h"
#include "tray/tray_window.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <malloc.h>

namespace brivana {

namespace {

// The heap keeps what was freed for the next allocation; a program that
// stays idle for hours is better off giving the unused pages back.
void ReturnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

AppController::AppController(AppState& state, Services& services)
    : state_(state), services_(services),
      tray_(std::make_unique<TrayWindow>(state, services, *this)) {}

AppController::~AppController() = default;

void AppController::Start() {
    state_.sourceChanged = [this] { SourceChanged(); };
    state_.sourceKeyRefused = [this] { AskForKey(); };
    const QuoteSource source = QuoteSourceFromConfig(state_.siteConfig);
    if (source.account != QuoteSource::Account::Service) {
        // A source that needs no sign-in: straight to the banner and the tray.
        ShowBanner();
        ShowAndHideTray();
        ReadKey();
        return;
    }
    // Until a sign-in the sign-in window is the only window: closing it ends
    // the program.
    QApplication::setQuitOnLastWindowClosed(true);
    signin_ = new SignInWindow(state_, services_, *this);
    signin_->show();
    ReadKey();
}

void AppController::ReadKey() {
    // A source that wants the user's key gets it from the desktop keyring;
    // until it arrives the banner asks nothing of the source.
    const QuoteSource source = QuoteSourceFromConfig(state_.siteConfig);
    if (!source.needsKey())
        return;
    const QString wanted = state_.siteConfig.SourceName;
    services_.keyring.read(SourceKeyName(source),
                           [this, wanted](Keyring::Status status, const QString& key) {
                               if (state_.siteConfig.SourceName != wanted)
                                   return; // another source was chosen meanwhile
                               if (status == Keyring::Status::Ok && !key.isEmpty()) {
                                   state_.sourceKey = key;
                                   if (banner_)
                                       banner_->SourceChanged();
                                   return;
                               }
                               AskForKey();
                           });
}

void AppController::AskForKey() {
    if (keyWindowOpen_)
        return;
    const QuoteSource source = QuoteSourceFromConfig(state_.siteConfig);
    if (source.account != QuoteSource::Account::Key)
        return;
    keyWindowOpen_ = true;
    AskForSourceKey(state_, services_, services_.web, source, banner_.get(), [this](bool gotKey) {
        keyWindowOpen_ = false;
        if (gotKey && banner_)
            banner_->SourceChanged();
    });
}

void AppController::SourceChanged() {
    if (banner_)
        banner_->SourceChanged();
    ReadKey();
}

void AppController::BringBack() {
    if (banner_) {
        ShowBanner();
    } else if (signin_) {
        signin_->raise();
        signin_->activateWindow();
    }
}

void AppController::BringControlPanel() {
    if (banner_)
        OpenControlPanel();
    else
        BringBack(); // not signed in yet: the sign-in window comes first
}

void AppController::ShowBanner() {
    // Signed in: from now on the program lives on in the tray when the banner
    // is closed, and ends only through the tray menu.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!banner_) {
        banner_ = std::make_unique<BannerWindow>(state_, services_, tray_.get(),
                                                 [this](QWidget*) { OpenControlPanel(); });
        banner_->setContextMenu(tray_->menu());
    }
    // Loads it again when it was closed.
    banner_->Show();
    // Once the first refresh has come and gone, what start-up and the windows
    // before the banner left free goes back to the system.
    QTimer::singleShot(std::chrono::seconds(15), banner_.get(), [] { ReturnFreedMemory(); });
}

void AppController::ShowAndHideTray() {
    tray_->show();
    tray_->hide();
    // Anything to tell the user waits until the banner is docked and shown.
    QTimer::singleShot(0, tray_.get(), [this] { tray_->TellTrayMissing(); });
}

void AppController::CloseBanner() {
    if (banner_)
        banner_->Unload();
}

void AppController::OpenControlPanel() {
    if (panel_) { // open already: to the front
        panel_->raise();
        panel_->activateWindow();
        return;
    }
    if (!banner_)
        ShowBanner();
    // The panel is modal: this returns when it closes.
    brivana::OpenControlPanel(state_, services_, banner_.get(),
                              [this](QWidget* panel) { panel_ = panel; });
    ReturnFreedMemory(); // its look-ups and lists are gone
}

QStringList AppController::WatchList() const {
    // A refused statement offers no symbols this time.
    return state_.StockDatabase ? state_.StockDatabase->StockSymbols().value : QStringList();
}

void AppController::ShowSymbol(const QString& symbol) {
    ShowBanner();
    banner_->ShowSymbol(symbol);
}

void AppController::EndApplication() {
    QCoreApplication::exit(0);
}

} // namespace brivana
