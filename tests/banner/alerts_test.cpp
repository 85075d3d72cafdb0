// Threshold alerts, the sound setting and the alert sound.
#include "app/app_state.h"
#include "banner/banner_logic.h"
#include "platform/http_client.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/fake_banner.h"
#include "support/manual_clock.h"
#include "support/test_database.h"
#include "web/numeric_text.h"
#include "web/qstring_print.h"
#include "web/testing/inline_web_worker.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

namespace brivana {
namespace {

using test::FakeDisplay;
// These short names keep the case table below readable.
constexpr auto Red = BackColour::Red;
constexpr auto Green = BackColour::Green;
constexpr auto Bg = BackColour::WindowBackground;

// Any request gets an empty response, so no test here reaches the network.
struct NoHttp : HttpClient {
    HttpResponse get(const std::string&) override { return {}; }
};

class AlertsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fixed default locale makes the desktop's locale the same for every test unless a test
        // sets it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        store = db.open();
        ASSERT_TRUE(store);
        state.paths = AppPaths::Portable(db.dir.path());
        state.StockDatabase = store.get();
        ASSERT_TRUE(QDir(db.dir.path()).mkpath("Alert"));
        touch("1.WAV");
        touch("female.WAV");
    }
    void touch(const QString& alert) {
        QFile f(state.paths.alert(alert));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    }
    void show(const QString& last, const QString& low, const QString& high) {
        logic.ShowLastTrade(last);
        logic.ShowThresholds(low, high);
    }
    // at() throws if a field was never painted, so a missing paint shows up as a failure.
    std::pair<BackColour, BackColour> colours() {
        return {display.colours.at(Field::lowIndicator), display.colours.at(Field::highIndicator)};
    }

    // Members are built in declaration order, and logic is last because it holds references to the
    // state, web, sound, display and clock before it.
    TestDatabase db;
    std::unique_ptr<Store> store;
    AppState state;
    NoHttp http;
    test::InlineWebWorker web{http};
    test::RecordingSound sound;
    FakeDisplay display;
    test::ManualClock clock;
    BannerLogic logic{state, web, sound, display, nullptr, clock};
};

struct AlertCase {
    const char* name;
    const char *last, *low, *high;
    // There is one colour pair per CheckAlerts(false), listed low indicator first and high
    // indicator second.
    std::vector<std::pair<BackColour, BackColour>> sequence; // one entry per evaluation
};

class AlertTable : public AlertsTest, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(AlertTable, IndicatorColoursOverSuccessiveEvaluations) {
    const AlertCase& c = GetParam();
    show(c.last, c.low, c.high);
    // A case counts as crossed exactly when its first evaluation shows anything but Red and Green.
    const bool crossed = c.sequence.front() != std::make_pair(Red, Green);
    EXPECT_EQ(logic.AlertsCrossed(), crossed) << c.name;
    for (size_t i = 0; i < c.sequence.size(); ++i) {
        // CheckAlerts reports crossing on every blink step, not only the first.
        EXPECT_EQ(logic.CheckAlerts(false), crossed) << c.name;
        EXPECT_EQ(colours(), c.sequence[i]) << c.name << " evaluation " << i;
    }
    // Every evaluation here passes false, and a sound may only play on the refresh's check.
    EXPECT_TRUE(sound.played.isEmpty()); // a blink step: never a sound
}

// A test name from a case's description: letters and digits, "_" for the rest.
struct CaseName {
    // This turns a name such as "equal to low" into "equal_to_low".
    template <class Info> std::string operator()(const Info& info) const {
        std::string n = info.param.name;
        // The cast keeps isalnum from receiving a negative value for a byte above 127.
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    }
};

// For "below low", 19.99 < 20, so the low indicator blinks background, Red, background. For "both
// crossed", 22 is below low 30 and above high 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlertTable,
    ::testing::Values(
        AlertCase{"inside", "22", "20", "25", {{Red, Green}, {Red, Green}}},
        AlertCase{"equal to low", "20", "20", "25", {{Red, Green}, {Red, Green}}},
        AlertCase{"equal to high", "25", "20", "25", {{Red, Green}, {Red, Green}}},
        // From BlinkPhase 0 the crossed indicator shows the background first.
        AlertCase{"below low", "19.99", "20", "25", {{Bg, Green}, {Red, Green}, {Bg, Green}}},
        AlertCase{"above high", "25.01", "20", "25", {{Red, Bg}, {Red, Green}, {Red, Bg}}},
        // Both sides: the phase flips twice per evaluation, nothing blinks.
        AlertCase{"both crossed", "22", "30", "10", {{Bg, Green}, {Bg, Green}, {Bg, Green}}},
        AlertCase{"last not numeric", "", "20", "25", {{Red, Green}}},
        AlertCase{"thresholds empty", "22", "", "", {{Red, Green}}},
        AlertCase{"low not numeric", "5", "abc", "25", {{Red, Green}}},
        AlertCase{"blanks and groups", " 1,000.5 ", "1000.25", "2000", {{Red, Green}}},
        AlertCase{"grouped last below", "1,000.5", "1000.75", "2000", {{Bg, Green}, {Red, Green}}},
        // Thresholds are the program's own captions: a grouped one is no number.
        AlertCase{"grouped threshold", "5", "1,000", "2000", {{Red, Green}}}),
    CaseName());

// Blink steps never play a sound or read the setting. A refresh check plays the default choice
// once per crossed side, and 15 against low 20 and high 10 crosses both.
TEST_F(AlertsTest, SoundPlaysOnlyOnTheRefreshsCheckOncePerCrossedSide) {
    show("5", "10", "20");
    for (int blink = 0; blink < 33; ++blink)
        logic.CheckAlerts(false);
    EXPECT_TRUE(sound.played.isEmpty());
    // No sound picture was shown, which means the sound setting was not read during blinking.
    EXPECT_TRUE(display.soundPictures.empty()); // the setting is not even read

    logic.CheckAlerts(true);
    EXPECT_EQ(sound.played, QStringList{state.paths.alert("1.WAV")});
    EXPECT_EQ(display.soundPictures, std::vector<bool>{true});

    // Both sides crossed: the sound step runs twice.
    sound.played.clear();
    show("15", "20", "10");
    logic.CheckAlerts(true);
    EXPECT_EQ(sound.played.size(), 2);
}

TEST_F(AlertsTest, TheDesktopLocaleChangesNothingThePortalFormatDecides) {
    struct Case {
        QLocale desktop;
        const char* format;
        const char* last;
    };
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    for (const Case& c : {Case{us, "", "19.99"}, Case{de, "", "19.99"}, Case{de, "de_DE", "19,99"},
                          Case{us, "de_DE", "19,99"}}) {
        QLocale::setDefault(c.desktop);
        state.siteConfig.NumberFormat = c.format;
        // A fresh BannerLogic per case starts its blink phase again. The refresh check then shows
        // the background, and the next blink shows Red.
        BannerLogic fresh{state, web, sound, display, nullptr, clock};
        sound.played.clear();
        fresh.ShowLastTrade(c.last);
        fresh.ShowThresholds("20", "25");
        fresh.CheckAlerts(true);
        EXPECT_EQ(colours(), std::make_pair(Bg, Green)) << c.desktop.name().toStdString() << c.last;
        fresh.CheckAlerts(false);
        EXPECT_EQ(colours(), std::make_pair(Red, Green));
        EXPECT_EQ(sound.played, QStringList{state.paths.alert("1.WAV")});
    }
}

struct SoundCase {
    const char* name;
    const char* sql; // run on the database first: the row changed, removed or unreadable
    bool on;
    const char* choice; // AlertSoundFile()
    const char* played; // file under Alert/, or "" for silence
};

class SoundSettingTable : public AlertsTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundSettingTable, SettingDecidesPictureAndSound) {
    const SoundCase& c = GetParam();
    {
        // A separate connection changes the sound row. It closes at the end of the block, before
        // the alert check reads the row.
        QString error;
        auto raw = SqliteDatabase::Open(db.path, error);
        ASSERT_TRUE(raw) << error.toStdString();
        ASSERT_EQ(raw->Execute(c.sql), "");
    }
    show("5", "10", "20");
    logic.CheckAlerts(true);
    EXPECT_EQ(display.soundPictures, std::vector<bool>{c.on});
    EXPECT_EQ(logic.AlertSoundFile(), c.choice);
    const QStringList expected =
        *c.played ? QStringList{state.paths.alert(c.played)} : QStringList{};
    EXPECT_EQ(sound.played, expected);
}

// The values are pasted into the statement as SQL literals, which lets NULL go in unquoted
// alongside quoted strings.
#define SOUND_ROW(d1, d2)                                                                          \
    "UPDATE tblSystemInfo SET Data1 = " d1 ", Data2 = " d2 " WHERE RecFunction = 'sound'"
// Only exactly 'false' turns the sound off. A removed row, NULLs or a dropped table leave it on
// with an empty choice, which plays nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundSettingTable,
    ::testing::Values(
        SoundCase{"on", SOUND_ROW("'true'", "'female.WAV'"), true, "female.WAV", "female.WAV"},
        SoundCase{"off", SOUND_ROW("'false'", "'female.WAV'"), false, "", ""},
        SoundCase{"False counts as on", SOUND_ROW("'False'", "'1.WAV'"), true, "1.WAV", "1.WAV"},
        SoundCase{"other case on disk", SOUND_ROW("'true'", "'1.wav'"), true, "1.wav", "1.WAV"},
        SoundCase{"missing file", SOUND_ROW("'true'", "'9.WAV'"), true, "9.WAV", ""},
        SoundCase{"empty choice", SOUND_ROW("'true'", "''"), true, "", ""},
        SoundCase{"null values", SOUND_ROW("NULL", "NULL"), true, "", ""},
        SoundCase{"row missing", "DELETE FROM tblSystemInfo WHERE RecFunction = 'sound'", true, "",
                  ""},
        SoundCase{"statement refused", "DROP TABLE tblSystemInfo", true, "", ""}),
    CaseName());

// PlayWAVSound accepts an existing, visible regular file whose name matches regardless of case,
// and it plays the name as it is on disk.
TEST_F(AlertsTest, PlayWavSoundMatchesTheFileNameIgnoringCase) {
    touch(".hidden.WAV");
    // A folder named like a sound file must not count as one.
    ASSERT_TRUE(QDir(db.dir.path()).mkpath("Alert/dir.WAV"));

    EXPECT_TRUE(logic.PlayWAVSound(state.paths.alert("1.wav")));
    EXPECT_TRUE(logic.PlayWAVSound(state.paths.alert("FEMALE.wav")));
    EXPECT_FALSE(logic.PlayWAVSound(state.paths.alert("2.WAV")));       // missing
    EXPECT_FALSE(logic.PlayWAVSound(state.paths.alert("")));            // no name
    EXPECT_FALSE(logic.PlayWAVSound(state.paths.alert("dir.WAV")));     // a directory
    EXPECT_FALSE(logic.PlayWAVSound(state.paths.alert(".hidden.WAV"))); // hidden
    // The asterisk is taken literally, so "*.WAV" names no file.
    EXPECT_FALSE(logic.PlayWAVSound(state.paths.alert("*.WAV")));       // no wildcards
    // The file on disk is what plays.
    EXPECT_EQ(sound.played,
              (QStringList{state.paths.alert("1.WAV"), state.paths.alert("female.WAV")}));
}

// Quote texts are read in the portal's format, whatever the desktop's locale.
TEST(NumericText, PortalNumbersFollowThePortalFormatNotTheDesktop) {
    struct Case {
        const char* format; // the configuration's NumberFormat
        const char* text;
        std::optional<double> value;
    };
    // In the default format "." is always the decimal mark. Commas must group exactly three digits
    // after a leading group of one to three, so "1,234,567" parses but "1,5" and "1234,567" do
    // not.
    const std::vector<Case> cases = {
        {"", "41.25", 41.25},
        {"", " -1,234.5 ", -1234.5},
        {"", "+7", 7.0},
        {"", "1.234", 1.234}, // "." is the decimal mark, never a group
        {"", "1,234,567", 1234567.0},
        {"", "1,5", std::nullopt}, // a comma that groups no thousands
        {"", "12,34.5", std::nullopt},
        {"", "1234,567", std::nullopt},
        {"", ",123", std::nullopt},
        {"", "", std::nullopt},
        {"", "N/A", std::nullopt},
        {"", "12abc", std::nullopt},
        {"", "inf", std::nullopt},
        {"", "1e5", std::nullopt},
        {"", "-", std::nullopt},
        {"de_DE", "41,25", 41.25},
        {"de_DE", "1.234,5", 1234.5},
        {"de_DE", "41.25", std::nullopt},
        {"fr_FR", "1\u202f234,5", 1234.5},
        {"fr_FR", "1 234,5", 1234.5},
        {"fr_FR", "1\u00a0234,5", 1234.5},
        {"en_US", "1,234.5", 1234.5},
        {"xx_nowhere", "1,234.5", 1234.5}, // an unknown name: the default format
    };
    // The desktop's locale makes no difference.
    for (const QLocale& desktop :
         {QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France)}) {
        // The same cases give the same values under each of three desktop locales.
        QLocale::setDefault(desktop);
        for (const Case& c : cases) {
            const PortalNumberFormat format{QString::fromUtf8(c.format)};
            EXPECT_EQ(format.value(QString::fromUtf8(c.text)), c.value)
                << desktop.name().toStdString() << " format " << c.format << ": " << c.text;
        }
    }
    // The default locale is restored so later tests in this process see the one the fixture sets.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(NumericText, ThresholdsArePlainDecimalsOnly) {
    // Thresholds accept a sign, a bare leading or trailing point and an exponent. They reject
    // blanks, commas, hex and a value too large for a double, such as "1e999".
    const std::vector<std::pair<const char*, std::optional<double>>> cases = {
        {"20", 20.0},           {"-0.5", -0.5},
        {"+.5", 0.5},           {"5.", 5.0},
        {"0.00001", 0.00001},   {"1e-5", 0.00001},
        {"2E+3", 2000.0},       {"", std::nullopt},
        {" 20", std::nullopt},  {"1,000", std::nullopt},
        {"20,5", std::nullopt}, {"1e", std::nullopt},
        {".", std::nullopt},    {"1e999", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ThresholdValue(QString::fromLatin1(text)), value) << text;
}

} // namespace
} // namespace brivana
