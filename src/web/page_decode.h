#pragma once
// Turns the bytes of a response body into text. ASCII bytes always stay the
// same characters, so every delimiter the scanners look for survives.
#include <QString>
#include <string>
#include <string_view>

namespace brivana {

// The charset named by a Content-Type value ("text/html; charset=utf-8"),
// lower case, or empty when none is named.
std::string CharsetFromContentType(std::string_view contentType);

// The charset declared by a <meta charset> or http-equiv meta tag within the
// first 1024 bytes of an HTML body, lower case, or empty.
std::string CharsetFromMeta(std::string_view body);

// Windows-1252 to text (bytes 0x80-0x9F per the code page, undefined ones
// kept as the C1 control of the same number; 0xA0-0xFF as in Latin-1).
QString DecodeWindows1252(std::string_view bytes);

// Decodes a body: a UTF-8 or UTF-16 byte-order mark, else the charset of the
// Content-Type header, else one a meta tag declares (any set ICU knows; the
// Latin-1 family reads as Windows-1252), else UTF-8 when the bytes are valid
// UTF-8, else Windows-1252.
QString DecodePageBytes(std::string_view body, std::string_view contentType);

} // namespace brivana
