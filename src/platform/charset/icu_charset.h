#pragma once
// Decoding of any character set that ICU knows by name ("windows-1251",
// "Shift_JIS", "KOI8-R", "GB2312" ...).
#include <QString>
#include <optional>
#include <string_view>

namespace brivana {

// `bytes` decoded from the character set named `label`. No value when ICU
// knows no such set, or when `asciiCompatible` is asked for and the set does
// not read every printable ASCII byte as itself (UTF-16, EBCDIC: a label
// found in the page's own ASCII text cannot be true for those).
// Bytes that are invalid in the set become U+FFFD or the set's substitute.
std::optional<QString> DecodeCharset(std::string_view label, std::string_view bytes,
                                     bool asciiCompatible);

} // namespace brivana
