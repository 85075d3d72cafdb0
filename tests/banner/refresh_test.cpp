// The quote refresh against a portal on the loopback and a real database file.
#include "app/app_state.h"
#include "banner/banner_logic.h"
#include "platform/http/curl_http_client.h"
#include "platform/sqlite/sqlite_database.h"
#include "quote_portal.h"
#include "support/fake_banner.h"
#include "support/manual_clock.h"
#include "support/test_database.h"
#include "web/qstring_print.h"
#include "web/testing/inline_web_worker.h"

#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

namespace brivana {
namespace {

using test::FakeDisplay;
using test::Portal;
using test::QuotePage;

class RefreshQuoteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        store = db.open();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->ReplaceStock("ACME", "Acme Corp", "NYSE").ok());
        ASSERT_TRUE(store->SaveThresholds("20", "25.5", "ACME").ok());
        state.paths = AppPaths::Portable(db.dir.path());
        state.StockDatabase = store.get();
        PointAtPortal(state.siteConfig, portal);
    }

    void disconnect() { state.siteConfig.WebsiteName = QString::fromStdString(refused.url("/")); }

    TestDatabase db;
    std::unique_ptr<Store> store;
    Portal portal;
    test::RawPort refused{false};
    AppState state;
    CurlHttpClient http;
    test::InlineWebWorker web{http};
    test::RecordingSound sound;
    test::RecordingTray tray;
    FakeDisplay display;
    test::ManualClock clock;
    BannerLogic logic{state, web, sound, display, &tray, clock};
};

TEST_F(RefreshQuoteTest, ConnectedShowsStoredRowAndQuoteValues) {
    portal.page("ACME", QuotePage("23.50", "22.00"));
    logic.RefreshQuote("ACME");

    EXPECT_EQ(display.caption(Field::messageLine),
              " Stock Name :  Acme Corp    Stock Market:  NYSE");
    EXPECT_EQ(display.caption(Field::lowIndicator), "20");
    EXPECT_EQ(display.caption(Field::highIndicator), "25.5");
    EXPECT_EQ(display.caption(Field::lastTrade), "23.50");
    EXPECT_EQ(display.caption(Field::tradeTime), "Trade Time:10:42AM");
    EXPECT_EQ(display.caption(Field::bid), "22.10");
    EXPECT_EQ(display.caption(Field::ask), "22.30");
    EXPECT_EQ(display.caption(Field::volume), "1,234,567"); // shown as it is
    EXPECT_EQ(display.arrow, Arrow::Up);
    EXPECT_EQ(tray.states, std::vector<bool>{true});
    EXPECT_EQ(display.busy, (std::vector<bool>{true, false}));
    // The logic holds what the labels show, and the previous close the arrow
    // compared with.
    const BannerLogic::QuoteOnShow& quote = logic.quoteOnShow();
    EXPECT_EQ(quote.lastTrade, "23.50");
    EXPECT_EQ(quote.tradeTime, "10:42AM");
    EXPECT_EQ(quote.bid, "22.10");
    EXPECT_EQ(quote.volume, "1,234,567");
    EXPECT_EQ(quote.previousClose, "22.00");
    EXPECT_EQ(quote.high, "25.5");
}

TEST_F(RefreshQuoteTest, DisconnectedBlanksTheQuoteKeepsTheArrowAndReportsTheTray) {
    portal.page("ACME", QuotePage("23.50", "24.00"));
    logic.RefreshQuote("ACME");
    ASSERT_EQ(display.arrow, Arrow::Down);

    disconnect();
    logic.RefreshQuote("ACME");
    for (Field f : {Field::messageLine, Field::lowIndicator, Field::highIndicator, Field::lastTrade,
                    Field::bid, Field::ask, Field::volume})
        EXPECT_EQ(display.caption(f), "") << int(f);
    EXPECT_EQ(display.caption(Field::tradeTime), "Trade Time:");
    EXPECT_EQ(display.arrow, Arrow::Down);
    EXPECT_EQ(tray.states, (std::vector<bool>{true, false}));
    EXPECT_EQ(display.busy.back(), false);
}

TEST_F(RefreshQuoteTest, EmptySymbolOrSymbolWithoutRowOnlyTestsTheConnection) {
    portal.page("ACME", QuotePage("23.50", "22.00"));
    logic.RefreshQuote("ACME");
    const auto before = display.captions;

    logic.RefreshQuote(QString());
    EXPECT_EQ(display.captions, before);
    EXPECT_EQ(display.arrow, Arrow::Up);
    // A symbol without a row (deleted meanwhile) shows none of ACME's values.
    logic.RefreshQuote("GONE");
    for (Field f : {Field::messageLine, Field::lowIndicator, Field::highIndicator, Field::lastTrade,
                    Field::bid, Field::ask, Field::volume})
        EXPECT_EQ(display.caption(f), "") << int(f);
    EXPECT_EQ(display.arrow, Arrow::None);
    EXPECT_EQ(tray.states, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(portal.requested, std::vector<std::string>{"ACME"}); // one quote page only

    // With the connection down, an empty symbol still shows the disconnected state.
    disconnect();
    logic.RefreshQuote(QString());
    EXPECT_EQ(display.caption(Field::tradeTime), "Trade Time:");
    EXPECT_EQ(tray.states.back(), false);
}

TEST_F(RefreshQuoteTest, StoredRowShowsEvenWhenTheQuotePageYieldsNothing) {
    // A missing label empties its field; a missing page empties them all and
    // clears the arrow; the tray stays connected.
    portal.page("ACME", QuotePage("23.50", "22.00"));
    logic.RefreshQuote("ACME");
    ASSERT_EQ(display.arrow, Arrow::Up);

    std::string noBid = QuotePage("23.50", "22.00");
    noBid.replace(noBid.find("Bid:"), 4, "Bod:");
    portal.page("ACME", noBid);
    logic.RefreshQuote("ACME");
    EXPECT_EQ(display.caption(Field::bid), "");
    EXPECT_EQ(display.caption(Field::ask), "22.30");

    portal.clear(); // 404 with an empty body
    logic.RefreshQuote("ACME");
    EXPECT_EQ(display.caption(Field::messageLine),
              " Stock Name :  Acme Corp    Stock Market:  NYSE");
    EXPECT_EQ(display.caption(Field::lowIndicator), "20");
    EXPECT_EQ(display.caption(Field::lastTrade), "");
    EXPECT_EQ(display.caption(Field::tradeTime), "Trade Time:");
    EXPECT_EQ(display.arrow, Arrow::None);
    EXPECT_EQ(tray.states.back(), true);
}

// The banner offers exactly the watch list, also after one symbol was
// deleted and another added in the control panel (the same count).
TEST_F(RefreshQuoteTest, TheSymbolListFollowsTheWatchList) {
    logic.LoadSymbolList();
    EXPECT_EQ(display.symbols, QStringList{"ACME"});
    ASSERT_TRUE(store->DeleteStock("ACME").ok());
    ASSERT_TRUE(store->ReplaceStock("BETA", "Beta Inc", "NYSE").ok());
    logic.LoadSymbolList();
    EXPECT_EQ(display.symbols, QStringList{"BETA"});
    const int clears = display.clears;
    logic.LoadSymbolList(); // unchanged: the list and its selection stay
    EXPECT_EQ(display.clears, clears);
}

TEST_F(RefreshQuoteTest, RefusedStatementsCountAsNoRowAndTheBannerGoesOn) {
    portal.page("ACME", QuotePage("23.50", "22.00"));
    logic.LoadSymbolList();
    logic.RefreshQuote("ACME");
    const auto before = display.captions;
    {
        QString error;
        auto raw = SqliteDatabase::Open(db.path, error);
        ASSERT_TRUE(raw) << error.toStdString();
        ASSERT_EQ(raw->Execute("DROP TABLE tblStockData"), "");
    }
    logic.LoadSymbolList();
    EXPECT_EQ(display.symbols, QStringList{"ACME"});
    logic.RefreshQuote("ACME");
    EXPECT_EQ(display.captions, before);
    EXPECT_EQ(tray.states.back(), true);
}

// The reachability test, the quote and the advert of a refresh go out as
// one request on the worker; nothing shows until its answers have arrived,
// then all of it at once.
TEST_F(RefreshQuoteTest, ARefreshAsksForEverythingInOneRequestAndShowsItOnArrival) {
    portal.page("ACME", QuotePage("23.50", "22.00"));
    {
        std::lock_guard lock(portal.mutex);
        portal.advertStatus = 200;
        portal.advert = "GIF89a advert";
    }
    web.hold = true;
    logic.RefreshQuoteAndAdvert("ACME");
    EXPECT_EQ(display.busy, std::vector<bool>{true});
    EXPECT_TRUE(display.captions.empty());
    EXPECT_TRUE(display.movies.isEmpty());
    EXPECT_TRUE(logic.WebBusy());
    EXPECT_EQ(web.waiting(), 1u);

    ASSERT_TRUE(web.release());
    EXPECT_FALSE(web.release()); // nothing more was asked for
    EXPECT_EQ(display.caption(Field::highIndicator), "25.5");
    EXPECT_EQ(display.caption(Field::lastTrade), "23.50");
    EXPECT_EQ(display.arrow, Arrow::Up);
    EXPECT_EQ(display.movies, (QStringList{"aa", logic.AdvertPath()}));
    EXPECT_EQ(tray.states, std::vector<bool>{true});
    EXPECT_EQ(display.busy, (std::vector<bool>{true, false}));
    EXPECT_FALSE(logic.WebBusy());
    // The request's time-out is shorter than the refresh period.
    ASSERT_EQ(web.timeouts.size(), 1u);
    EXPECT_LE(web.timeouts[0], BannerLogic::kRefreshTimeout);
}

TEST_F(RefreshQuoteTest, OneRefreshAtATimeTheLatestSymbolWaitsAndTheAdvertFollows) {
    ASSERT_TRUE(store->ReplaceStock("BETA", "Beta Inc", "NYSE").ok());
    ASSERT_TRUE(store->ReplaceStock("GAMMA", "Gamma Inc", "NYSE").ok());
    portal.page("ACME", QuotePage("23.50", "22.00"));
    portal.page("GAMMA", QuotePage("5.00", "6.00"));
    web.hold = true;
    logic.RefreshQuote("ACME");
    logic.ReloadAdvert();
    logic.RefreshQuote("BETA");
    logic.RefreshQuote("GAMMA"); // replaces BETA, which never ran
    EXPECT_EQ(web.pending(), 1u);

    while (web.release()) {
        EXPECT_LE(web.pending(), 1u);
    }
    EXPECT_EQ(portal.requested, (std::vector<std::string>{"ACME", "GAMMA"}));
    EXPECT_EQ(display.caption(Field::lastTrade), "5.00");
    // The advert asked for between the two ran between them.
    EXPECT_EQ(display.movies, (QStringList{"aa", logic.AdvertPath()}));
    EXPECT_EQ(display.busy, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(logic.WebBusy());
}

TEST_F(RefreshQuoteTest, TheAdvertIsShownAgainOnlyWhenItsBytesChanged) {
    const auto setAdvert = [this](const std::string& bytes) {
        std::lock_guard lock(portal.mutex);
        portal.advertStatus = 200;
        portal.advert = bytes;
    };
    const QStringList once{"aa", logic.AdvertPath()};
    setAdvert("GIF89a first");
    logic.ReloadAdvert();
    EXPECT_EQ(display.movies, once);
    logic.ReloadAdvert(); // the same bytes: the advert on show plays on
    EXPECT_EQ(display.movies, once);
    setAdvert("GIF89a second");
    logic.ReloadAdvert();
    EXPECT_EQ(display.movies, once + once);
    logic.ClearQuoteDisplay(); // the window starts afresh: shown again
    logic.ReloadAdvert();
    EXPECT_EQ(display.movies, once + once + once);

    // The server says its copy is unchanged: the copy on show is not even
    // read again (a change made to it behind the program's back goes unseen).
    {
        std::lock_guard lock(portal.mutex);
        portal.advertStatus = 304;
    }
    QFile copy(logic.AdvertPath());
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write("GIF89a third");
    copy.close();
    logic.ReloadAdvert();
    EXPECT_EQ(display.movies, once + once + once);
    logic.ClearQuoteDisplay(); // nothing on show: the copy is read
    logic.ReloadAdvert();
    EXPECT_EQ(display.movies, once + once + once + once);
}

TEST_F(RefreshQuoteTest, AbandonedRefreshShowsNothingMore) {
    portal.page("ACME", QuotePage("23.50", "22.00"));
    web.hold = true;
    logic.RefreshQuote("ACME");
    logic.AbandonWebWork();
    EXPECT_EQ(display.busy, (std::vector<bool>{true, false}));
    EXPECT_FALSE(logic.WebBusy());
    EXPECT_TRUE(web.release());
    EXPECT_TRUE(display.captions.empty());
    EXPECT_TRUE(tray.states.empty());
}

TEST_F(RefreshQuoteTest, AValueIsCutToACaptionsLengthBeforeItReachesItsLabel) {
    const std::string huge(3 * 1024 * 1024, '7');
    portal.page("ACME", QuotePage(huge, "22.00", "1" + std::string(300, '0')));
    logic.RefreshQuote("ACME");
    EXPECT_EQ(display.caption(Field::lastTrade), QString(256, '7'));
    EXPECT_EQ(display.caption(Field::volume).size(), 256);
    EXPECT_EQ(display.arrow, Arrow::Up);
}

struct ArrowCase {
    const char* last;
    const char* prev;
    Arrow before;
    Arrow after;
};

class ArrowTest : public RefreshQuoteTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowTest, ArrowFollowsPreviousCloseAgainstLastTrade) {
    const ArrowCase& c = GetParam();
    display.arrow = c.before;
    portal.page("ACME", QuotePage(c.last, c.prev));
    logic.RefreshQuote("ACME");
    EXPECT_EQ(display.arrow, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowTest,
    ::testing::Values(ArrowCase{"23.50", "22.00", Arrow::None, Arrow::Up},
                      ArrowCase{"21.50", "22.00", Arrow::Up, Arrow::Down},
                      ArrowCase{"22.00", "22.00", Arrow::Up, Arrow::Up},    // equal: kept
                      ArrowCase{"22.00", "22.0", Arrow::Down, Arrow::Down}, // equal as numbers
                      ArrowCase{"N/A", "22.00", Arrow::Up, Arrow::None},    // not numeric
                      ArrowCase{"23.50", "n/a", Arrow::Down, Arrow::None},
                      ArrowCase{"-1.5", "-2", Arrow::None, Arrow::Up})); // signs

// Symbols with characters that mean something in an address: the portal is
// asked for exactly the stored symbol and its page is what the banner shows.
TEST_F(RefreshQuoteTest, AwkwardSymbolsReachThePortalExactlyAsStored) {
    const std::vector<std::string> symbols = {"AT&T",  "A#B", "BRK+B",          "A B.L",   "100%",
                                              "X?Y=1", "A/B", "NESTE.HE\u00c4", "\u682a.T"};
    int price = 10;
    for (const std::string& symbol : symbols) {
        const QString stored = QString::fromStdString(symbol);
        ASSERT_TRUE(store->ReplaceStock(stored, "Name", "Market").ok());
        const std::string last = std::to_string(++price) + ".00";
        portal.page(symbol, QuotePage(last, "1.00"));
        // What a pasted symbol would ask for: a page that must not be shown.
        if (const size_t cut = symbol.find_first_of("&#+ %?/"); cut != std::string::npos)
            portal.page(symbol.substr(0, cut), QuotePage("99.99", "1.00"));

        logic.RefreshQuote(stored);
        ASSERT_FALSE(portal.requested.empty());
        EXPECT_EQ(portal.requested.back(), symbol);
        EXPECT_EQ(display.caption(Field::lastTrade), QString::fromStdString(last)) << symbol;
    }
}

// A row stored with blanks around its symbol (by an older version) is shown;
// the portal is asked for the symbol without them.
TEST_F(RefreshQuoteTest, RowWithBlanksAroundTheSymbolIsShown) {
    ASSERT_TRUE(store->ReplaceStock(" XYZ.NZ ", "Xyz Ltd", "NZX").ok());
    portal.page("XYZ.NZ", QuotePage("3.25", "3.00"));
    logic.RefreshQuote(" XYZ.NZ ");
    EXPECT_EQ(display.caption(Field::messageLine), " Stock Name :  Xyz Ltd    Stock Market:  NZX");
    EXPECT_EQ(display.caption(Field::lastTrade), "3.25");
    EXPECT_EQ(portal.requested.back(), "XYZ.NZ");
}

// The desktop's locale never decides how the page's numbers read; the
// configuration's NumberFormat does.
struct LocaleCase {
    const char* name;
    QLocale::Language desktop;
    QLocale::Territory territory;
    const char* format;
    const char* last;
    const char* prev;
    Arrow arrow;
};

class LocaleTable : public RefreshQuoteTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(LocaleTable, ArrowFromThePagesNumbers) {
    const LocaleCase& c = GetParam();
    QLocale::setDefault(QLocale(c.desktop, c.territory));
    state.siteConfig.NumberFormat = c.format;
    display.arrow = Arrow::None;
    portal.page("ACME", QuotePage(c.last, c.prev));
    logic.RefreshQuote("ACME");
    EXPECT_EQ(display.arrow, c.arrow);
    // The stored thresholds are shown in plain decimal form in every locale.
    EXPECT_EQ(display.caption(Field::highIndicator), "25.5");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleTable,
    ::testing::Values(
        LocaleCase{"en", QLocale::English, QLocale::UnitedStates, "", "41.25", "41.20", Arrow::Up},
        LocaleCase{"de", QLocale::German, QLocale::Germany, "", "41.25", "41.20", Arrow::Up},
        LocaleCase{"fr", QLocale::French, QLocale::France, "", "41.25", "41.30", Arrow::Down},
        LocaleCase{"it", QLocale::Italian, QLocale::Italy, "", "1,234.50", "1.50", Arrow::Up},
        // "1.234" is one and a bit on a portal that writes "." decimals.
        LocaleCase{"de_grouplike", QLocale::German, QLocale::Germany, "", "1.234", "2",
                   Arrow::Down},
        LocaleCase{"de_portal", QLocale::English, QLocale::UnitedStates, "de_DE", "1.234,50", "2,5",
                   Arrow::Up},
        LocaleCase{"de_portal_de", QLocale::German, QLocale::Germany, "de_DE", "41,25", "41,30",
                   Arrow::Down}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace brivana
