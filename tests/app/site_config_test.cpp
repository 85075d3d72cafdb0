// The site configuration file: which element gives each key's text.
#include "app/site_config.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace brivana;

namespace {

// One parameterized case; `name` becomes the test's suffix through the lambda given to
// INSTANTIATE_TEST_SUITE_P, so each must be unique and made only of letters, digits and
// underscores.
struct ConfigCase {
    const char* name;
    QByteArray xml;
    // Expected (key, value) pairs; every key not listed reads "???"
    // unless `allEmpty` says the whole file was unusable.
    std::vector<std::pair<const char*, QString>> expected;
    bool allEmpty = false;
};

class SiteConfigCases : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(SiteConfigCases, ReadsEachKey) {
    const ConfigCase& c = GetParam();
    const SiteConfig config = ParseSiteConfig(c.xml);
    for (const auto& [key, field] : SiteConfig::keys()) {
        QString want = c.allEmpty ? QString() : QStringLiteral("???");
        for (const auto& [k, v] : c.expected)
            if (QLatin1String(k) == QLatin1String(key))
                want = v;
        EXPECT_EQ(config.*field, want) << "key " << key;
    }
}

// Builds UTF-16 bytes after the FF FE byte order mark, which declares little-endian; utf16() gives
// code units in host order, so the bytes match that mark only on a little-endian host, and
// fromLatin1 limits the text to Latin-1.
QByteArray Utf16(const char* text) {
    const QString s = QString::fromLatin1(text);
    QByteArray out("\xff\xfe", 2);
    out.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    return out;
}

// Nested(5000) puts Bid below 5000 levels of <a> inside Website, deep enough that the
// nested_too_deep case expects the whole file refused.
QByteArray Nested(int depth) {
    return "<Website>" + QByteArray("<a>").repeated(depth) + "<Bid>1</Bid>" +
           QByteArray("</a>").repeated(depth) + "</Website>";
}

// Eight entities, each but the first referring sixteen times to the one before, so h stands for
// 16^7 = 268,435,456 copies of the first entity's text, and Bid refers to h ten times.
const QByteArray kBomb = R"(<?xml version="1.0"?>
<!DOCTYPE Website [
 <!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
 <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
 <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
 <!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
 <!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">
 <!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">
 <!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">
 <!ENTITY h "&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;">
]>
<Website><Bid>x&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;y</Bid></Website>)";

// first_in_document_order expects the deep Volume, met first, over the shallow one;
// latin1_declared expects the declared encoding to be honoured; binary passes an explicit length
// of 14 because the text holds NUL bytes.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SiteConfigCases,
    ::testing::Values(
        ConfigCase{"nested_and_mixed",
                   "<Website><a><b><Bid>12 <i>x</i> y</Bid></b></a><Ask></Ask>"
                   "<WebsiteName>http://h/</WebsiteName></Website>",
                   {{"Bid", "12 x y"}, {"Ask", ""}, {"WebsiteName", "http://h/"}}},
        ConfigCase{"first_in_document_order",
                   "<Website><x><Volume>deep</Volume></x><Volume>shallow</Volume></Website>",
                   {{"Volume", "deep"}}},
        ConfigCase{"names_are_case_sensitive",
                   "<Website><bid>1</bid><BID>2</BID><SrchKeyWord>ok</SrchKeyWord></Website>",
                   {{"SrchKeyWord", "ok"}}},
        ConfigCase{"attributes_and_whitespace_kept",
                   "<Website><LastTrade kind=\"x\"> Last Trade: </LastTrade></Website>",
                   {{"LastTrade", " Last Trade: "}}},
        ConfigCase{"latin1_declared",
                   QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                              "<Website><Bid>B\xF6rse \xE9t\xE9</Bid></Website>"),
                   {{"Bid", QString::fromUtf8("Börse été")}}},
        ConfigCase{"utf8_by_default",
                   "<Website><Ask>Geldkurs ü</Ask></Website>",
                   {{"Ask", QString::fromUtf8("Geldkurs ü")}}},
        ConfigCase{"wrong_root", "<Site><Website><Bid>1</Bid></Website></Site>", {}, true},
        ConfigCase{"internal_entities_expanded",
                   "<!DOCTYPE Website [<!ENTITY nbsp \"&#160;\"><!ENTITY pc \"Prev&nbsp;Close:\">"
                   "<!ENTITY tagged \"<b>Bid</b>:\">]>"
                   "<Website><PrevClose>&pc;</PrevClose><Ask>Ask&nbsp;</Ask>"
                   "<Bid>&tagged;</Bid></Website>",
                   {{"PrevClose", QString::fromUtf8("Prev\u00a0Close:")},
                    {"Ask", QString::fromUtf8("Ask\u00a0")},
                    {"Bid", "Bid:"}}},
        ConfigCase{"malformed", "<Website><Bid>1</Bid>", {}, true},
        ConfigCase{"empty_file", "", {}, true}, ConfigCase{"not_xml", "just some words", {}, true},
        ConfigCase{"truncated", "<?xml version=\"1.0\"?><Website><Bid>Bi", {}, true},
        ConfigCase{"binary", QByteArray("\x00\xff\xfe<Website>\x00\x01", 14), {}, true},
        ConfigCase{
            "utf16_with_bom", Utf16("<Website><Ask>Ask:</Ask></Website>"), {{"Ask", "Ask:"}}},
        ConfigCase{"two_roots", "<Website><Bid>1</Bid></Website><Website/>", {}, true},
        ConfigCase{"nested_too_deep", Nested(5000), {}, true},
        ConfigCase{"undeclared_entity", "<Website><Bid>&nope;</Bid></Website>", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that cannot be read whole and safely are refused as a whole, with a
// reason, never read as silently different values.
TEST(SiteConfig, UnsafeOrBrokenFilesAreRefusedWithAReason) {
    // z is empty and each later entity refers sixteen times to the one before, so u stands for
    // 16^5 = 1,048,576 references that add no text at all.
    const QByteArray empties = "<!DOCTYPE Website [<!ENTITY z \"\">"
                               "<!ENTITY y \"&z;&z;&z;&z;&z;&z;&z;&z;&z;&z;&z;&z;&z;&z;&z;&z;\">"
                               "<!ENTITY x \"&y;&y;&y;&y;&y;&y;&y;&y;&y;&y;&y;&y;&y;&y;&y;&y;\">"
                               "<!ENTITY w \"&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;\">"
                               "<!ENTITY v \"&w;&w;&w;&w;&w;&w;&w;&w;&w;&w;&w;&w;&w;&w;&w;&w;\">"
                               "<!ENTITY u \"&v;&v;&v;&v;&v;&v;&v;&v;&v;&v;&v;&v;&v;&v;&v;&v;\">"
                               "]><Website><Bid>&u;</Bid></Website>";
    // Past the cap: 1.2 MB of text from a 100 kB entity, a growth the parser lets by.
    const QByteArray wide = "<!DOCTYPE Website [<!ENTITY a \"" + QByteArray(100000, 'x') +
                            "\">]><Website><Bid>" + QByteArray("&a;").repeated(12) +
                            "</Bid></Website>";
    // Each input is paired with a phrase the reported problem must contain; a phrase of just
    // "entit" lets more than one message satisfy it.
    const std::vector<std::pair<QByteArray, const char*>> cases = {
        {wide, "expand to more than"},
        {kBomb, "entit"},   // the parser's own guard, or the cap
        {empties, "entit"}, // nothing to append, but a walk without end
        {"<!DOCTYPE Website [<!ENTITY x SYSTEM \"/etc/hostname\">]><Website><Bid>&x;</Bid>"
         "</Website>",
         "external entity \"x\""},
        {"<Website><Bid>&nbsp;</Bid></Website>", "not well-formed"},
        {"<Website><Bid>1</Bid>", "not well-formed"},
    };
    for (const auto& [xml, reason] : cases) {
        QString problem;
        const SiteConfig config = ParseSiteConfig(xml, &problem);
        EXPECT_TRUE(problem.contains(QLatin1String(reason))) << problem.toStdString();
        for (const auto& [key, field] : SiteConfig::keys())
            EXPECT_TRUE((config.*field).isEmpty()) << key;
    }
    // An empty or merely unusual file is no problem to report.
    for (const QByteArray& quiet : {QByteArray(), QByteArray("<Site/>")}) {
        // An empty file or a wrong root still yields empty keys, as the parameterized cases show,
        // but no problem text.
        QString problem;
        ParseSiteConfig(quiet, &problem);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
}

TEST(SiteConfig, ExternalEntitiesAreNeverRead) {
    QTemporaryDir dir;
    QFile secret(dir.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("TOPSECRET");
    secret.close();
    const QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE Website [<!ENTITY x SYSTEM \"file://" +
                           secret.fileName().toUtf8() +
                           "\">]><Website><Bid>a&x;b</Bid><Ask>&x;</Ask></Website>";
    const SiteConfig config = ParseSiteConfig(xml);
    EXPECT_FALSE(config.Bid.contains("TOPSECRET"));
    EXPECT_FALSE(config.Ask.contains("TOPSECRET"));
}

// Without host keys, ServiceAddress and QuotePagePrefix take the built-in defaults, and the
// default service address uses https.
TEST(SiteConfig, HostKeysAreOptional) {
    SiteConfig plain = ParseSiteConfig("<Website><Bid>b</Bid></Website>");
    EXPECT_EQ(plain.ServiceAddress, SiteConfig::defaultServiceAddress());
    EXPECT_EQ(plain.QuotePagePrefix, SiteConfig::defaultQuotePagePrefix());
    EXPECT_TRUE(plain.ServiceAddress.startsWith("https://"));

    SiteConfig own =
        ParseSiteConfig("<Website><ServiceAddress> http://127.0.0.1:9/ </ServiceAddress>"
                        "<QuotePagePrefix>http://q:1/q?s=</QuotePagePrefix></Website>");
    EXPECT_EQ(own.ServiceAddress, "http://127.0.0.1:9");
    EXPECT_EQ(own.QuotePagePrefix, "http://q:1/q?s=");
}

TEST(SiteConfig, LoadsFromTheDataFolderAndMissingFileLeavesFieldsEmpty) {
    QTemporaryDir dir;
    SiteConfig none = LoadSiteConfig(dir.filePath("Data/KeyData.xml"));
    for (const auto& [key, field] : SiteConfig::keys())
        EXPECT_TRUE((none.*field).isEmpty()) << key;

    QDir(dir.path()).mkpath("Data");
    QFile file(dir.filePath("Data/KeyData.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Website><PrevClose>Prev Close:</PrevClose></Website>");
    file.close();
    QString problem;
    SiteConfig loaded = LoadSiteConfig(dir.filePath("Data/KeyData.xml"), &problem);
    EXPECT_EQ(loaded.PrevClose, "Prev Close:");
    EXPECT_EQ(loaded.Bid, "???");
    EXPECT_TRUE(problem.isEmpty());

    // Rewriting the file with the undeclared &nbsp; makes it not well-formed: PrevClose becomes
    // empty, and the same `problem` string must be refilled with text naming the file's path.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<Website><PrevClose>Prev&nbsp;Close:</PrevClose></Website>");
    file.close();
    loaded = LoadSiteConfig(dir.filePath("Data/KeyData.xml"), &problem);
    EXPECT_TRUE(loaded.PrevClose.isEmpty());
    EXPECT_TRUE(problem.contains(file.fileName())) << problem.toStdString();
}

TEST(SiteConfig, NumberFormatIsOptional) {
    EXPECT_EQ(ParseSiteConfig("<Website/>").NumberFormat, "");
    EXPECT_EQ(
        ParseSiteConfig("<Website><NumberFormat> de_DE </NumberFormat></Website>").NumberFormat,
        "de_DE");
}

// What stands at Data/KeyData.xml is not an ordinary configuration file: the
// keys stay empty, a sentence for the user says why, and nothing blocks or
// reads without end.
TEST(SiteConfig, OnlyARegularFileOfAtMostFourMebibytesIsRead) {
    struct Case {
        const char* what;
        std::function<bool(const QString& path)> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"link to /dev/zero", [](const QString& p) { return QFile::link("/dev/zero", p); },
         "not a regular file"},
        {"pipe without a writer",
         [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "not a regular file"},
        {"directory", [](const QString& p) { return QDir().mkpath(p); }, "not a regular file"},
        {"4 MiB and one byte",
         [](const QString& p) {
             // The header is 31 bytes, so 31 + (4 MiB - 30) = 4,194,305 bytes, one past the limit;
             // the case succeeds only if write reports all of them written.
             QFile f(p);
             return f.open(QIODevice::WriteOnly) &&
                    f.write("<Website><Bid>b</Bid></Website>" +
                            QByteArray(4 * 1024 * 1024 - 30, ' ')) == 4 * 1024 * 1024 + 1;
         },
         "larger than 4 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, so what one plants never stands at the path of the next.
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("Data");
        const QString path = dir.filePath("Data/KeyData.xml");
        ASSERT_TRUE(c.make(path));
        QString problem;
        const SiteConfig config = LoadSiteConfig(dir.filePath("Data/KeyData.xml"), &problem);
        for (const auto& [key, field] : SiteConfig::keys())
            EXPECT_TRUE((config.*field).isEmpty()) << key;
        EXPECT_TRUE(problem.contains(path)) << problem.toStdString();
        EXPECT_TRUE(problem.contains(c.reason)) << problem.toStdString();
    }

    // Exactly 4 MiB is still read.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Data");
    QFile f(dir.filePath("Data/KeyData.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 31 + (4 MiB - 31) = 4,194,304 bytes, exactly the largest size still read.
    f.write("<Website><Bid>b</Bid></Website>" + QByteArray(4 * 1024 * 1024 - 31, ' '));
    f.close();
    QString problem;
    EXPECT_EQ(LoadSiteConfig(dir.filePath("Data/KeyData.xml"), &problem).Bid, "b");
    EXPECT_TRUE(problem.isEmpty());
}

// Scans this process's memory map in /proc/self/maps for a libxml2 shared object; true while that
// library is loaded.
bool XmlLibraryMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libxml2.so");
}

// The XML library is in the program only while a file is read: a running
// banner does not keep its pages. Reading again after that loads it again.
TEST(SiteConfig, TheXmlLibraryIsUnloadedOnceTheFileIsRead) {
    // After each parse the library must be gone from the map, and the second round shows it is
    // loaded again and gives the same Bid.
    for (int round = 0; round < 2; ++round) {
        const SiteConfig config = ParseSiteConfig("<Website><Bid>12</Bid></Website>");
        EXPECT_EQ(config.Bid, "12") << "round " << round;
        EXPECT_FALSE(XmlLibraryMapped()) << "round " << round;
    }
}

} // namespace
