// Feeds arbitrary bytes, as a quote page would deliver them, to the reading
// of numbers: the quote values under the user's locale and the thresholds
// the control panel stores.
#include "banner/numeric_text.h"
#include "control_panel/control_panel.h"
#include "web/page_decode.h"

#include <QLocale>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace brivana;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks the user's locale: "." or "," as the decimal
    // separator, and different group separators and signs.
    static const QLocale kLocales[] = {QLocale::c(), QLocale(QLocale::English),
                                       QLocale(QLocale::German), QLocale(QLocale::French),
                                       QLocale(QLocale::Arabic, QLocale::Egypt)};
    QLocale::setDefault(kLocales[data[0] % 5]);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const QString text = DecodePageBytes(bytes, "text/html; charset=utf-8");

    if (const auto value = NumericValue(text)) {
        if (!std::isfinite(*value))
            __builtin_trap();
        // What the banner shows of a number reads back as a number.
        if (!NumericValue(NumberCaption(*value)))
            __builtin_trap();
    }
    if (IsThresholdNumber(text) && !std::isfinite(text.toDouble()))
        __builtin_trap();
    return 0;
}
