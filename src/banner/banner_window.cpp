// The banner window's life: made, loaded (docked, fonts, layout, symbol
// list, first quote, advert), unloaded and loaded again at a new screen
// size; the user's events, and the steps its schedule runs.
#include "banner/banner_window.h"

#include "app/app_state.h"
#include "app/services.h"
#include "banner/banner_layout.h"
#include "banner/banner_widgets.h"
#include "banner/screen_docking.h"
#include "docking/banner_docking.h"
#include "platform/message_box.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QTimer>
#include <memory>
#include <utility>

namespace brivana {

BannerWindow::BannerWindow(AppState& state, Services& services, TrayIndicator* tray,
                           std::function<void(QWidget*)> openControlPanel, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      state_(state), services_(services), openControlPanel_(std::move(openControlPanel)),
      docking_(services.docking),
      logic_(state, services.web, services.sound, *this, tray, services.clock),
      scheduler_(*this, services.clock) {
    setObjectName(QStringLiteral("frmBanner"));
    setWindowTitle(QStringLiteral("frmBanner"));
    // Closing the banner leaves the program running in the tray. Like any
    // panel it never takes the keyboard focus from the user's window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (!docking_) {
        ownDocking_ = std::make_unique<ScreenDocking>(state_, *this);
        docking_ = ownDocking_.get();
    }
    // Window tracking runs when the desktop says something changed.
    docking_->setDesktopChanged([this] { scheduler_.DesktopChanged(); });
    CreateControls();
    ResetControls();
}

BannerWindow::~BannerWindow() = default;

bool BannerWindow::PlayWAVSound(const QString& path) {
    return logic_.PlayWAVSound(path);
}

// ---- Load, unload, resize -----------------------------------------------------

void BannerWindow::Show() {
    if (!loaded_)
        Form_Load();
    show();
    raise();
}

void BannerWindow::Unload() {
    close();
}

void BannerWindow::Form_Load() {
    ResetControls();
    loaded_ = true;
    // The schedule drives docking, refreshes and alerts; it starts before
    // the first paint, so the first window-tracking pass claims the strip
    // in this event-loop turn.
    scheduler_.Start();
    logic_.ClearQuoteDisplay();
    const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    state_.screenMetrics.PixelRatio = ratio;
    docking_->ReadScreenMetrics();
    docking_->PlaceBanner(winId());
    // Qt keeps its own idea of the window's place; make it the docked one.
    const ScreenMetrics& m = state_.screenMetrics;
    const QRect docked = docking_->BannerGeometry();
    // Its size is the desktop's to decide, not the window manager's (a
    // compositor that will not dock it then shows it whole, as a window).
    const QSize size(int(docked.width() / ratio), int(docked.height() / ratio));
    setFixedSize(size);
    setGeometry(QRect(QPoint(int(docked.x() / ratio), int(docked.y() / ratio)), size));
    // Fonts follow the screen's height as the user sees it, and the layout
    // follows the fonts.
    ApplyBannerFonts(*this, m.LogicalScreenHeight());
    LayoutBanner();
    logic_.LoadSymbolList();
    if (symbolBox_->count() > 0)
        SelectSymbol(0);
    logic_.ReloadAdvert();
    // Windows seen before this load are forgotten, so the first pass looks at
    // every window afresh and moves whichever overlaps the strip.
    docking_->ClearKnownWindows();
    logic_.LoadSoundSetting();
}

void BannerWindow::Form_Unload() {
    scheduler_.Stop();
    logic_.AbandonWebWork();
    loaded_ = false;
    docking_->RestoreWindows();
}

void BannerWindow::closeEvent(QCloseEvent* event) {
    if (loaded_)
        Form_Unload();
    event->accept();
}

void BannerWindow::ReloadInPlace() {
    // The screen size changed: close and open again, docked at the new size.
    Form_Unload();
    Form_Load();
}

void BannerWindow::Form_Resize() {
    if (!loaded_)
        return;
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        scheduler_.Stop();
    else if (!scheduler_.Running())
        scheduler_.Start();
}

void BannerWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void BannerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void BannerWindow::LayoutBanner() {
    // The self-sizing labels keep the sizes they have taken for their (now
    // empty) captions and new fonts.
    const BannerGeometry g = brivana::LayoutBanner(
        {QSizeF(frameGeometry().size()), double(logicalDpiX()), double(logicalDpiY()),
         QSizeF(lastTrade_->size()), QSizeF(bid_->size()), QSizeF(ask_->size()),
         QSizeF(copyright_->size())});

    auto* brand = static_cast<QLabel*>(control(Control::brandName));
    const QFontMetrics brandFont(brand->font());
    const BannerPixels fitted =
        FitBanner(g, width(), height(),
                  QSize(brandFont.horizontalAdvance(brand->text()), brandFont.height()));
    for (Control c : AllControls()) {
        QWidget* w = control(c);
        w->setGeometry(fitted[c]);
        if (auto* fitting = dynamic_cast<FittingLabel*>(w))
            fitting->setTextRoom(fitted.room(c));
    }
    laidOut_ = fitted;
    laidOutReady_ = true;
    for (size_t i = 0; i < kValueControls.size(); ++i)
        valuePoints_[i] = control(kValueControls[i])->font().pointSizeF();
    FitValues(true);       // and the backdrop, at the size the layout gave it
    closeButton_->raise(); // nothing covers the close image
}

// ---- Event handlers -------------------------------------------------------------

void BannerWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (contextMenu_)
        contextMenu_->popup(event->globalPos());
    event->accept();
}

void BannerWindow::ShowSymbol(const QString& symbol) {
    Show();
    logic_.LoadSymbolList();
    const int index = symbolBox_->findText(symbol, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        SelectSymbol(index);
}

void BannerWindow::SelectSymbol(int index) {
    // Setting the selection in code raises Click, as the user's choice does.
    symbolBox_->setCurrentIndex(index);
    symbolBox_Click();
}

void BannerWindow::symbolBox_Click() {
    logic_.RefreshQuote(symbolBox_->currentText());
}

// ---- Scheduled steps ---------------------------------------------------------------

void BannerWindow::ArrangeDesktop() {
    const bool newScreen = docking_->ArrangeDesktop();
    if (docking_->DockRefused() && !toldDockRefused_) {
        toldDockRefused_ = true;
        // Said after this step: a message box runs an event loop of its own.
        QTimer::singleShot(0, this, [this] {
            services_.messages.show(QCoreApplication::translate(
                "Banner", "This desktop does not let the banner dock at the bottom of the screen. "
                          "It shows as a window of its own, which you can move."));
        });
    }
    if (!newScreen)
        return;
    // A new screen size: the banner loads again at it, and refreshes and
    // checks its alerts as when a refresh falls due.
    ReloadInPlace();
    scheduler_.RefreshDue();
}

void BannerWindow::RefreshQuoteAndAdvert() {
    logic_.RefreshQuoteAndAdvert(symbolBox_->currentText());
}

void BannerWindow::SourceChanged() {
    if (!loaded_)
        return;
    RefreshQuoteAndAdvert();
}

bool BannerWindow::RefreshInFlight() const {
    return logic_.WebBusy();
}

bool BannerWindow::CheckAlerts(bool soundStep) {
    return logic_.CheckAlerts(soundStep);
}

bool BannerWindow::AlertsCrossed() {
    return logic_.AlertsCrossed();
}

} // namespace brivana
