#include "banner/banner_controls.h"

namespace brivana {

namespace {
constexpr std::array<const char*, kControlCount> kNames = {
    "cboStockID",       "lblLiveQuoteValue",
    "lblStockTime",     "lblBidValue",
    "lblAskValue",      "lblVolumeValue",
    "lblDataDisplay",   "lblWarnBottom",
    "lblWarnTop",       "imgArrow",
    "imgSound",         "lblLiveQuote",
    "lblBidAsk",        "lblAlert",
    "lblChart",         "cmdAddStock",
    "Image_vexasymbol", "lblCopyRight",
    "picLogo",          "cmd_close",
    "imgBackGround",    "picAdv",
};
} // namespace

const std::array<Control, kControlCount>& AllControls() {
    static const std::array<Control, kControlCount> all = [] {
        std::array<Control, kControlCount> a{};
        for (int i = 0; i < kControlCount; ++i)
            a[size_t(i)] = Control(i);
        return a;
    }();
    return all;
}

QString ControlName(Control control) {
    return QString::fromLatin1(kNames[size_t(control)]);
}

} // namespace brivana
