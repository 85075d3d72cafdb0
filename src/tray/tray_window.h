#pragma once
// The tray's hidden window: it owns the notification-area icon, whose tip
// tells whether the quote site was reachable, and the popup menu that opens
// the home page, shows the banner or ends the application.
#include "banner/tray_indicator.h"

#include <QIcon>
#include <QSystemTrayIcon>
#include <QWidget>

#include <optional>

class QAction;
class QMenu;

namespace brivana {

struct AppState;
struct Services;
class TrayHost;

class TrayWindow : public QWidget, public TrayIndicator {
  public:
    static const QString kConnectedTip;
    static const QString kDisconnectedTip;

    TrayWindow(AppState& state, Services& services, TrayHost& host, QWidget* parent = nullptr);
    ~TrayWindow() override;

    // The window loads at its first showing or the first tray-state change,
    // whichever comes first: the screen is measured and the icon added.
    void Load();
    bool SetTrayState(bool connected) override;
    void SetTrayNote(const QString& note) override;
    // Says once that there is no tray to add the icon to, if there was none
    // when the window loaded. Called once the banner is shown.
    void TellTrayMissing();
    void ShowTrayMenu();
    // The tray's menu, also the banner's context menu.
    QMenu* menu() const { return trayMenu; }
    // Removes the icon, closes the banner and this window, and ends the
    // application.
    void ExitApplication();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ReadScreenMetrics();
    void AddTrayIcon();
    // Sets the icon and tip of the state; nothing when they show it already.
    void ShowTrayState(bool connected);
    void ShowTip();
    void RemoveTrayIcon();
    void trayIcon_Activated(QSystemTrayIcon::ActivationReason reason);
    void homePageAction_Click();
    void showBannerAction_Click();
    void controlPanelAction_Click();
    void exitAction_Click();
    // The watch list's symbols, listed afresh each time the menu opens.
    void ListSymbols();

    AppState& state_;
    Services& services_;
    TrayHost& host_;
    bool loaded_ = false;
    std::optional<bool> shownConnected_;
    QString note_; // a line below the tip's state
    bool trayMissing_ = false;
    bool toldTrayMissing_ = false;

    QIcon connectedIcon;
    QIcon disconnectedIcon;
    QSystemTrayIcon* trayIcon_;
    QMenu* trayMenu;
    QAction* homePageAction;
    QAction* showBannerAction;
    QAction* controlPanelAction;
    QAction* exitAction;
    QAction* symbolsEnd_ = nullptr; // the separator after the symbols
    QList<QAction*> symbols_;
};

} // namespace brivana
