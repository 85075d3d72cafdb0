#include "tray/tray_window.h"

#include "app/app_state.h"
#include "app/quote_source_config.h"
#include "app/services.h"
#include "docking/banner_docking.h"
#include "platform/message_box.h"
#include "platform/qt/primary_screen.h"
#include "platform/url_opener.h"
#include "tray/tray_host.h"
#include "tray/tray_menu.h"
#include "tray/tray_picture.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>

namespace brivana {

const QString TrayWindow::kConnectedTip =
    QStringLiteral(QT_TRANSLATE_NOOP("TrayMenu", "Brivana--Connected"));
const QString TrayWindow::kDisconnectedTip =
    QStringLiteral(QT_TRANSLATE_NOOP("TrayMenu", "Brivana--Disconnected"));

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("TrayMenu", text);
}

// Connected and disconnected look different, and the tip says which.
QIcon TrayPicture(bool connected) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        PaintTrayPicture(p, size, connected);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

TrayWindow::TrayWindow(AppState& state, Services& services, TrayHost& host, QWidget* parent)
    : QWidget(parent), state_(state), services_(services), host_(host) {
    setObjectName(QStringLiteral("tray"));
    // The title is the one the window has always had: the desktop's own rules
    // may find the window by it.
    setWindowTitle(QStringLiteral("frmStart"));
    // Never seen: showing it only runs its loading.
    setAttribute(Qt::WA_DontShowOnScreen);
    setAttribute(Qt::WA_QuitOnClose, false);

    connectedIcon = TrayPicture(true);
    disconnectedIcon = TrayPicture(false);

    // The home page (the default entry, in bold), the banner and the control
    // panel; the watch list's symbols, each showing its quote on the banner,
    // listed as the menu opens; last, the way out.
    trayMenu = new QMenu(QStringLiteral("Vexa"), this);
    trayMenu->setObjectName(QStringLiteral("trayMenu"));
    const auto addEntry = [this](const char* name, const char* caption,
                                 void (TrayWindow::*click)()) {
        QAction* entry = trayMenu->addAction(Tr(caption));
        entry->setObjectName(QLatin1String(name));
        connect(entry, &QAction::triggered, this, click);
        return entry;
    };
    homePageAction = addEntry("homePageAction", QT_TRANSLATE_NOOP("TrayMenu", "Brivana Online"),
                              &TrayWindow::homePageAction_Click);
    QFont bold = homePageAction->font();
    bold.setBold(true);
    homePageAction->setFont(bold);
    trayMenu->addSeparator();
    showBannerAction = addEntry("showBannerAction", QT_TRANSLATE_NOOP("TrayMenu", "Visible Banner"),
                                &TrayWindow::showBannerAction_Click);
    controlPanelAction =
        addEntry("controlPanelAction", QT_TRANSLATE_NOOP("TrayMenu", "Control Panel"),
                 &TrayWindow::controlPanelAction_Click);
    trayMenu->addSeparator();
    symbolsEnd_ = trayMenu->addSeparator();
    exitAction = addEntry("exitAction", QT_TRANSLATE_NOOP("TrayMenu", "Exit Applications"),
                          &TrayWindow::exitAction_Click);
    connect(trayMenu, &QMenu::aboutToShow, this, [this] { ListSymbols(); });

    trayIcon_ = new QSystemTrayIcon(this);
    trayIcon_->setObjectName(QStringLiteral("trayIcon"));
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { trayIcon_Activated(reason); });
}

TrayWindow::~TrayWindow() = default;

void TrayWindow::showEvent(QShowEvent* event) {
    Load();
    QWidget::showEvent(event);
}

void TrayWindow::Load() {
    if (loaded_)
        return;
    loaded_ = true;
    ReadScreenMetrics();
    AddTrayIcon();
}

void TrayWindow::ReadScreenMetrics() {
    if (services_.docking) {
        services_.docking->ReadScreenMetrics();
        return;
    }
    // Without a desktop to measure, the screen as Qt sees it.
    if (const std::optional<PrimaryScreen> screen = ReadPrimaryScreen()) {
        ScreenMetrics& m = state_.screenMetrics;
        m.ScreenWidth = screen->width;
        m.ScreenHeight = screen->height;
        m.TaskbarHeight = screen->taskbarHeight;
    }
}

void TrayWindow::AddTrayIcon() {
    ShowTrayState(true);
    // The icon docks whenever a tray is there, also one that comes later.
    trayIcon_->show();
    // Told later, once the banner is on screen (TellTrayMissing): a message
    // box here would run inside the banner's load, before it is docked.
    trayMissing_ = !QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayWindow::TellTrayMissing() {
    if (!trayMissing_ || toldTrayMissing_)
        return;
    toldTrayMissing_ = true;
    services_.messages.show(QCoreApplication::translate("TrayMenu", "can't add the tray"));
}

bool TrayWindow::SetTrayState(bool connected) {
    Load();
    ShowTrayState(connected);
    return trayIcon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayWindow::ShowTrayState(bool connected) {
    if (shownConnected_ == connected)
        return;
    shownConnected_ = connected;
    trayIcon_->setIcon(connected ? connectedIcon : disconnectedIcon);
    ShowTip();
}

void TrayWindow::SetTrayNote(const QString& note) {
    if (note_ == note)
        return;
    note_ = note;
    if (shownConnected_)
        ShowTip();
}

void TrayWindow::ShowTip() {
    const QString state =
        Tr((shownConnected_.value_or(true) ? kConnectedTip : kDisconnectedTip).toLatin1());
    trayIcon_->setToolTip(note_.isEmpty() ? state : state + QLatin1Char('\n') + note_);
}

void TrayWindow::RemoveTrayIcon() {
    const bool present = trayIcon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
    trayIcon_->hide();
    if (!present)
        services_.messages.show(QCoreApplication::translate("TrayMenu", "can't delete the tray"));
}

void TrayWindow::trayIcon_Activated(QSystemTrayIcon::ActivationReason reason) {
    // A double click of the left button brings the banner; the right button
    // going down opens the menu. Everything else is left alone.
    if (reason == QSystemTrayIcon::DoubleClick)
        host_.ShowBanner();
    else if (reason == QSystemTrayIcon::Context)
        ShowTrayMenu();
}

void TrayWindow::ShowTrayMenu() {
    trayMenu->setDefaultAction(homePageAction);
    // The primary monitor, which the banner docks on, may lie anywhere on the screen.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QPoint at = TrayMenuPosition(state_.screenMetrics, trayMenu->sizeHint(),
                                       primary ? primary->geometry().topLeft() : QPoint());
    trayMenu->popup(at);
    // Qt keeps popups inside the work area, which the banner's own strut
    // takes from; the menu belongs at the taskbar's edge, on the screen.
    if (trayMenu->pos() != at)
        trayMenu->move(at);
}

void TrayWindow::ListSymbols() {
    for (QAction* old : std::as_const(symbols_)) {
        trayMenu->removeAction(old);
        old->deleteLater();
    }
    symbols_.clear();
    for (const QString& symbol : host_.WatchList()) {
        auto* entry = new QAction(symbol, trayMenu);
        entry->setObjectName(QStringLiteral("symbolAction"));
        // A symbol's "&" is shown as it is, not taken for a shortcut.
        entry->setText(QString(symbol).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(entry, &QAction::triggered, this, [this, symbol] { host_.ShowSymbol(symbol); });
        trayMenu->insertAction(symbolsEnd_, entry);
        symbols_ << entry;
    }
}

void TrayWindow::homePageAction_Click() {
    services_.urls.open(HomePage(state_.siteConfig));
}

void TrayWindow::showBannerAction_Click() {
    host_.ShowBanner();
}

void TrayWindow::controlPanelAction_Click() {
    host_.OpenControlPanel();
}

void TrayWindow::exitAction_Click() {
    ExitApplication();
    close();
}

void TrayWindow::ExitApplication() {
    RemoveTrayIcon();
    host_.CloseBanner();
    close();
    host_.EndApplication();
}

} // namespace brivana
