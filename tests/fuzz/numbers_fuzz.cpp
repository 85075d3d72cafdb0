// Feeds arbitrary bytes, as a quote page would deliver them, to the reading
// of numbers: the quote values under the user's locale and the thresholds
// the control panel stores.
#include "web/numeric_text.h"
#include "control_panel/control_panel.h"
#include "store/store.h"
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
    // The first byte picks the desktop's locale and the portal's number
    // format: neither may change what a text is worth.
    static const QLocale kLocales[] = {QLocale::c(), QLocale(QLocale::English),
                                       QLocale(QLocale::German), QLocale(QLocale::French),
                                       QLocale(QLocale::Arabic, QLocale::Egypt)};
    static const PortalNumberFormat kFormats[] = {
        PortalNumberFormat(), PortalNumberFormat(QStringLiteral("en_US")),
        PortalNumberFormat(QStringLiteral("de_DE")), PortalNumberFormat(QStringLiteral("fr_FR")),
        PortalNumberFormat(QStringLiteral("ar_EG"))};
    QLocale::setDefault(kLocales[data[0] % 5]);
    const PortalNumberFormat& format = kFormats[(data[0] / 5) % 5];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const QString text = DecodePageBytes(bytes, "text/html; charset=utf-8");

    if (const auto value = format.value(text)) {
        if (!std::isfinite(*value))
            __builtin_trap();
        // A quote stored as a threshold is written as plain decimal text
        // that reads back as the same number.
        const QString stored = NumberText(*value);
        const auto back = ThresholdValue(stored);
        if (!IsPlainDecimal(stored) || !back || *back != *value)
            __builtin_trap();
    }
    if (const auto threshold = ThresholdValue(text); threshold && !std::isfinite(*threshold))
        __builtin_trap();
    if (IsThresholdNumber(text) && !std::isfinite(text.toDouble()))
        __builtin_trap();
    return 0;
}
