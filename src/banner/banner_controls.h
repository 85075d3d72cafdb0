#pragma once
// The banner's placed controls, named as in the window (each control's
// objectName), for the layout and the fonts.
#include <QString>
#include <array>

namespace brivana {

enum class Control : int {
    cboStockID,
    lblLiveQuoteValue,
    lblStockTime,
    lblBidValue,
    lblAskValue,
    lblVolumeValue,
    lblDataDisplay,
    lblWarnBottom,
    lblWarnTop,
    imgArrow,
    imgSound,
    lblLiveQuote,
    lblBidAsk,
    lblAlert,
    lblChart,
    cmdAddStock,
    Image_vexasymbol,
    lblCopyRight,
    picLogo,
    cmd_close,
    imgBackGround,
    picAdv,
};
inline constexpr int kControlCount = int(Control::picAdv) + 1;

// The controls whose text is a value the user reads, always shown whole.
inline constexpr std::array<Control, 6> kValueControls = {
    Control::lblLiveQuoteValue, Control::lblBidValue,   Control::lblAskValue,
    Control::lblVolumeValue,    Control::lblWarnBottom, Control::lblWarnTop};

// Every control, in the order above.
const std::array<Control, kControlCount>& AllControls();
// The control's name, which is also its widget's objectName.
QString ControlName(Control control);

} // namespace brivana
