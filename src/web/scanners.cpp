/*
 * Finds values in page text by position rather than by parsing markup. ExtractAfter and
 * ExtractLettersAfter share one loop that walks pairs of delimiters after a keyword, using
 * FindText's 1-based positions where 0 means not found. PageContains fetches the page and hands it
 * to FetchedPageContains. HasNonLetter is the filter behind the letters-only search.
 */
#include "web/scanners.h"

#include "web/page_fetch.h"
#include "web/text.h"

#include <algorithm>
#include <utility>

namespace brivana {

namespace {

QString ExtractFirst(const QString& text, const QString& keyword, const QString& open,
                     const QString& close, bool lettersOnly) {
    // FindText answers 1-based, so 0 and not -1 is the miss.
    const qsizetype at = FindText(text, keyword, 1);
    if (at == 0) {
        return {};
    }
    // With "Bid" found at 5 (positions 5 to 7), p is 8, the place right after the keyword; the
    // first search starts at 9.
    qsizetype p = at + keyword.size();
    for (;;) {
        const qsizetype a = FindText(text, open, p + 1);
        if (a == 0) {
            return {};
        }
        // Searched from the character after `open`, so a `close` inside `open` cannot end the
        // candidate.
        const qsizetype b = FindText(text, close, a + 1);
        if (b == 0) {
            return {};
        }
        // Positions a + 1 to b - 1, 1-based.
        QString candidate = TrimSpaces(text.mid(a, b - a - 1));
        // Blank candidates are passed over in both modes; in letters-only mode so is any candidate
        // with a digit or sign.
        if (!candidate.isEmpty() && !(lettersOnly && HasNonLetter(candidate))) {
            return candidate;
        }
        // The next `open` is looked for past this `close`; each round moves forward, so the loop
        // ends when a delimiter runs out.
        p = b;
    }
}

} // namespace

bool PageContains(HttpClient& client, const QString& url, const QString& word) {
    return FetchedPageContains(FetchPage(client, url), url, word);
}

bool FetchedPageContains(const QString& page, const QString& url, const QString& word) {
    if (IsBlank(url)) {
        return false;
    }
    // Both sides are upper-cased, so "bid" finds "BID".
    return FindText(page.toUpper(), word.toUpper(), 1) > 0;
}

QString ExtractAfter(const QString& text, const QString& keyword, const QString& open,
                     const QString& close) {
    return ExtractFirst(text, keyword, open, close, false);
}

QString ExtractLettersAfter(const QString& text, const QString& keyword, const QString& open,
                            const QString& close) {
    return ExtractFirst(text, keyword, open, close, true);
}

bool HasNonLetter(const QString& text) {
    const QString trimmed = TrimSpaces(text);
    if (trimmed.isEmpty()) {
        return true;
    }
    for (QChar c : trimmed) {
        const char16_t u = c.unicode();
        // Only ASCII letters count; an accented letter or a tab makes the text non-letter.
        const bool letter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!letter && u != u' ') {
            return true;
        }
    }
    return false;
}

QString ReverseText(const QString& text) {
    if (IsBlank(text)) {
        return {};
    }
    const qsizetype n = text.size();
    QString out(n, Qt::Uninitialized);
    const QChar* src = text.constData();
    QChar* dst = out.data();
    std::reverse_copy(src, src + n, dst);
    // A reversed surrogate pair reads low, high: put each back in order.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (dst[i].isLowSurrogate() && dst[i + 1].isHighSurrogate()) {
            std::swap(dst[i], dst[i + 1]);
            ++i;
        }
    }
    return out;
}

} // namespace brivana
