#pragma once
// The program's windows from the sign-in to the exit: the sign-in window
// first; after a sign-in the banner and the tray's hidden window; the
// banner loaded again whenever the tray asks for it after it was closed;
// the event loop ended by the tray menu's exit.
#include "signin/signin_handover.h"
#include "tray/tray_host.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace brivana {

struct AppState;
struct Services;
class BannerWindow;
class TrayWindow;
class SignInWindow;

class AppController : public SignInHandover, public TrayHost {
  public:
    AppController(AppState& state, Services& services);
    ~AppController() override;

    // Shows the sign-in window. Closing it before a sign-in ends the program,
    // since it is then the only window.
    void Start();
    // A later start of the program asked for it: the banner after a sign-in
    // (loaded again when it was closed), else the sign-in window; or the
    // control panel (after a sign-in).
    void BringBack();
    void BringControlPanel();

    // SignInHandover and TrayHost
    void ShowBanner() override;
    void ShowAndHideTray() override;
    void CloseBanner() override;
    void EndApplication() override;
    void OpenControlPanel() override;
    QStringList WatchList() const override;
    void ShowSymbol(const QString& symbol) override;

  private:
    // The key of a keyed source: from the keyring, else asked for.
    void ReadKey();
    void AskForKey();
    void SourceChanged();

    AppState& state_;
    Services& services_;
    // Exists from the start so the banner can report the tray state to it;
    // it loads (and adds the icon) at its first showing or report.
    std::unique_ptr<TrayWindow> tray_;
    // Made at the first showing; closing only unloads it, and the next
    // showing loads it again.
    std::unique_ptr<BannerWindow> banner_;
    QPointer<SignInWindow> signin_; // until it closes
    bool keyWindowOpen_ = false;
    QPointer<QWidget> panel_; // the control panel while it is open
};

} // namespace brivana
