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

namespace {

// How seldom a character turns up in page markup (higher: rarer); the search
// scans for the rarest character of the text sought.
int Rarity(char16_t c) {
    if (c >= u'A' && c <= u'Z') {
        return 60;
    }
    if (c == u':' || c == u'(' || c == u')' || c == u'&' || c == u';' || c == u'%') {
        return 50;
    }
    if (c >= u'a' && c <= u'z') {
        // English letters from the rarest to the most frequent.
        static constexpr char16_t kByFrequency[] = u"zqxjkvbpygfwmucldrhsnioate";
        for (int i = 0; kByFrequency[i]; ++i) {
            if (kByFrequency[i] == c) {
                return 40 - i;
            }
        }
    }
    if (c >= u'0' && c <= u'9') {
        return 20;
    }
    if (c == u'<' || c == u'>' || c == u' ' || c == u'"' || c == u'=' || c == u'/' || c == u'\n') {
        return 0;
    }
    return 10;
}

} // namespace

qsizetype FindText(const QString& text, const QString& what, qsizetype start) {
    if (start < 1) {
        start = 1;
    }
    if (start > text.size()) {
        return 0;
    }
    const qsizetype m = what.size();
    if (m == 0) {
        return start;
    }
    const qsizetype from = start - 1;
    const QStringView hay(text);
    const QStringView needle(what);

    // Scan for one character of `what` with Qt's vectorised character search
    // and compare the rest at each hit. Much faster than a general string
    // search on real pages; when hits come so thick that comparing would cost
    // more than the scan, hand the rest to QString::indexOf, which stays linear.
    qsizetype k = 0;
    for (qsizetype i = 1; i < m; ++i) {
        if (Rarity(needle[i].unicode()) > Rarity(needle[k].unicode())) {
            k = i;
        }
    }
    const qsizetype lastAnchor = hay.size() - m + k;
    qsizetype work = 0;
    for (qsizetype pos = from + k; pos <= lastAnchor; ++pos) {
        pos = hay.indexOf(needle[k], pos);
        if (pos < 0 || pos > lastAnchor) {
            return 0;
        }
        const qsizetype at = pos - k;
        if (hay.sliced(at, m) == needle) {
            return at + 1;
        }
        work += m;
        if (work > 2 * (pos - from) + 4096) {
            const qsizetype found = text.indexOf(what, at + 1, Qt::CaseSensitive);
            return found < 0 ? 0 : found + 1;
        }
    }
    return 0;
}

QString CutToCaption(const QString& text) {
    if (text.size() <= kMaxCaptionLength)
        return text;
    qsizetype n = kMaxCaptionLength;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

} // namespace brivana
