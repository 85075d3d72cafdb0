/*
 * Gives each Control its widget name by indexing a table with the enum's value, and lists every
 * control once in enum order.
 */
#include "banner/banner_controls.h"

namespace brivana {

namespace {
// Must follow the enum's order: ControlName reads entry i for the control with value i.
constexpr std::array<const char*, kControlCount> kNames = {
    "symbolBox",     "lastTrade",    "tradeTime",      "bid",
    "ask",           "volume",       "messageLine",    "lowIndicator",
    "highIndicator", "arrow",        "soundIndicator", "liveQuoteCaption",
    "bidAskCaption", "alertCaption", "volumeCaption",  "controlPanelButton",
    "brandName",     "copyright",    "logo",           "closeButton",
    "backdrop",      "advert",
};
} // namespace

const std::array<Control, kControlCount>& AllControls() {
    // Filled once, on the first call.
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
