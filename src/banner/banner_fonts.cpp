/*
 * Sets one font name on thirteen controls, then sizes them in three groups: captions and values,
 * the message line, and the two indicators with the control-panel button.
 */
#include "banner/banner_fonts.h"

namespace brivana {

void SetBannerFonts(BannerFontTarget& target, const QString& name, double captionSize,
                    double messageSize, double indicatorSize) {
    using C = Control;
    for (C c : {C::symbolBox, C::tradeTime, C::liveQuoteCaption, C::bidAskCaption, C::alertCaption,
                C::volumeCaption, C::controlPanelButton, C::messageLine, C::lowIndicator,
                C::highIndicator, C::ask, C::bid, C::lastTrade})
        target.setFontName(c, name);
    for (C c : {C::symbolBox, C::tradeTime, C::liveQuoteCaption, C::bidAskCaption, C::alertCaption,
                C::volumeCaption, C::ask, C::bid, C::lastTrade})
        target.setFontSize(c, captionSize);
    // The message line takes the name in the first loop but its size alone here.
    target.setFontSize(C::messageLine, messageSize);
    for (C c : {C::lowIndicator, C::highIndicator, C::controlPanelButton})
        target.setFontSize(c, indicatorSize);
}

void ApplyBannerFonts(BannerFontTarget& target, int screenHeight) {
    // At a height of 499 pixels the name is Terminal; at 500, Tahoma; every size is 8 points.
    SetBannerFonts(target,
                   screenHeight < 500 ? QStringLiteral("Terminal") : QStringLiteral("Tahoma"), 8, 8,
                   8);
}

} // namespace brivana
