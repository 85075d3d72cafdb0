#include "banner/banner_fonts.h"

namespace brivana {

void SetBannerFonts(BannerFontTarget& target, const QString& name, double captionSize,
                    double messageSize, double indicatorSize) {
    using C = Control;
    for (C c : {C::cboStockID, C::lblStockTime, C::lblLiveQuote, C::lblBidAsk, C::lblAlert,
                C::lblChart, C::cmdAddStock, C::lblDataDisplay, C::lblWarnBottom, C::lblWarnTop,
                C::lblAskValue, C::lblBidValue, C::lblLiveQuoteValue})
        target.setFontName(c, name);
    for (C c : {C::cboStockID, C::lblStockTime, C::lblLiveQuote, C::lblBidAsk, C::lblAlert,
                C::lblChart, C::lblAskValue, C::lblBidValue, C::lblLiveQuoteValue})
        target.setFontSize(c, captionSize);
    target.setFontSize(C::lblDataDisplay, messageSize);
    for (C c : {C::lblWarnBottom, C::lblWarnTop, C::cmdAddStock})
        target.setFontSize(c, indicatorSize);
}

void ApplyBannerFonts(BannerFontTarget& target, int screenHeight) {
    SetBannerFonts(target,
                   screenHeight < 500 ? QStringLiteral("Terminal") : QStringLiteral("Tahoma"), 8, 8,
                   8);
}

} // namespace brivana
