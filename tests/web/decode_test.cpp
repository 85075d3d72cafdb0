// Decoding of response bodies: declared charsets, then UTF-8, then Windows-1252.
#include "qstring_print.h"
#include "web/page_decode.h"

#include <gtest/gtest.h>
#include <vector>

using namespace brivana;

namespace {

// One table row: a label printed when the row fails, the raw body bytes, the Content-Type header
// value (empty when no header is sent), and the exact text DecodePageBytes must return.
struct DecodeCase {
    const char* what;
    std::string body, contentType;
    QString expected;
};

TEST(WebDecode, PageBytes) {
    // Several rows expect this single character to prove that UTF-8 was chosen, and expect
    // `mojibake` to prove that a declared single-byte charset won over UTF-8 sniffing.
    const QString eAcute = QString::fromUtf8("\u00e9");
    const QString mojibake = QString::fromUtf8("\u00c3\u00a9"); // UTF-8 é read as 1252
    // The rows fix the order of choice: a byte-order mark beats the header, the header beats a
    // meta tag, and an unknown or UTF-16 declaration falls back to sniffing. Sniffing tries UTF-8
    // first and takes Windows-1252 when the bytes are not complete UTF-8, as the row cut after a
    // lead byte shows. The UTF-16 row is built with an explicit length of 6 because its body holds
    // NUL bytes.
    const std::vector<DecodeCase> cases = {
        {"ascii", "<td>12.5</td>", "", "<td>12.5</td>"},
        {"undeclared utf-8", "caf\xC3\xA9", "text/html", "caf" + eAcute},
        {"undeclared windows-1252", "caf\xE9 \x80\x96\x81", "text/html",
         QString::fromUtf8("caf\u00e9 \u20ac\u2013\u0081")},
        {"utf-8 cut inside a character is not utf-8", "ab\xC3", "", QString::fromUtf8("ab\u00c3")},
        {"header charset", "\xC3\xA9", "text/html; charset=windows-1252", mojibake},
        {"quoted header charset", "\xE9", "text/html; Charset=\"ISO-8859-1\"", eAcute},
        {"meta charset", "<meta charset=\"iso-8859-1\">\xC3\xA9", "text/html",
         "<meta charset=\"iso-8859-1\">" + mojibake},
        {"http-equiv meta",
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">\xC3\xA9",
         "",
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">" +
             mojibake},
        {"header beats meta", "<meta charset=windows-1252>\xC3\xA9", "text/html; charset=utf-8",
         "<meta charset=windows-1252>" + eAcute},
        {"unknown charset falls back to sniffing", "\xC3\xA9", "text/html; charset=x-unknown",
         eAcute},
        {"utf-8 byte-order mark", "\xEF\xBB\xBF\xC3\xA9", "text/html; charset=windows-1252",
         eAcute},
        // Any other set that ICU knows, named by the header or by a meta tag.
        {"header windows-1251", "<th>\xcf\xf0\xe8</th>", "text/html; charset=windows-1251",
         QString::fromUtf8("<th>\u041f\u0440\u0438</th>")},
        {"meta koi8-r", "<meta charset=\"KOI8-R\"><th>\xf0\xd2\xc9</th>", "text/html",
         QString::fromUtf8("<meta charset=\"KOI8-R\"><th>\u041f\u0440\u0438</th>")},
        {"header shift_jis", "<b>\x8a\x94</b>", "text/html; charset=Shift_JIS",
         QString::fromUtf8("<b>\u682a</b>")},
        {"meta shift_jis", "<meta charset=shift_jis><b>\x8a\x94</b>", "",
         QString::fromUtf8("<meta charset=shift_jis><b>\u682a</b>")},
        {"meta euc-kr", "<meta charset=euc-kr>\xc7\xd1", "",
         QString::fromUtf8("<meta charset=euc-kr>\ud55c")},
        {"meta gb2312",
         "<meta http-equiv=content-type content=\"text/html; charset=gb2312\">\xd6\xd0", "",
         QString::fromUtf8(
             "<meta http-equiv=content-type content=\"text/html; charset=gb2312\">\u4e2d")},
        // A meta tag read as ASCII cannot be right about UTF-16: sniffed instead.
        {"meta utf-16 ignored", "<meta charset=utf-16>\xC3\xA9", "",
         "<meta charset=utf-16>" + eAcute},
        {"utf-16 byte-order mark", std::string("\xFF\xFEO\0K\0", 6), "", "OK"},
    };
    // EXPECT_EQ is non-fatal, so every row is checked even after one fails, and `what` names the
    // failing row.
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(DecodePageBytes(c.body, c.contentType), c.expected) << c.what;
    }
}

// Byte b is placed at index b, so text[b] is the decoding of byte b, provided each byte becomes
// exactly one UTF-16 unit.
TEST(WebDecode, Windows1252LeavesAsciiAndLatin1Alone) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const QString text = DecodeWindows1252(all);
    // The assertion is fatal because the loops below index up to 255 and would read out of range
    // on a shorter result.
    ASSERT_EQ(text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        // Bytes outside 0x80–0x9F map to the code point of the same value, exactly as in Latin-1.
        if (b < 0x80 || b >= 0xA0) {
            EXPECT_EQ(text[b].unicode(), b);
        }
    }
    // Three spot checks inside 0x80–0x9F: its first and last bytes are remapped, while 0x8D passes
    // through unchanged as U+008D, as 0x81 does in the undeclared Windows-1252 row.
    EXPECT_EQ(text[0x80].unicode(), 0x20AC);
    EXPECT_EQ(text[0x8D].unicode(), 0x008D);
    EXPECT_EQ(text[0x9F].unicode(), 0x0178);
}

} // namespace
