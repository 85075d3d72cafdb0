#include "web/text.h"

namespace brivana {

QString TrimSpaces(const QString& text) {
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text[first] == QLatin1Char(' ')) {
        ++first;
    }
    while (end > first && text[end - 1] == QLatin1Char(' ')) {
        --end;
    }
    return text.mid(first, end - first);
}

bool IsBlank(const QString& text) {
    for (QChar c : text) {
        if (c != QLatin1Char(' ')) {
            return false;
        }
    }
    return true;
}

qsizetype FindText(const QString& text, const QString& what, qsizetype start) {
    if (start < 1) {
        start = 1;
    }
    if (start > text.size()) {
        return 0;
    }
    if (what.isEmpty()) {
        return start;
    }
    const qsizetype at = text.indexOf(what, start - 1, Qt::CaseSensitive);
    return at < 0 ? 0 : at + 1;
}

} // namespace brivana
