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

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kGreen(0x00, 0xC0, 0x00);
const QString kDesignFont = QStringLiteral("MS Sans Serif");

QString Tr(const char* text) {
    return QCoreApplication::translate("Banner", text);
}

QFont DesignFont(double points, bool bold = false) {
    QFont f(kDesignFont);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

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
    auto plainText = [&](auto* l, Control c) {
        l->setTextFormat(Qt::PlainText);
        add(c, l);
        return l;
    };
    auto plain = [&](Control c) { return plainText(new FittingLabel(this), c); };

    // Created bottom to top: the backdrop first, windowed controls last.
    imgBackGround_ = new BackdropPanel(this);
    add(Control::imgBackGround, imgBackGround_);

    lblStockTime_ = plain(Control::lblStockTime);
    plain(Control::lblLiveQuote);
    plain(Control::lblBidAsk);
    plain(Control::lblAlert);
    plain(Control::lblChart);
    lblLiveQuoteValue_ = selfSizing(Control::lblLiveQuoteValue);
    lblBidValue_ = selfSizing(Control::lblBidValue);
    lblAskValue_ = selfSizing(Control::lblAskValue);
    lblVolumeValue_ = selfSizing(Control::lblVolumeValue);
    lblDataDisplay_ = selfSizing(Control::lblDataDisplay);
    lblCopyRight_ = selfSizing(Control::lblCopyRight);
    lblWarnBottom_ = plainText(new IndicatorLabel(this), Control::lblWarnBottom);
    lblWarnTop_ = plainText(new IndicatorLabel(this), Control::lblWarnTop);
    plain(Control::Image_vexasymbol);

    imgArrow_ = new ImageControl(this, false);
    add(Control::imgArrow, imgArrow_);
    imgSound_ = new ImageControl(this, false);
    add(Control::imgSound, imgSound_);
    picLogo_ = new ImageControl(this, false);
    add(Control::picLogo, picLogo_);
    cmd_close_ = new ImageControl(this, true);
    add(Control::cmd_close, cmd_close_);

    cboStockID_ = new SymbolComboBox(this);
    add(Control::cboStockID, cboStockID_);
    cmdAddStock_ = new QPushButton(QCoreApplication::translate("Banner", "Control Panel"), this);
    add(Control::cmdAddStock, cmdAddStock_);
    picAdv_ = new AdvertPanel(this);
    add(Control::picAdv, picAdv_);

    // Picture stores in a hidden frame.
    // The pictures the arrow and the sound switch take turns showing.
    arrowUp_ = ArrowUpPicture();
    arrowDown_ = ArrowDownPicture();
    soundOn_ = SoundOnPicture();
    soundOff_ = SoundOffPicture();

    // Event handlers.
    connect(cboStockID_, &QComboBox::activated, this, [this] { cboStockID_Click(); });
    cboStockID_->onDropDown = [this] { logic_.LoadSymbolList(); };
    connect(cmdAddStock_, &QPushButton::clicked, this, [this] {
        if (openControlPanel_)
            openControlPanel_(this);
    });
    cmd_close_->pressedLook = true;
    cmd_close_->onClick = [this] { close(); };
    picLogo_->onClick = [this] { services_.urls.open(HomePage(state_.siteConfig)); };
}

// Every control back to its design state, as when the window is created anew.
void BannerWindow::ResetControls() {
    setFont(DesignFont(8.25));
    QPalette form = palette();
    form.setColor(QPalette::Window, MenuColour());
    setPalette(form);
    setAutoFillBackground(true);

    cboStockID_->clear();
    cboStockID_->setFont(DesignFont(8.25));
    SetColours(cboStockID_, Qt::white, QColor(0x7C, 0x7E, 0x8F));

    for (SelfSizingLabel* value :
         {lblLiveQuoteValue_, lblBidValue_, lblAskValue_, lblVolumeValue_}) {
        value->setFont(DesignFont(8.25, true));
        SetColours(value, QColor(0x80, 0xFF, 0x80));
        value->setCaption(QStringLiteral("20"));
    }
    lblStockTime_->setFont(DesignFont(13.5));
    SetColours(lblStockTime_, QColor(0x00, 0xFF, 0x00));
    lblStockTime_->setAlignment(Qt::AlignCenter);
    lblStockTime_->setText(QStringLiteral("day,hour,minute,seconds"));
    // Where the trade time and its caption do not fit, the time shows alone.
    static_cast<FittingLabel*>(lblStockTime_)->setLeadingCaption(TradeTimeCaption());

    lblDataDisplay_->setFont(DesignFont(8.25));
    SetColours(lblDataDisplay_, Qt::white);
    lblDataDisplay_->setCaption(QStringLiteral("  Message about the Stock Symbol............"));

    for (auto [indicator, back] :
         {std::pair{lblWarnBottom_, kRed}, std::pair{lblWarnTop_, kGreen}}) {
        indicator->setFont(DesignFont(8.25));
        indicator->setAlignment(Qt::AlignCenter);
        indicator->setText(QStringLiteral("0"));
        indicator->setBackColour(back);
    }

    const std::pair<Control, const char*> headings[] = {
        {Control::lblLiveQuote, QT_TRANSLATE_NOOP("Banner", "Live Quote")},
        {Control::lblBidAsk, QT_TRANSLATE_NOOP("Banner", "Bid & ASK")},
        {Control::lblAlert, QT_TRANSLATE_NOOP("Banner", "Alert")},
        {Control::lblChart, QT_TRANSLATE_NOOP("Banner", "Volume")}};
    for (auto [c, text] : headings) {
        auto* l = static_cast<QLabel*>(control(c));
        l->setFont(DesignFont(13.5));
        SetColours(l, Qt::white);
        l->setText(Tr(text));
    }

    cmdAddStock_->setFont(DesignFont(8.25));
    auto* brand = static_cast<QLabel*>(control(Control::Image_vexasymbol));
    brand->setText(kAppTitle);
    brand->setFont(DesignFont(8.25, true));
    brand->setAlignment(Qt::AlignCenter);
    SetColours(brand, HighlightTextColour());

    lblCopyRight_->setFont(DesignFont(8.25));
    SetColours(lblCopyRight_, Qt::white);
    lblCopyRight_->setCaption(
        QCoreApplication::translate("Banner", "Copyright © Brivana. All rights reserved."));

    imgArrow_->setPicture(ArrowDownPicture());
    imgSound_->setPicture(SoundOnPicture());
    picLogo_->setPicture(LogoPicture());
    picLogo_->setCursor(Qt::PointingHandCursor);
    cmd_close_->setPicture(ClosePicture());
    cmd_close_->setToolTip(QCoreApplication::translate("Banner", "close the banner"));
    cmd_close_->setAccessibleName(QCoreApplication::translate("Banner", "Close"));
    picLogo_->setAccessibleName(QCoreApplication::translate("Banner", "Home page"));
    cmd_close_->setFrameStyle(QFrame::NoFrame);
    picAdv_->setMovie(QString());

    // Design places (twips), converted at the screen's resolution.
    const BannerGeometry design = DesignGeometry();
    for (Control c : AllControls()) {
        QWidget* w = control(c);
        if (auto* fitting = dynamic_cast<FittingLabel*>(w))
            fitting->setTextRoom(-1);
        const QRect box = TwipsToPixels(design[c], logicalDpiX(), logicalDpiY());
        if (design[c].width > 0)
            w->setGeometry(box);
        else
            w->move(box.topLeft());
    }
    imgBackGround_->lower();
}

// The backdrop is painted at the size the layout gave it, not stretched
// from its design, with its panels as wide as the columns.
void BannerWindow::FitBackdrop() {
    imgBackGround_->setWidened(valuesFit_.secondWider, valuesFit_.thirdWider);
    // The day's chart stays inside the advert's outline, where it meets picAdv.
    const QRect inside =
        AdvertOutline(imgBackGround_->size(), valuesFit_.secondWider + valuesFit_.thirdWider)
            .adjusted(1, 1, -1, -1);
    picAdv_->setChartArea(
        inside.translated(imgBackGround_->pos() - picAdv_->pos()).intersected(picAdv_->rect()));
}

QWidget* BannerWindow::control(Control c) const {
    return controls_.at(c);
}

QLabel* BannerWindow::label(Field field) const {
    // In the order of Field.
    const std::array<QLabel*, 8> labels = {lblStockTime_,  lblDataDisplay_, lblLiveQuoteValue_,
                                           lblBidValue_,   lblAskValue_,    lblVolumeValue_,
                                           lblWarnBottom_, lblWarnTop_};
    static_assert(int(Field::lblWarnTop) + 1 == 8, "a label for every field");
    return labels[size_t(field)];
}

// ---- Display fields ------------------------------------------------------------

void BannerWindow::setCaption(Field field, const QString& text) {
    QLabel* l = label(field);
    if (l->text() == text)
        return;
    if (auto* self = dynamic_cast<SelfSizingLabel*>(l))
        self->setCaption(text);
    else
        l->setText(text);
    switch (field) {
    case Field::lblLiveQuoteValue:
    case Field::lblBidValue:
    case Field::lblAskValue:
    case Field::lblVolumeValue:
    case Field::lblWarnBottom:
    case Field::lblWarnTop:
        FitValues();
        NameValues();
        if (field == Field::lblLiveQuoteValue || field == Field::lblWarnBottom ||
            field == Field::lblWarnTop)
            scheduler_.AlertValuesChanged();
        break;
    case Field::lblStockTime:
        NameValues();
        break;
    default:
        break;
    }
}

void BannerWindow::setArrow(Arrow arrow) {
    if (arrow != arrow_) {
        arrow_ = arrow;
        NameValues();
    }
    if (arrow == Arrow::None)
        imgArrow_->clearPicture();
    else
        imgArrow_->setPicture(arrow == Arrow::Up ? arrowUp_ : arrowDown_);
}

void BannerWindow::setBackColour(Field indicator, BackColour colour) {
    const QColor c = colour == BackColour::Red     ? kRed
                     : colour == BackColour::Green ? kGreen
                                                   : WindowBackgroundColour();
    if (indicator == Field::lblWarnBottom)
        lblWarnBottom_->setBackColour(c);
    else if (indicator == Field::lblWarnTop)
        lblWarnTop_->setBackColour(c);
}

void BannerWindow::setSoundPicture(bool soundOn) {
    imgSound_->setPicture(soundOn ? soundOn_ : soundOff_);
}

void BannerWindow::setBusyPointer(bool busy) {
    setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
}

void BannerWindow::setStale(bool stale) {
    // Old values are shown in the desktop's colour for text that is not live.
    for (QWidget* value : std::initializer_list<QWidget*>{
             lblLiveQuoteValue_, lblStockTime_, lblBidValue_, lblAskValue_, lblVolumeValue_})
        value->setEnabled(!stale);
}

void BannerWindow::showProgramLogo() {
    picAdv_->setMovie(QStringLiteral("aa"));
    picAdv_->setAlignment(Qt::AlignCenter);
    picAdv_->setPixmap(LogoPicture());
}

void BannerWindow::showDayChart(const DayChart& chart) {
    picAdv_->setDayChart(chart);
}

void BannerWindow::setAdvertMovie(const QString& path) {
    picAdv_->setMovie(path);
}

int BannerWindow::symbolCount() const {
    return cboStockID_->count();
}

void BannerWindow::clearSymbols() {
    cboStockID_->clear();
}

void BannerWindow::addSymbol(const QString& symbol) {
    cboStockID_->addItem(symbol);
    cboStockID_->setCurrentIndex(-1); // a rebuilt list has nothing selected
}

// ---- Fonts ---------------------------------------------------------------------

void BannerWindow::setFontName(Control c, const QString& name) {
    QWidget* w = control(c);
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
