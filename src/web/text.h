#pragma once
// Text helpers shared by the scanners and the other subsystems. Positions
// are 1-based; trimming removes the space character (U+0020) only.
#include <QString>

namespace brivana {

// `text` without the spaces at its two ends. Tabs and line breaks stay.
QString TrimSpaces(const QString& text);

// True when `text` is empty or holds spaces only.
bool IsBlank(const QString& text);

// The 1-based position of the first occurrence of `what` at or after the
// 1-based position `start`, or 0 when there is none. Exact comparison. A start
// beyond the end finds nothing; an empty `what` is found at `start` of a
// non-empty text and nowhere in an empty one.
qsizetype FindText(const QString& text, const QString& what, qsizetype start = 1);

// The longest text a value read from a page may bring to a label.
inline constexpr qsizetype kMaxCaptionLength = 256;
// `text` cut to kMaxCaptionLength characters (a surrogate pair stays whole or
// goes whole), so that no page can make a label's layout or repaint slow.
QString CutToCaption(const QString& text);

} // namespace brivana
