// The banner window's controls: made, put back to their design look and
// places, and what the logic shows in them (BannerDisplay) and the fonts it
// gives them (BannerFontTarget).
#include "banner/banner_window.h"

#include "app/app_state.h"
#include "app/quote_source_config.h"
#include "app/services.h"
#include "banner/banner_layout.h"
#include "banner/banner_pictures.h"
#include "banner/banner_widgets.h"
#include "platform/app_title.h"
#include "platform/url_opener.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QPushButton>
#include <array>
#include <initializer_list>
#include <utility>

namespace brivana {

namespace {

// The low indicator's red and the high indicator's green at reset; setBackColour maps
// BackColour::Red and BackColour::Green to these same two values and any other colour to the
// desktop's window background.
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kGreen(0x00, 0xC0, 0x00);
// Every font ResetControls hands out starts from this family; setFontName may later replace it for
// a single control.
const QString kDesignFont = QStringLiteral("MS Sans Serif");

// Translates at run time in the same "Banner" context that the QT_TRANSLATE_NOOP headings are
// marked in, so the marked text finds its translation.
QString Tr(const char* text) {
    return QCoreApplication::translate("Banner", text);
}

// The design sizes are fractional (8.25, 13.5 points), hence setPointSizeF rather than a
// whole-point size.
QFont DesignFont(double points, bool bold = false) {
    QFont f(kDesignFont);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The text colour goes to the window, text and button roles so that labels, the combo box and the
// push button each pick it up; the background roles change only for a valid back colour, and the
// default QColor() is invalid, so a call with text alone keeps the palette's backgrounds.
void SetColours(QWidget* w, const QColor& text, const QColor& back = QColor()) {
    QPalette p = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, text);
    if (back.isValid()) {
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            p.setColor(role, back);
    }
    w->setPalette(p);
}

// Desktop colours standing in for the system colours of the design.
QColor MenuColour() {
    // The palette the application keeps for QMenu widgets; ResetControls paints the form with its
    // window colour.
    return QApplication::palette("QMenu").color(QPalette::Window);
}
QColor WindowBackgroundColour() {
    return QApplication::palette().color(QPalette::Base);
}
QColor HighlightTextColour() {
    return QApplication::palette().color(QPalette::HighlightedText);
}

} // namespace

// ---- Controls ---------------------------------------------------------------

void BannerWindow::CreateControls() {
    // Each control is named after its Control value and registered in controls_, which is where
    // control() finds it for layout, fonts and fitting.
    auto add = [this](Control c, QWidget* w) {
        w->setObjectName(ControlName(c));
        controls_[c] = w;
        return w;
    };
    auto selfSizing = [&](Control c) {
        auto* l = new SelfSizingLabel(this);
        add(c, l);
        return l;
    };
    // Plain text keeps a caption containing characters such as < or & from being read as rich
    // text; the generic parameter lets FittingLabel and IndicatorLabel share this helper.
    auto plainText = [&](auto* l, Control c) {
        l->setTextFormat(Qt::PlainText);
        add(c, l);
        return l;
    };
    auto plain = [&](Control c) { return plainText(new FittingLabel(this), c); };

    // Created bottom to top: the backdrop first, windowed controls last.
    backdrop_ = new BackdropPanel(this);
    add(Control::backdrop, backdrop_);

    tradeTime_ = plain(Control::tradeTime);
    plain(Control::liveQuoteCaption);
    plain(Control::bidAskCaption);
    plain(Control::alertCaption);
    plain(Control::volumeCaption);
    lastTrade_ = selfSizing(Control::lastTrade);
    bid_ = selfSizing(Control::bid);
    ask_ = selfSizing(Control::ask);
    volume_ = selfSizing(Control::volume);
    messageLine_ = selfSizing(Control::messageLine);
    copyright_ = selfSizing(Control::copyright);
    lowIndicator_ = plainText(new IndicatorLabel(this), Control::lowIndicator);
    highIndicator_ = plainText(new IndicatorLabel(this), Control::highIndicator);
    for (IndicatorLabel* indicator : {lowIndicator_, highIndicator_})
        indicator->setWindowPictures(services_.pictures);
    plain(Control::brandName);

    arrow_ = new ImageControl(this, false);
    add(Control::arrow, arrow_);
    soundIndicator_ = new ImageControl(this, false);
    add(Control::soundIndicator, soundIndicator_);
    logo_ = new ImageControl(this, false);
    add(Control::logo, logo_);
    closeButton_ = new ImageControl(this, true);
    add(Control::closeButton, closeButton_);

    symbolBox_ = new SymbolComboBox(this);
    add(Control::symbolBox, symbolBox_);
    controlPanelButton_ =
        new QPushButton(QCoreApplication::translate("Banner", "Control Panel"), this);
    add(Control::controlPanelButton, controlPanelButton_);
    advert_ = new AdvertPanel(services_.clock, this);
    add(Control::advert, advert_);

    // Picture stores in a hidden frame.
    // The pictures the arrow and the sound indicator take turns showing.
    arrowUp_ = ArrowUpPicture();
    arrowDown_ = ArrowDownPicture();
    soundOn_ = SoundOnPicture();
    soundOff_ = SoundOffPicture();

    // Event handlers.
    connect(symbolBox_, &QComboBox::activated, this, [this] { symbolBox_Click(); });
    // The symbol list is read again each time the user drops it down, so the entries shown are the
    // current ones.
    symbolBox_->onDropDown = [this] { logic_.LoadSymbolList(); };
    connect(controlPanelButton_, &QPushButton::clicked, this, [this] {
        if (openControlPanel_)
            openControlPanel_(this);
    });
    closeButton_->pressedLook = true;
    // close() goes through closeEvent, which unloads a loaded banner and puts back the windows
    // docking moved; with WA_QuitOnClose off the program keeps running.
    closeButton_->onClick = [this] { close(); };
    // The address is built from the site configuration at each click, so a changed configuration
    // takes effect without reconnecting.
    logo_->onClick = [this] { services_.urls.open(HomePage(state_.siteConfig)); };
}

// Every control back to its design state, as when the window is created anew.
void BannerWindow::ResetControls() {
    // Runs from the constructor and at the start of every Form_Load, so a reload at a new screen
    // size starts again from these design fonts before ApplyBannerFonts scales them.
    setFont(DesignFont(8.25));
    QPalette form = palette();
    form.setColor(QPalette::Window, MenuColour());
    setPalette(form);
    setAutoFillBackground(true);

    // Left empty here; Form_Load fills the list through the logic's LoadSymbolList.
    symbolBox_->clear();
    symbolBox_->setFont(DesignFont(8.25));
    SetColours(symbolBox_, Qt::white, QColor(0x7C, 0x7E, 0x8F));

    for (SelfSizingLabel* value : {lastTrade_, bid_, ask_, volume_}) {
        value->setFont(DesignFont(8.25, true));
        SetColours(value, QColor(0x80, 0xFF, 0x80));
        // A placeholder caption, like the time and message line below; the self-sizing labels size
        // themselves to their captions, and LayoutBanner reads the sizes they keep.
        value->setCaption(QStringLiteral("20"));
    }
    tradeTime_->setFont(DesignFont(13.5));
    SetColours(tradeTime_, QColor(0x00, 0xFF, 0x00));
    tradeTime_->setAlignment(Qt::AlignCenter);
    tradeTime_->setText(QStringLiteral("day,hour,minute,seconds"));
    // Where the trade time and its caption do not fit, the time shows alone.
    static_cast<FittingLabel*>(tradeTime_)->setLeadingCaption(TradeTimeCaption());

    messageLine_->setFont(DesignFont(8.25));
    SetColours(messageLine_, Qt::white);
    messageLine_->setCaption(QStringLiteral("  Message about the Stock Symbol............"));

    // setBackColour replaces these colours later, as the logic reports each alert's state.
    for (auto [indicator, back] :
         {std::pair{lowIndicator_, kRed}, std::pair{highIndicator_, kGreen}}) {
        indicator->setFont(DesignFont(8.25));
        indicator->setAlignment(Qt::AlignCenter);
        indicator->setText(QStringLiteral("0"));
        indicator->setBackColour(back);
    }

    // QT_TRANSLATE_NOOP only marks the headings for the translation tools; the table holds the
    // untranslated text, and the loop below translates it with Tr.
    const std::pair<Control, const char*> headings[] = {
        {Control::liveQuoteCaption, QT_TRANSLATE_NOOP("Banner", "Live Quote")},
        {Control::bidAskCaption, QT_TRANSLATE_NOOP("Banner", "Bid & ASK")},
        {Control::alertCaption, QT_TRANSLATE_NOOP("Banner", "Alert")},
        {Control::volumeCaption, QT_TRANSLATE_NOOP("Banner", "Volume")}};
    for (auto [c, text] : headings) {
        auto* l = static_cast<QLabel*>(control(c));
        l->setFont(DesignFont(13.5));
        SetColours(l, Qt::white);
        l->setText(Tr(text));
    }

    controlPanelButton_->setFont(DesignFont(8.25));
    // LayoutBanner measures this text in this bold font to size the brand box, so changing either
    // one shifts the layout.
    auto* brand = static_cast<QLabel*>(control(Control::brandName));
    brand->setText(kAppTitle);
    brand->setFont(DesignFont(8.25, true));
    brand->setAlignment(Qt::AlignCenter);
    SetColours(brand, HighlightTextColour());

    copyright_->setFont(DesignFont(8.25));
    SetColours(copyright_, Qt::white);
    copyright_->setCaption(
        QCoreApplication::translate("Banner", "Copyright © Brivana. All rights reserved."));

    // The design look is the down arrow and sound on; setArrow and setSoundPicture switch them
    // later, using the pictures cached in CreateControls.
    arrow_->setPicture(ArrowDownPicture());
    soundIndicator_->setPicture(SoundOnPicture());
    logo_->setPicture(LogoPicture());
    logo_->setCursor(Qt::PointingHandCursor);
    closeButton_->setPicture(ClosePicture());
    closeButton_->setToolTip(QCoreApplication::translate("Banner", "close the banner"));
    closeButton_->setAccessibleName(QCoreApplication::translate("Banner", "Close"));
    logo_->setAccessibleName(QCoreApplication::translate("Banner", "Home page"));
    closeButton_->setFrameStyle(QFrame::NoFrame);
    advert_->setMovie(QString());

    // Every text may fill its box again; the layout places the controls
    // when the banner loads.
    for (Control c : AllControls()) {
        if (auto* fitting = dynamic_cast<FittingLabel*>(control(c)))
            fitting->setTextRoom(-1);
    }
    // Lowered again after the reset so it stays beneath every value and caption.
    backdrop_->lower();
}

// The backdrop is painted at the size the layout gave it, not stretched
// from its design, with its panels as wide as the columns.
void BannerWindow::FitBackdrop() {
    // Reads valuesFit_, so FitValues stores the new fit before it calls this.
    backdrop_->setWidened(valuesFit_.secondWider, valuesFit_.thirdWider);
    // The day's chart stays inside the advert's outline, where it meets the
    // advert panel.
    const QRect inside =
        AdvertOutline(backdrop_->size(), valuesFit_.secondWider + valuesFit_.thirdWider)
            .adjusted(1, 1, -1, -1);
    // inside is in the backdrop's coordinates; shifting by the backdrop's position less the
    // advert's puts it in the advert's own, e.g. backdrop at (0,0), advert at (300,4): the
    // backdrop point (310,10) becomes (10,6), and the intersection clips it to the panel.
    advert_->setChartArea(
        inside.translated(backdrop_->pos() - advert_->pos()).intersected(advert_->rect()));
}

QWidget* BannerWindow::control(Control c) const {
    // Throws std::out_of_range for a Control that CreateControls never registered.
    return controls_.at(c);
}

QLabel* BannerWindow::label(Field field) const {
    // In the order of Field.
    const std::array<QLabel*, 8> labels = {tradeTime_, messageLine_, lastTrade_,    bid_,
                                           ask_,       volume_,      lowIndicator_, highIndicator_};
    static_assert(int(Field::highIndicator) + 1 == 8, "a label for every field");
    // Field values index the array directly, so the array's order must follow Field's; the
    // static_assert checks only the count.
    return labels[size_t(field)];
}

// ---- Display fields ------------------------------------------------------------

void BannerWindow::setCaption(Field field, const QString& text) {
    QLabel* l = label(field);
    // An unchanged text returns before any refit, renaming or alert notice, so the logic can set
    // the same caption on every refresh.
    if (l->text() == text)
        return;
    // Self-sizing labels take the text through setCaption so that they resize to it; the others
    // take it as it is.
    if (auto* self = dynamic_cast<SelfSizingLabel*>(l))
        self->setCaption(text);
    else
        l->setText(text);
    switch (field) {
    case Field::lastTrade:
    case Field::bid:
    case Field::ask:
    case Field::volume:
    case Field::lowIndicator:
    case Field::highIndicator:
        // Values and indicators change width with their text, so the columns are fitted again;
        // before the first layout FitValues returns at once.
        FitValues();
        NameValues();
        // Only the last trade and the two alert levels feed the alert check, so only they notify
        // the scheduler; bid, ask and volume do not.
        if (field == Field::lastTrade || field == Field::lowIndicator ||
            field == Field::highIndicator)
            scheduler_.AlertValuesChanged();
        break;
    case Field::tradeTime:
        NameValues();
        break;
    default:
        break;
    }
}

// The names are rebuilt only when the direction changes, but the picture is set on every call.
void BannerWindow::setArrow(Arrow arrow) {
    if (arrow != arrowShown_) {
        arrowShown_ = arrow;
        NameValues();
    }
    if (arrow == Arrow::None)
        arrow_->clearPicture();
    else
        arrow_->setPicture(arrow == Arrow::Up ? arrowUp_ : arrowDown_);
}

void BannerWindow::setBackColour(Field indicator, BackColour colour) {
    const QColor c = colour == BackColour::Red     ? kRed
                     : colour == BackColour::Green ? kGreen
                                                   : WindowBackgroundColour();
    // Any field other than the two indicators is ignored.
    if (indicator == Field::lowIndicator)
        lowIndicator_->setBackColour(c);
    else if (indicator == Field::highIndicator)
        highIndicator_->setBackColour(c);
}

void BannerWindow::setSoundPicture(bool soundOn) {
    soundIndicator_->setPicture(soundOn ? soundOn_ : soundOff_);
}

void BannerWindow::setBusyPointer(bool busy) {
    // The logo keeps its pointing hand, because a child's own cursor overrides the window's.
    setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
}

// The message line, the indicators and the captions stay enabled whatever the state.
void BannerWindow::setStale(bool stale) {
    // Old values are shown in the desktop's colour for text that is not live.
    for (QWidget* value :
         std::initializer_list<QWidget*>{lastTrade_, tradeTime_, bid_, ask_, volume_})
        value->setEnabled(!stale);
}

void BannerWindow::showProgramLogo() {
    advert_->setMovie(QStringLiteral("aa"));
    advert_->setAlignment(Qt::AlignCenter);
    // The program logo fills the advert panel, centred, in place of an advert.
    advert_->setPixmap(LogoPicture());
}

void BannerWindow::showDayChart(const DayChart& chart) {
    advert_->setDayChart(chart);
}

void BannerWindow::setAdvertMovie(const QString& path) {
    advert_->setMovie(path);
}

int BannerWindow::symbolCount() const {
    return symbolBox_->count();
}

void BannerWindow::clearSymbols() {
    symbolBox_->clear();
}

void BannerWindow::addSymbol(const QString& symbol) {
    symbolBox_->addItem(symbol);
    // QComboBox selects the first item added to an empty list; resetting to -1 after every add
    // undoes that, so currentText() stays empty until SelectSymbol or the user picks a symbol.
    symbolBox_->setCurrentIndex(-1); // a rebuilt list has nothing selected
}

// ---- Fonts ---------------------------------------------------------------------

void BannerWindow::setFontName(Control c, const QString& name) {
    QWidget* w = control(c);
    // Only the family changes, and setFontSize changes only the size, so the two can be called in
    // either order without undoing each other.
    QFont f = w->font();
    f.setFamily(name);
    w->setFont(f);
}

void BannerWindow::setFontSize(Control c, double points) {
    QWidget* w = control(c);
    QFont f = w->font();
    f.setPointSizeF(points);
    w->setFont(f);
}

} // namespace brivana
