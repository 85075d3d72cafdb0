/*
 * Turns a response body's bytes into text. A byte-order mark decides first, then the charset label
 * of the Content-Type value, then one from a meta tag within the first 1024 bytes. Labels in the
 * UTF-8 list decode as UTF-8, labels in the Latin-1 family use the local Windows-1252 table, and
 * any other label goes to DecodeCharset. An unnamed or unreadable set is tried as strict UTF-8 and
 * otherwise read as Windows-1252. Both label readers lower-case their input before using
 * CharsetValueAt, so labels match the lower-case lists.
 */
#include "web/page_decode.h"

#include "platform/charset/icu_charset.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cctype>

namespace brivana {

namespace {

// Casts through unsigned char because std::tolower is undefined for negative values other than
// EOF, which high bytes become where char is signed.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string LowerCopy(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Reads the value after "charset" at `pos` of the lower-cased `s`: optional
// blanks, "=", optional blanks, an optional quote, then up to the first
// quote, blank, ";", ">" or "/".
std::string CharsetValueAt(const std::string& s, size_t pos) {
    // A "charset" not followed by "=" after blanks, as in "charsets", gives empty text.
    size_t i = pos + 7; // strlen("charset")
    while (i < s.size() && IsSpace(s[i])) {
        ++i;
    }
    if (i >= s.size() || s[i] != '=') {
        return {};
    }
    ++i;
    while (i < s.size() && IsSpace(s[i])) {
        ++i;
    }
    // Only a leading quote is skipped, and the value then ends at any quote. So charset="utf-8"
    // gives "utf-8", and "charset=" followed by nothing gives empty text.
    if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        ++i;
    }
    const size_t begin = i;
    // Stopping at "/" lets <meta charset=utf-8/> yield "utf-8".
    while (i < s.size() && !IsSpace(s[i]) && s[i] != '"' && s[i] != '\'' && s[i] != ';' &&
           s[i] != '>' && s[i] != '/') {
        ++i;
    }
    return s.substr(begin, i - begin);
}

enum class Encoding { Unknown, Utf8, Windows1252 };

// Labels must match a listed name exactly, so "utf_8" is Unknown and is passed on to
// DecodeCharset.
Encoding EncodingForLabel(const std::string& label) {
    static const std::array<const char*, 3> utf8 = {"utf-8", "utf8", "unicode-1-1-utf-8"};
    // Pages that say Latin-1 or ASCII are, in practice, Windows-1252.
    static const std::array<const char*, 12> cp1252 = {
        "windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1", "iso_8859-1",
        "latin1",       "l1",     "us-ascii", "ascii",      "cp819",     "ibm819"};
    for (const char* l : utf8) {
        if (label == l) {
            return Encoding::Utf8;
        }
    }
    for (const char* l : cp1252) {
        if (label == l) {
            return Encoding::Windows1252;
        }
    }
    return Encoding::Unknown;
}

// Indexed by the byte minus 0x80, and used only for bytes 0x80 through 0x9F.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeUtf8(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

std::string CharsetFromContentType(std::string_view contentType) {
    const std::string s = LowerCopy(contentType);
    const size_t at = s.find("charset");
    return at == std::string::npos ? std::string() : CharsetValueAt(s, at);
}

std::string CharsetFromMeta(std::string_view body) {
    const std::string s = LowerCopy(body.substr(0, std::min<size_t>(body.size(), 1024)));
    for (size_t meta = s.find("<meta"); meta != std::string::npos;
         meta = s.find("<meta", meta + 5)) {
        // The tag ends at its first ">", or at the end of the searched prefix when it is cut off.
        // A "charset" counts only before that end, so one in later text is not credited to an
        // earlier tag. An http-equiv tag works because its content value holds "charset=", read up
        // to the closing quote. A tag yielding an empty value moves the search on to the next tag.
        const size_t end = std::min(s.find('>', meta), s.size());
        const size_t at = s.find("charset", meta);
        if (at != std::string::npos && at < end) {
            std::string value = CharsetValueAt(s, at);
            if (!value.empty()) {
                return value;
            }
        }
    }
    return {};
}

QString DecodeWindows1252(std::string_view bytes) {
    // One character per byte. Bytes below 0x80 and from 0xA0 keep their code point, so 0xE9
    // becomes U+00E9.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    for (unsigned char b : bytes) {
        *dst++ = QChar(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

QString DecodePageBytes(std::string_view body, std::string_view contentType) {
    // The mark is stripped so that the text does not begin with U+FEFF.
    if (body.substr(0, 3) == "\xEF\xBB\xBF") {
        return DecodeUtf8(body.substr(3));
    }
    if (body.substr(0, 2) == "\xFF\xFE" || body.substr(0, 2) == "\xFE\xFF") {
        // "\xFF\xFE" marks little-endian and "\xFE\xFF" big-endian; the two mark bytes are left
        // out of the decoding.
        QStringDecoder utf16(body[0] == '\xFF' ? QStringConverter::Utf16LE
                                               : QStringConverter::Utf16BE);
        return utf16.decode(QByteArrayView(body.data() + 2, qsizetype(body.size() - 2)));
    }
    std::string label = CharsetFromContentType(contentType);
    // Records whether the label came from the body itself, which DecodeCharset is told. Only an
    // empty header label falls back to the meta tag; an unknown one does not.
    const bool fromMeta = label.empty();
    if (fromMeta) {
        label = CharsetFromMeta(body);
    }
    switch (EncodingForLabel(label)) {
    case Encoding::Utf8:
        return DecodeUtf8(body);
    case Encoding::Windows1252:
        return DecodeWindows1252(body);
    case Encoding::Unknown:
        break;
    }
    // Any other set the page names, when ICU knows it. A label read out of
    // the page's own text must name a set in which that text was ASCII.
    if (auto text = DecodeCharset(label, body, fromMeta)) {
        return *text;
    }
    // Any invalid sequence sets hasError, so the whole body is read as Windows-1252. An unlabelled
    // page that is ASCII apart from one 0xE9 byte thus gets "é" rather than a replacement
    // character.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())));
    if (!utf8.hasError()) {
        return text;
    }
    return DecodeWindows1252(body);
}

} // namespace brivana
