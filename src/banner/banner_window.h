#pragma once
// BannerWindow: the borderless quote bar docked above the taskbar. Its schedule
// drives the running program: window tracking when the desktop reports a
// change, a quote refresh and advert reload every 10 s, the blink while an
// indicator is crossed; nothing else wakes it.
#include "banner/banner_display.h"
#include "banner/banner_fonts.h"
#include "banner/banner_layout.h"
#include "banner/banner_logic.h"
#include "banner/banner_scheduler.h"

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class QPushButton;
class QFrame;
class QLabel;
class QMenu;

namespace brivana {

struct AppState;
struct Services;
class BannerDocking;
class TrayIndicator;
class SelfSizingLabel;
class IndicatorLabel;
class BackdropPanel;
class ImageControl;
class SymbolComboBox;
class AdvertPanel;

class BannerWindow : public QWidget,
                     private BannerDisplay,
                     private BannerFontTarget,
                     private ScheduledSteps {
  public:
    // `tray` may be null (no tray window). `openControlPanel`
    // shows the control panel modally over the given parent and returns when
    // it closes; without it the "Control Panel" button does nothing.
    // services.docking null: the banner places itself with Qt (ScreenDocking).
    BannerWindow(AppState& state, Services& services, TrayIndicator* tray,
                 std::function<void(QWidget* parent)> openControlPanel, QWidget* parent = nullptr);
    ~BannerWindow() override;

    // Loads the banner when it is not loaded (the load sequence: docking,
    // fonts, layout, symbol list, first quote, advert), then shows it.
    // On a loaded banner it only brings it up.
    void Show();
    // Closes the banner: the windows it moved go back; the program goes on.
    void Unload();
    bool IsLoaded() const { return loaded_; }
    // Another quote source (or its key) is in use: the selected symbol's
    // quote and the advertisement panel are asked for again at once.
    void SourceChanged();
    // Shows a watch-list symbol's quote (loading the banner if need be).
    void ShowSymbol(const QString& symbol);
    // Opens on a right click on the banner (where there may be no tray).
    void setContextMenu(QMenu* menu) { contextMenu_ = menu; }

    // Plays a WAV file when a plain file of that name (letter case ignored)
    // exists; true when it was started.
    bool PlayWAVSound(const QString& path);

    const BannerScheduler& Schedule() const { return scheduler_; }
    int SkippedRefreshes() const { return scheduler_.SkippedRefreshes; }
    int16_t BlinkPhase() const { return logic_.BlinkPhase; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void CreateControls();
    void ResetControls();
    void Form_Load();
    void Form_Unload();
    void Form_Resize();
    void ReloadInPlace();
    void LayoutBanner();
    void FitBackdrop();
    // Places the values so that each shows whole (their captions, font and
    // then the advertisement giving way), after the layout and whenever a
    // value's text changes; draws the backdrop when the columns changed
    // width, or when `drawBackdrop` (a new layout).
    void FitValues(bool drawBackdrop = false);
    void symbolBox_Click();
    void SelectSymbol(int index);

    // BannerDisplay
    void setCaption(Field field, const QString& text) override;
    void setArrow(Arrow arrow) override;
    void setBackColour(Field indicator, BackColour colour) override;
    void setCrossed(Field indicator, bool crossed) override;
    // Names the values for a screen reader: each with its caption.
    void NameValues();
    void setSoundPicture(bool soundOn) override;
    void setBusyPointer(bool busy) override;
    void setAdvertMovie(const QString& path) override;
    void setStale(bool stale) override;
    void showProgramLogo() override;
    void showDayChart(const DayChart& chart) override;
    int symbolCount() const override;
    void clearSymbols() override;
    void addSymbol(const QString& symbol) override;

    // BannerFontTarget
    void setFontName(Control control, const QString& name) override;
    void setFontSize(Control control, double points) override;

    // ScheduledSteps
    void ArrangeDesktop() override;
    void RefreshQuoteAndAdvert() override;
    bool RefreshInFlight() const override;
    bool CheckAlerts(bool soundStep) override;
    bool AlertsCrossed() override;

    QWidget* control(Control c) const;
    QLabel* label(Field field) const;

    AppState& state_;
    Services& services_;
    std::function<void(QWidget*)> openControlPanel_;
    std::unique_ptr<BannerDocking> ownDocking_;
    BannerDocking* docking_;
    BannerLogic logic_;
    BannerScheduler scheduler_;
    bool loaded_ = false;
    bool toldDockRefused_ = false; // said once that this desktop keeps the banner from docking

    std::map<Control, QWidget*> controls_;
    SymbolComboBox* symbolBox_ = nullptr;
    SelfSizingLabel *lastTrade_ = nullptr, *bid_ = nullptr, *ask_ = nullptr, *volume_ = nullptr,
                    *messageLine_ = nullptr, *copyright_ = nullptr;
    QLabel* tradeTime_ = nullptr;
    IndicatorLabel *lowIndicator_ = nullptr, *highIndicator_ = nullptr;
    ImageControl *arrow_ = nullptr, *soundIndicator_ = nullptr, *logo_ = nullptr,
                 *closeButton_ = nullptr;
    BackdropPanel* backdrop_ = nullptr;
    QPixmap arrowUp_, arrowDown_, soundOn_, soundOff_;
    QPushButton* controlPanelButton_ = nullptr;
    AdvertPanel* advert_ = nullptr;

    BannerPixels laidOut_{}; // the layout before the values' room is made
    bool laidOutReady_ = false;
    std::array<double, 6> valuePoints_{}; // the values' font sizes as laid out
    ValuesFit valuesFit_;
    QMenu* contextMenu_ = nullptr;
    bool lowCrossed_ = false, highCrossed_ = false;
    Arrow arrowShown_ = Arrow::None;
};

} // namespace brivana
