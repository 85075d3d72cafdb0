#pragma once
// Numbers as the user writes them: the user's locale decides the sign, the
// decimal separator and the group separators; blanks around are allowed.
#include <QString>
#include <optional>

namespace brivana {

// The value of a numeric text, or nothing when the text is not one (empty,
// letters, not finite).
std::optional<double> NumericValue(const QString& text);

// The text of a number under the user's locale: its decimal separator, no
// group separators, up to 15 significant digits ("12.5", "0", "12,5").
QString NumberCaption(double value);

} // namespace brivana
