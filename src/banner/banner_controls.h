#pragma once
// The banner's placed controls, named as in the window (each control's
// objectName), for the layout and the fonts.
#include <QString>
#include <array>

namespace brivana {

enum class Control : int {
    symbolBox,
    lastTrade,
    tradeTime,
    bid,
    ask,
    volume,
    messageLine,
    lowIndicator,
    highIndicator,
    arrow,
    soundIndicator,
    liveQuoteCaption,
    bidAskCaption,
    alertCaption,
    volumeCaption,
    controlPanelButton,
    brandName,
    copyright,
    logo,
    closeButton,
    backdrop,
    advert,
};
inline constexpr int kControlCount = int(Control::advert) + 1;

// The controls whose text is a value the user reads, always shown whole.
inline constexpr std::array<Control, 6> kValueControls = {
    Control::lastTrade, Control::bid,          Control::ask,
    Control::volume,    Control::lowIndicator, Control::highIndicator};

// Every control, in the order above.
const std::array<Control, kControlCount>& AllControls();
// The control's name, which is also its widget's objectName.
QString ControlName(Control control);

} // namespace brivana
