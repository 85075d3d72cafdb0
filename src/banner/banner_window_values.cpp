// Room for the values: each shows whole at every banner size.
#include "banner/banner_widgets.h"
#include "banner/banner_window.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>

namespace brivana {

// Any field other than lowIndicator is taken as the high indicator; an unchanged state returns
// early, so setBlinking and the renaming run only on a change.
void BannerWindow::setCrossed(Field indicator, bool crossed) {
    bool& flag = indicator == Field::lowIndicator ? lowCrossed_ : highCrossed_;
    if (flag == crossed)
        return;
    flag = crossed;
    (indicator == Field::lowIndicator ? lowIndicator_ : highIndicator_)->setBlinking(crossed);
    NameValues();
}

void BannerWindow::NameValues() {
    // Each value with its caption ("Last trade 41.25"); nothing to say, no name.
    const auto name = [](QWidget* w, const QString& pattern, const QString& value) {
        const QString text = value.trimmed();
        w->setAccessibleName(text.isEmpty() ? QString() : pattern.arg(text));
    };
    name(lastTrade_, QCoreApplication::translate("Banner", "Last trade %1"), lastTrade_->text());
    name(bid_, QCoreApplication::translate("Banner", "Bid %1"), bid_->text());
    name(ask_, QCoreApplication::translate("Banner", "Ask %1"), ask_->text());
    name(volume_, QCoreApplication::translate("Banner", "Volume %1"), volume_->text());
    QString time = tradeTime_->text();
    const QString caption = TradeTimeCaption();
    // When the shown time begins with its leading caption, that caption is cut off, so the name
    // gives the time only once after "Trade time".
    if (time.startsWith(caption))
        time = time.mid(caption.size());
    name(tradeTime_, QCoreApplication::translate("Banner", "Trade time %1"), time);
    name(lowIndicator_,
         lowCrossed_ ? QCoreApplication::translate("Banner", "low alert %1, crossed")
                     : QCoreApplication::translate("Banner", "low alert %1"),
         lowIndicator_->text());
    name(highIndicator_,
         highCrossed_ ? QCoreApplication::translate("Banner", "high alert %1, crossed")
                      : QCoreApplication::translate("Banner", "high alert %1"),
         highIndicator_->text());
    arrow_->setAccessibleName(arrowShown_ == Arrow::Up ? QCoreApplication::translate("Banner", "up")
                              : arrowShown_ == Arrow::Down
                                  ? QCoreApplication::translate("Banner", "down")
                                  : QString());
}

void BannerWindow::FitValues(bool drawBackdrop) {
    // Until LayoutBanner has run there are no laid-out places or font sizes to fit from.
    if (!laidOutReady_)
        return;
    // Each step of the values' font, first with the advertisement as laid
    // out, then with the advertisement giving way.
    constexpr double kSteps[] = {1.0, 0.9, 0.8};
    const auto sized = [this](size_t i, double step) {
        QFont f = control(kValueControls[i])->font();
        f.setPointSizeF(valuePoints_[i] * step);
        return f;
    };
    const auto width = [&](size_t i, double step) {
        const QString text = static_cast<QLabel*>(control(kValueControls[i]))->text();
        // An empty value needs no width, whatever its font.
        return text.isEmpty() ? 0 : QFontMetrics(sized(i, step)).horizontalAdvance(text);
    };
    BannerPixels placed;
    ValuesFit fit;
    // If nothing fits, the last try stands: 0.8 of the laid-out sizes with the advert giving way.
    double chosen = kSteps[0];
    for (bool advertGivesWay : {false, true}) {
        for (double step : kSteps) {
            // Each try starts again from the untouched layout, since brivana::FitValues is given
            // placed to change.
            placed = laidOut_;
            chosen = step;
            fit = brivana::FitValues(placed,
                                     {width(0, step), width(1, step), width(2, step),
                                      width(3, step), width(4, step), width(5, step)},
                                     advertGivesWay);
            if (fit.fits)
                break;
        }
        if (fit.fits)
            break;
    }
    for (size_t i = 0; i < kValueControls.size(); ++i) {
        QWidget* w = control(kValueControls[i]);
        // A font is set only when its size differs, so an unchanged fit causes no font change on
        // each refresh.
        if (w->font().pointSizeF() != valuePoints_[i] * chosen)
            w->setFont(sized(i, chosen));
    }
    for (Control c : {Control::liveQuoteCaption, Control::bidAskCaption, Control::alertCaption,
                      Control::volumeCaption, Control::lastTrade, Control::bid, Control::ask,
                      Control::volume, Control::lowIndicator, Control::highIndicator,
                      Control::arrow, Control::soundIndicator, Control::advert}) {
        QWidget* w = control(c);
        w->setGeometry(placed[c]);
        if (auto* fitting = dynamic_cast<FittingLabel*>(w))
            fitting->setTextRoom(placed.room(c));
    }
    // An advert squeezed to zero width by the fit is hidden.
    advert_->setVisible(placed[Control::advert].width() > 0);
    // Compared against the previous fit before it is overwritten, so the backdrop is redrawn only
    // when a column's width actually changed.
    const bool widened =
        fit.secondWider != valuesFit_.secondWider || fit.thirdWider != valuesFit_.thirdWider;
    valuesFit_ = fit;
    if (drawBackdrop || widened)
        FitBackdrop();
}

} // namespace brivana
