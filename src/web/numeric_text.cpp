#include "web/numeric_text.h"

#include <QLocale>
#include <charconv>
#include <cmath>

namespace brivana {

namespace {

bool IsDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.unicode() == 0x00A0 ||
           c.unicode() == 0x202F;
}

// Converts ASCII number text (digits, at most one ".", an optional exponent,
// no sign) to a double without any locale. Nothing when it is not finite.
std::optional<double> ParseAscii(const char* begin, const char* end, bool negative) {
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// Longest number text that is read at all; anything longer is no quote.
constexpr qsizetype kMaxDigits = 400;

} // namespace

PortalNumberFormat::PortalNumberFormat(const QString& localeName) : name_(localeName) {
    const QString trimmed = localeName.trimmed();
    if (trimmed.isEmpty())
        return;
    const QLocale locale(trimmed);
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    if (decimal.size() == 1)
        decimal_ = decimal.front();
    if (group.size() == 1 && group.front() != decimal_)
        group_ = group.front();
    spaceGroups_ = IsBlank(group_) || group_.isSpace();
}

bool PortalNumberFormat::isGroup(QChar c) const {
    return c == group_ || (spaceGroups_ && IsBlank(c));
}

std::optional<double> PortalNumberFormat::value(QStringView text) const {
    qsizetype i = 0, end = text.size();
    while (i < end && IsBlank(text[i]))
        ++i;
    while (end > i && IsBlank(text[end - 1]))
        --end;
    if (end - i > kMaxDigits)
        return std::nullopt;

    bool negative = false;
    if (i < end && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+') ||
                    text[i].unicode() == 0x2212)) {
        negative = text[i] != QLatin1Char('+');
        ++i;
    }

    char buffer[kMaxDigits + 2];
    int n = 0;
    int groupDigits = -1; // digits since the last group separator; -1: none seen yet
    int intDigits = 0;
    for (; i < end && text[i] != decimal_; ++i) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            buffer[n++] = char(c.unicode());
            ++intDigits;
            if (groupDigits >= 0)
                ++groupDigits;
        } else if (isGroup(c)) {
            // The first group may hold one to three digits, every later one three.
            const bool fits = groupDigits < 0 ? intDigits >= 1 && intDigits <= 3 : groupDigits == 3;
            if (!fits)
                return std::nullopt;
            groupDigits = 0;
        } else {
            return std::nullopt;
        }
    }
    if (groupDigits >= 0 && groupDigits != 3)
        return std::nullopt;
    int fractionDigits = 0;
    if (i < end) { // the decimal mark
        buffer[n++] = '.';
        for (++i; i < end; ++i) {
            if (!IsDigit(text[i]))
                return std::nullopt;
            buffer[n++] = char(text[i].unicode());
            ++fractionDigits;
        }
    }
    if (intDigits + fractionDigits == 0)
        return std::nullopt;
    return ParseAscii(buffer, buffer + n, negative);
}

std::optional<double> ThresholdValue(QStringView text) {
    const qsizetype size = text.size();
    if (size == 0 || size > kMaxDigits)
        return std::nullopt;
    char buffer[kMaxDigits + 1];
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    // Digits with at most one point, at least one digit, then an optional
    // exponent: e or E, an optional sign, digits.
    int n = 0, digits = 0;
    bool point = false;
    for (; i < size; ++i) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            ++digits;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        buffer[n++] = char(c.unicode());
    }
    if (digits == 0)
        return std::nullopt;
    if (i < size) {
        if (text[i] != QLatin1Char('e') && text[i] != QLatin1Char('E'))
            return std::nullopt;
        buffer[n++] = 'e';
        ++i;
        if (i < size && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            buffer[n++] = char(text[i++].unicode());
        if (i == size)
            return std::nullopt;
        for (; i < size; ++i) {
            if (!IsDigit(text[i]))
                return std::nullopt;
            buffer[n++] = char(text[i].unicode());
        }
    }
    return ParseAscii(buffer, buffer + n, negative);
}

} // namespace brivana
