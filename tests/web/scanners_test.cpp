// The page scanners and the text helpers, on texts and on a fake client.
#include "qstring_print.h"
#include "web/scanners.h"
#include "web/text.h"

#include <gtest/gtest.h>
#include <vector>

using namespace brivana;

namespace {

struct ExtractCase {
    const char* what;
    QString text, keyword, open, close, expected;
};

// Taken together, the cases show ExtractAfter's rules. It uses the first keyword only and skips an
// opening delimiter right after the keyword. It skips gaps that are empty or only blanks, but
// keeps tabs and line breaks as content. It matches letter case exactly and gives empty text
// whenever something is missing.
TEST(WebScanners, ExtractAfter) {
    const std::vector<ExtractCase> cases = {
        {"a label cell then a value cell", "<td>Last:</td><td> 12.5 </td>", "Last:", ">", "<", "12.5"},
        {"delimiter right after the keyword is skipped", "Bid>7< >8<", "Bid", ">", "<", "8"},
        {"empty and blank gaps are skipped", "Vol:</td><td></td><td>   </td><td>1,200</td>",
         "Vol:", ">", "<", "1,200"},
        {"line break is content", "Key:  > \n <x<", "Key:", ">", "<", "\n"},
        {"tab is content", "Key:x>\t<y<", "Key:", ">", "<", "\t"},
        {"first keyword counts", "A: >1< A: >2<", "A:", ">", "<", "1"},
        {"keyword absent", "<td>Last:</td><td>1</td>", "Bid:", ">", "<", ""},
        {"keyword at the very end", "<td>1</td>Last:", "Last:", ">", "<", ""},
        {"keyword one before the end", "<td>1</td>Last:>", "Last:", ">", "<", ""},
        {"opening without closing", "Last: >12.5", "Last:", ">", "<", ""},
        {"no opening after the keyword", "Last: 12.5<", "Last:", ">", "<", ""},
        {"only blank gaps", "Last: >  <>< > <", "Last:", ">", "<", ""},
        {"letter case matters", "<td>Last:</td><td>1</td>", "last:", ">", "<", ""},
        {"empty text", "", "Last:", ">", "<", ""},
        {"reversed delimiters", "x < eman >y", "x", "<", ">", "eman"},
    };
    for (const ExtractCase& c : cases) {
        EXPECT_EQ(ExtractAfter(c.text, c.keyword, c.open, c.close), c.expected) << c.what;
    }
}

// The cases show the rules. A bracketed span counts only if it holds letters and blanks, and its
// outer blanks are trimmed. A span with a full stop or digit is passed over for the next, so "(
// New York :c)" gives "New York".
TEST(WebScanners, ExtractLettersAfter) {
    const std::vector<ExtractCase> cases = {
        {"a name then the market in brackets", "<small><b>Acme (1:x) (Nasdaq:NM)", "<small><b>", "(", ":", "Nasdaq"},
        {"small letters unchanged", "<small><b> (nyse:X)", "<small><b>", "(", ":", "nyse"},
        {"digit and full stop passed over", "<small><b> (N.Y:a) (L5:b) ( New York :c)",
         "<small><b>", "(", ":", "New York"},
        {"nothing qualifies", "<small><b> (N1:a) (:b)", "<small><b>", "(", ":", ""},
        {"keyword absent", "(NYSE:ACW)", "<small><b>", "(", ":", ""},
    };
    for (const ExtractCase& c : cases) {
        EXPECT_EQ(ExtractLettersAfter(c.text, c.keyword, c.open, c.close), c.expected) << c.what;
    }
}

// Only letters and spaces are accepted. A tab, line break, digit, "&", full stop or accented
// letter gives true, and so does empty or all-blank text.
TEST(WebScanners, HasNonLetter) {
    const std::vector<std::pair<QString, bool>> cases = {
        {"", true},          {"   ", true},       {"Acme Widgets Inc", false},
        {"  nyse  ", false}, {"AT&T", true},      {"Area 51", true},
        {"Inc.", true},      {"a\tb", true},      {QString::fromUtf8("Caf\u00e9"), true},
        {"a\nb", true},      {"ABC  DEF", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(HasNonLetter(text), expected) << text.toStdString();
    }
}

TEST(WebScanners, ReverseText) {
    // All-blank text reverses to empty, yet " a  " keeps its blanks as "  a ". A character made of
    // a surrogate pair keeps its two halves in order.
    const std::vector<std::pair<QString, QString>> cases = {
        {"ab c", "c ba"}, {"   ", ""},
        {"", ""},         {"x", "x"},
        {" a  ", "  a "}, {QString::fromUtf8("a\U0001F600b"), QString::fromUtf8("b\U0001F600a")},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ReverseText(text), expected) << text.toStdString();
    }
}

TEST(WebScanners, ReverseTextHandlesLongTexts) {
    QString text;
    for (int i = 0; i < 100'000; ++i) {
        text += QChar(u'a' + i % 26);
    }
    const QString reversed = ReverseText(text);
    // Reversing 100,000 characters keeps the length, and reversing twice restores the original.
    ASSERT_EQ(reversed.size(), text.size());
    EXPECT_EQ(reversed.front(), text.back());
    EXPECT_EQ(ReverseText(reversed), text);
}

// The symbol look-up reads the market forwards and the company name
// backwards from "(MARKET:".
TEST(WebScanners, LookupPageYieldsMarketAndName) {
    const QString page = "<p><b>Acme Widgets Inc</b></p><small><b> (NYSE:ACW)</b></small>";
    const QString market = ExtractLettersAfter(page, "<small><b>", "(", ":");
    EXPECT_EQ(market, "NYSE");
    // With market "NYSE", the keyword is ":ESYN(", the reversed "(NYSE:". In the reversed page the
    // name lies between "<" and ">" after it, and reversing that gives "Acme Widgets Inc".
    const QString keyword = ":" + ReverseText(market) + "(";
    EXPECT_EQ(ReverseText(ExtractAfter(ReverseText(page), keyword, "<", ">")), "Acme Widgets Inc");
}

TEST(WebText, TrimAndFind) {
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    // Only spaces are trimmed; tabs and line breaks stay. IsBlank below is true for empty text
    // only.
    EXPECT_EQ(TrimSpaces("\t a \n"), "\t a \n");
    EXPECT_EQ(TrimSpaces("   "), "");
    EXPECT_TRUE(IsBlank(""));
    EXPECT_FALSE(IsBlank(" \n "));

    // Positions count from 1 and 0 means not found. A start past the end gives 0, and an empty
    // search text is found at the start unless the text itself is empty.
    EXPECT_EQ(FindText("abcabc", "bc", 1), 2);
    EXPECT_EQ(FindText("abcabc", "bc", 3), 5);
    EXPECT_EQ(FindText("abcabc", "bc", 6), 0);
    EXPECT_EQ(FindText("abc", "c", 4), 0);
    EXPECT_EQ(FindText("abc", "", 1), 1);
    EXPECT_EQ(FindText("", "", 1), 0);
    EXPECT_EQ(FindText("abc", "B", 1), 0);
}

// FindText against QString::indexOf on many small texts over a small
// alphabet (dense partial matches), and on long texts where the search has to
// give up its fast path.
TEST(WebText, FindTextAgreesWithQtSearch) {
    const QString alphabet = "ab<:A ";
    quint32 state = 12345;
    const auto next = [&state](quint32 n) {
        // A linear congruential generator with a fixed seed, so every run checks the same 5000
        // cases; dropping the low 8 bits avoids their short cycles.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    const auto random = [&](qsizetype size) {
        QString s;
        for (qsizetype i = 0; i < size; ++i) {
            s += alphabet[next(alphabet.size())];
        }
        return s;
    };
    for (int round = 0; round < 5000; ++round) {
        const QString text = random(next(40));
        const QString what = random(1 + next(4));
        // Starts run from 1 to size + 2, so starts past the end are tested too; indexOf's -1
        // becomes 0 and its 0-based index becomes 1-based.
        const qsizetype start = 1 + next(text.size() + 2);
        const qsizetype expected =
            start > text.size() ? 0 : text.indexOf(what, start - 1, Qt::CaseSensitive) + 1;
        ASSERT_EQ(FindText(text, what, start), expected)
            << text.toStdString() << " / " << what.toStdString() << " from " << start;
    }
    const QString dense = QString(100'000, u'a') + "ab";
    // The text is 100,000 "a"s then "ab", so "aab" starts at position 100,000, after a near-match
    // at every earlier position.
    EXPECT_EQ(FindText(dense, "aab", 1), 100'000);
    EXPECT_EQ(FindText(dense, "aac", 1), 0);
    QString tags;
    for (int i = 0; i < 20'000; ++i) {
        tags += "<td><b>x</b></td>";
    }
    // 20,000 copies of a 17-character run make 340,000 characters, so the keyword sits at position
    // tags.size() + 1.
    EXPECT_EQ(FindText(tags + "<small><b>(NYSE:", "<small><b>", 1), tags.size() + 1);
}

class FakeClient : public HttpClient {
  public:
    // Records every address asked for and answers with body as a complete 200 response.
    HttpResponse get(const std::string& url) override {
        urls.push_back(url);
        HttpResponse r;
        r.connected = r.complete = true;
        r.status = 200;
        r.body = body;
        return r;
    }
    std::string body;
    std::vector<std::string> urls;
};

TEST(WebScanners, PageContains) {
    struct Case {
        const char* what;
        std::string page;
        QString url, word;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"exact", "<title>QUOTEPORTAL</title>", "http://h/", "QUOTEPORTAL", true},
        {"case ignored both ways", "Welcome to QuotePortal", "http://h/", "quotePORTAL", true},
        {"absent", "Welcome", "http://h/", "QUOTEPORTAL", false},
        {"empty word in a page", "x", "http://h/", "", true},
        {"empty page", "", "http://h/", "", false},
        {"blank address", "QUOTEPORTAL", "   ", "QUOTEPORTAL", false},
        {"empty address", "QUOTEPORTAL", "", "QUOTEPORTAL", false},
    };
    // A new client for each case, so urls holds only that case's request.
    for (const Case& c : cases) {
        FakeClient client;
        client.body = c.page;
        // The search ignores letter case. An empty word matches any page that is not empty, and an
        // empty or blank address gives false even though it is still fetched.
        EXPECT_EQ(PageContains(client, c.url, c.word), c.expected) << c.what;
        EXPECT_EQ(client.urls, std::vector<std::string>{c.url.toStdString()})
            << c.what << ": the page is fetched in every case";
    }
}

} // namespace
