#pragma once
// Scanners that read values out of page text without parsing HTML: a label,
// then the first non-blank text between an opening and a closing delimiter.
#include "platform/http_client.h"
#include <QString>

namespace brivana {

// Fetches the page (always, even for a blank address) and tells whether it
// contains `word`, letter case ignored. A blank address gives false.
bool PageContains(HttpClient& client, const QString& url, const QString& word);
// The test of PageContains on a page already fetched from `url`.
bool FetchedPageContains(const QString& page, const QString& url, const QString& word);

// The first text after `keyword` that stands between `open` and the next
// `close` and is not blank, spaces at its ends removed; empty when the
// keyword or a delimiter is missing. The first search for `open` starts one
// character past the end of the keyword, so a delimiter right after the
// keyword is never used.
QString ExtractAfter(const QString& text, const QString& keyword, const QString& open,
                     const QString& close);

// Like ExtractAfter, but candidates with characters other than letters and
// spaces are passed over. The accepted text is returned as found.
QString ExtractLettersAfter(const QString& text, const QString& keyword, const QString& open,
                            const QString& close);

// True when `text`, spaces at its ends removed, is empty or holds a character
// other than the letters A-Z / a-z and the space.
bool HasNonLetter(const QString& text);

// The characters of `text` in reverse order; the empty text when `text` is
// blank. Surrogate pairs stay whole.
QString ReverseText(const QString& text);

} // namespace brivana
