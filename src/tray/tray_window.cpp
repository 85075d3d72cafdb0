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
    setObjectName(QStringLiteral("frmStart"));
    setWindowTitle(QStringLiteral("frmStart"));
    // Never seen: showing it only runs its loading.
    setAttribute(Qt::WA_DontShowOnScreen);
    setAttribute(Qt::WA_QuitOnClose, false);

    imgConn = TrayPicture(true);
    imgDisConn = TrayPicture(false);

    file = new QMenu(QStringLiteral("Vexa"), this);
    file->setObjectName(QStringLiteral("file"));
    const char* captions[] = {QT_TRANSLATE_NOOP("TrayMenu", "Brivana Online"), "-",
                              QT_TRANSLATE_NOOP("TrayMenu", "Visible Banner"), "-",
                              QT_TRANSLATE_NOOP("TrayMenu", "Exit Applications")};
    for (int index = 1; index <= 5; ++index) {
        const QString caption = Tr(captions[index - 1]);
        QAction* entry = caption == QLatin1String("-") ? file->addSeparator()
                                                       : file->addAction(caption);
        entry->setObjectName(QStringLiteral("sub_menu_file_%1").arg(index));
        entry->setData(index);
        if (!entry->isSeparator())
            connect(entry, &QAction::triggered, this,
                    [this, index] { sub_menu_file_Click(index); });
        sub_menu_file[static_cast<size_t>(index)] = entry;
    }
    QFont bold = sub_menu_file[1]->font();
    bold.setBold(true);
    sub_menu_file[1]->setFont(bold);
    // The control panel after the banner; the watch list's symbols after
    // them, each showing its quote on the banner.
    controlPanel_ = new QAction(QCoreApplication::translate("TrayMenu", "Control Panel"), file);
    controlPanel_->setObjectName(QStringLiteral("mnuControlPanel"));
    file->insertAction(sub_menu_file[4], controlPanel_);
    connect(controlPanel_, &QAction::triggered, this, [this] { host_.OpenControlPanel(); });
    symbolsEnd_ = file->insertSeparator(sub_menu_file[5]);
    connect(file, &QMenu::aboutToShow, this, [this] { ListSymbols(); });

    trayIcon_ = new QSystemTrayIcon(this);
    trayIcon_->setObjectName(QStringLiteral("TrayIcon"));
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { TrayIcon_Activated(reason); });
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
    trayIcon_->setIcon(connected ? imgConn : imgDisConn);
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

void TrayWindow::TrayIcon_Activated(QSystemTrayIcon::ActivationReason reason) {
    // A double click of the left button brings the banner; the right button
    // going down opens the menu. Everything else is left alone.
    if (reason == QSystemTrayIcon::DoubleClick)
        host_.ShowBanner();
    else if (reason == QSystemTrayIcon::Context)
        ShowTrayMenu();
}

void TrayWindow::ShowTrayMenu() {
    file->setDefaultAction(sub_menu_file[1]);
    // The primary monitor, which the banner docks on, may lie anywhere on the screen.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QPoint at = TrayMenuPosition(state_.screenMetrics, file->sizeHint(),
                                       primary ? primary->geometry().topLeft() : QPoint());
    file->popup(at);
    // Qt keeps popups inside the work area, which the banner's own strut
    // takes from; the menu belongs at the taskbar's edge, on the screen.
    if (file->pos() != at)
        file->move(at);
}

void TrayWindow::ListSymbols() {
    for (QAction* old : std::as_const(symbols_)) {
        file->removeAction(old);
        old->deleteLater();
    }
    symbols_.clear();
    for (const QString& symbol : host_.WatchList()) {
        auto* entry = new QAction(symbol, file);
        entry->setObjectName(QStringLiteral("mnuSymbol"));
        // A symbol's "&" is shown as it is, not taken for a shortcut.
        entry->setText(QString(symbol).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(entry, &QAction::triggered, this, [this, symbol] { host_.ShowSymbol(symbol); });
        file->insertAction(symbolsEnd_, entry);
        symbols_ << entry;
    }
}

void TrayWindow::sub_menu_file_Click(int index) {
    switch (index) {
    case 1:
        services_.urls.open(HomePage(state_.siteConfig));
        break;
    case 3:
        host_.ShowBanner();
        break;
    case 5:
        ExitApplication();
        close();
        break;
    default:
        break;
    }
}

void TrayWindow::ExitApplication() {
    RemoveTrayIcon();
    host_.CloseBanner();
    close();
    host_.EndApplication();
}

} // namespace brivana
