#include "banner/numeric_text.h"

#include <QLocale>
#include <cmath>

namespace brivana {

std::optional<double> NumericValue(const QString& text) {
    // QLocale() is the user's locale (the program never sets a default of its own).
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString NumberCaption(double value) {
    if (value == 0)
        return QStringLiteral("0");
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

} // namespace brivana
