// The control panel's behaviour through a plain view: a real database file
// and a quote portal on loopback.
#include "control_panel/control_panel.h"
#include "panel_fixture.h"

#include <gtest/gtest.h>

using namespace brivana;
using namespace brivana::test;

namespace {

// The controls as plain values.
struct FakeView : ControlPanelView {
    explicit FakeView(LocalPortal& portal) : portal(portal) {}
    LocalPortal& portal;

    QStringList sources, countries, exchanges;
    int source = -1, country = -1, exchange = -1;
    QString note;
    QString typed, name, market;
    std::vector<WatchEntry> list;
    int selected = -1;
    WatchEntry details{"", "", "", "00000", "00000"};
    QStringList sounds;
    bool on = false;
    int sound = -1;
    int busyCalls = 0;
    QLocale locale{QLocale::English, QLocale::UnitedStates};

    void addCountries(const QStringList& c) override { countries += c; }
    int countryCount() const override { return int(countries.size()); }
    void selectCountry(int i) override { country = i; }
    QString countryText() const override { return countries.value(country); }
    void setExchanges(const QStringList& e) override {
        exchanges = e;
        exchange = e.isEmpty() ? -1 : 0;
    }
    QString exchangeText() const override { return exchanges.value(exchange); }
    QString typedSymbol() const override { return typed; }
    void setTypedSymbol(const QString& s) override { typed = s; }
    void setLookedUpMarket(const QString& m) override { market = m; }
    void setLookedUpName(const QString& n) override { name = n; }
    QString lookedUpName() const override { return name; }
    QString lookedUpMarket() const override { return market; }
    void setBusy(bool busy) override {
        ++busyCalls;
        portal.busy = busy;
    }
    void setSourceChoices(const QStringList& s) override {
        sources = s;
        source = -1;
    }
    void selectSource(int i) override { source = i; }
    void setSourceNote(const QString& n) override { note = n; }
    void setWatchList(const std::vector<WatchEntry>& e, int s) override {
        list = e;
        selected = s;
    }
    std::optional<QString> selectedEntry() const override {
        if (selected < 0)
            return std::nullopt;
        return list[size_t(selected)].symbol;
    }
    void showDetails(const WatchEntry& d) override { details = d; }
    QString shownSymbol() const override { return details.symbol; }
    QString bottomText() const override { return details.bottom; }
    QString topText() const override { return details.top; }
    QLocale numberLocale() const override { return locale; }
    void setSoundChoices(const QStringList& s) override {
        sounds = s;
        sound = -1;
    }
    void setSoundOn(bool o) override { on = o; }
    bool soundOn() const override { return on; }
    void selectSound(int i) override { sound = i; }
    QString soundText() const override { return sounds.value(sound); }

    void chooseExchange(const QString& text) {
        exchanges = {text};
        exchange = 0;
    }
    QStringList listSymbols() const {
        QStringList out;
        for (const auto& e : list)
            out << e.symbol;
        return out;
    }
    // A click on the entry of `symbol`, as the window forwards it.
    void click(ControlPanel& panel, const QString& symbol) {
        selected = int(listSymbols().indexOf(symbol));
        ASSERT_GE(selected, 0) << symbol.toStdString();
        panel.ShowSymbolDetails(symbol);
    }
    QString selectedSymbol() const { return selectedEntry().value_or("(none)"); }
};

// A look-up to its end (the worker answers at once): whether it found the symbol.
bool LookUp(ControlPanel& panel) {
    bool found = false, ended = false;
    panel.LookUpSymbol([&](bool f) {
        found = f;
        ended = true;
    });
    EXPECT_TRUE(ended);
    return found;
}

class ControlPanelTest : public ::testing::Test {
  protected:
    PanelWorld world;
    FakeView view{world.portal};
    ControlPanel panel{world.state, world.web, world.messages, view};
};

// ---- Opening -------------------------------------------------------------

TEST_F(ControlPanelTest, OpeningFillsListsWatchListDetailsAndSound) {
    world.AddRow("ZED", "1", "2", "Zed Corp", "NYSE");
    world.AddRow("ACW", "12.5", "99", "Acme Widgets Inc", "NYSE");
    panel.Open();

    EXPECT_EQ(view.countries.value(0), "United States");
    EXPECT_EQ(view.countries.count("Germany"), 1);
    EXPECT_EQ(view.country, 0);
    EXPECT_EQ(view.exchanges,
              QStringList({"NYSE", "NASDAQ", "American Stock Exchange", "OTC Bulletin Board"}));
    EXPECT_EQ(view.exchangeText(), "NYSE");

    ASSERT_EQ(view.list.size(), 2u);
    EXPECT_EQ(view.list[0], (WatchEntry{"ACW", "Acme Widgets Inc", "NYSE", "12.5", "99"}));
    EXPECT_EQ(view.selected, 0);
    EXPECT_EQ(view.details, (WatchEntry{"ACW", "Acme Widgets Inc", "NYSE", "12.5", "99"}));

    EXPECT_EQ(view.sounds, SoundChoices());
    EXPECT_TRUE(view.on);
    EXPECT_EQ(view.soundText(), "1.WAV");
    EXPECT_TRUE(world.messages.shown.isEmpty());
}

TEST_F(ControlPanelTest, EmptyMarketTableGivesEmptyListsAndTypedSymbol) {
    world.Sql("DELETE FROM tblStockMarket");
    panel.Open();
    EXPECT_TRUE(view.countries.isEmpty());
    EXPECT_TRUE(view.exchanges.isEmpty());
    EXPECT_EQ(view.exchangeText(), "");
    EXPECT_TRUE(view.list.empty());
    EXPECT_EQ(view.details.bottom, "00000"); // nothing shown yet

    view.typed = "acw";
    world.portal.SetPage(kAcmePage);
    EXPECT_TRUE(LookUp(panel));
    EXPECT_EQ(world.portal.Requests(), QStringList({"q:acw", "lookup:acw"}));
}

TEST_F(ControlPanelTest, RefusedQueryAtOpeningIsReportedOnce) {
    world.Sql("DROP TABLE tblStockData");
    panel.Open();
    ASSERT_EQ(world.messages.shown.size(), 1);
    EXPECT_TRUE(world.messages.shown[0].contains("tblStockData"));
    EXPECT_EQ(view.countries.value(0), "United States"); // the rest still loaded
    EXPECT_EQ(view.sounds.size(), 6);
}

TEST_F(ControlPanelTest, RefusedReadKeepsTheListAsItWasAndSaysWhyOnce) {
    world.AddRow("AAA");
    world.AddRow("BBB");
    panel.Open();
    ASSERT_EQ(view.listSymbols(), QStringList({"AAA", "BBB"}));
    // The rows stay, but the engine refuses every read of them from now on.
    world.Sql("ALTER TABLE tblStockData RENAME TO tblStockRows");
    world.Sql("CREATE VIEW tblStockData AS SELECT * FROM tblStockRows "
              "WHERE abs(-9223372036854775807 - 1) > 0");
    panel.Save(); // thresholds (refused too: a view), sound setting, then the list
    EXPECT_EQ(view.listSymbols(), QStringList({"AAA", "BBB"}));
    ASSERT_EQ(world.messages.shown.size(), 1);
    EXPECT_EQ(world.messages.shown[0], "cannot modify tblStockData because it is a view");
    panel.FillWatchList();
    EXPECT_EQ(view.listSymbols(), QStringList({"AAA", "BBB"}));
    EXPECT_EQ(world.messages.shown.last(), "integer overflow");

    world.messages.shown.clear();
    panel.DeleteSymbol(); // the delete is refused too: one message, the list as it was
    EXPECT_EQ(view.listSymbols(), QStringList({"AAA", "BBB"}));
    EXPECT_EQ(world.messages.shown.size(), 1);
}

// A row stored with blanks around its symbol (by an older version) is shown
// and can be deleted.
TEST_F(ControlPanelTest, RowHoldingBlanksIsShownAndDeleted) {
    world.AddRow(" XYZ .NZ");
    world.AddRow("AAA");
    panel.Open();
    ASSERT_EQ(view.listSymbols(), QStringList({" XYZ .NZ", "AAA"}));
    EXPECT_EQ(view.details.symbol, " XYZ .NZ");
    panel.DeleteSymbol();
    EXPECT_EQ(world.Rows(), QStringList({"AAA|Name|NYSE|0|0"}));
    EXPECT_EQ(view.listSymbols(), QStringList({"AAA"}));
}

// ---- Look-up -------------------------------------------------------------

struct LookupCase {
    const char* label;
    QString exchange; // chosen exchange
    QString typed;
    QString page; // look-up page for any symbol
    QString requested;
    QString market, name;
};

class LookupTest : public ControlPanelTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupTest, ComposesFetchesAndReads) {
    const LookupCase& c = GetParam();
    world.Sql("INSERT INTO tblStockMarket VALUES (99, 'Testland', 'Null Board', NULL)");
    view.chooseExchange(c.exchange);
    view.typed = c.typed;
    world.portal.SetPage(c.page);

    EXPECT_TRUE(LookUp(panel));
    EXPECT_EQ(world.portal.Requests(), QStringList({"q:" + c.requested, "lookup:" + c.requested}));
    EXPECT_EQ(view.market, c.market);
    EXPECT_EQ(view.name, c.name);
    EXPECT_FALSE(world.portal.busy); // the pointer is back
    EXPECT_TRUE(world.messages.shown.isEmpty());
}

const QString kVdyn = "<b>Veridian Dynamics plc</b><small><b> (LSE:VDYN.L)</b></small>";

INSTANTIATE_TEST_SUITE_P(
    Cases, LookupTest,
    ::testing::Values(
        LookupCase{"AcmeOnNyse", "NYSE", "ACW", kAcmePage, "ACW", "NYSE", "Acme Widgets Inc"},
        LookupCase{"DotUsedAsTyped", "Toronto Stock Exchange", "vdyn.l", kVdyn, "vdyn.l", "LSE",
                   "Veridian Dynamics plc"},
        LookupCase{"SuffixAppended", "Toronto Stock Exchange", "cybd", kAcmePage, "cybd.TO", "NYSE",
                   "Acme Widgets Inc"},
        LookupCase{"EmptySuffix", "NASDAQ", "glob", kAcmePage, "glob", "NYSE", "Acme Widgets Inc"},
        LookupCase{"NullSuffix", "Null Board", "glob", kAcmePage, "glob", "NYSE",
                   "Acme Widgets Inc"},
        LookupCase{"UnknownExchange", "", "glob", kAcmePage, "glob", "NYSE", "Acme Widgets Inc"},
        // Blanks typed around the symbol are dropped before the suffix is added.
        LookupCase{"BlanksAround", "Toronto Stock Exchange", "  abc ", kAcmePage, "abc.TO", "NYSE",
                   "Acme Widgets Inc"},
        LookupCase{"MarketWithDigitSkipped", "NYSE", "ACW",
                   "<b>Acme</b><small><b> (N1:ACW) (NYSE:ACW)</b></small>", "ACW", "NYSE", "Acme"},
        LookupCase{"MarketWithStopSkipped", "NYSE", "ACW",
                   "<b>Acme</b><small><b>(x (N.Y:ACW) (NYSE:ACW)</b>", "ACW", "NYSE", "Acme"},
        // The name is searched before the last "(NYSE:".
        LookupCase{"NameBeforeLastOccurrence", "NYSE", "ACW",
                   "<i>First</i><small><b> (NYSE:ACW)</b></small><i>Second</i><b> (NYSE:ACW)</b>",
                   "ACW", "NYSE", "Second"},
        // Name and market in one piece: the name comes from before that piece.
        LookupCase{"NameAndMarketInOnePiece", "NYSE", "ACW",
                   "<h1>Quotes</h1><small><b>Acme Widgets Inc (NYSE:ACW)</b></small>", "ACW",
                   "NYSE", "Quotes"},
        LookupCase{"NoSmallBold", "NYSE", "ACW", "<i>Acme</i> (:x) <b>Acme (x</b>", "ACW", "",
                   "Acme"},
        LookupCase{"EmptyPage", "NYSE", "ACW", "", "ACW", "", ""},
        LookupCase{"Apostrophe", "NYSE", "ORLY",
                   "<b> O'Reilly Media </b><small><b> (NASDAQ:ORLY)</b></small>", "ORLY", "NASDAQ",
                   "O'Reilly Media"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ControlPanelTest, NotFoundKeepsPreviousNameAndMarket) {
    view.chooseExchange("NYSE");
    view.typed = "ACW";
    world.portal.SetPage(kAcmePage);
    ASSERT_TRUE(LookUp(panel));
    world.portal.ClearRequests();

    world.portal.SetUnknown("NOPE");
    view.typed = " NOPE ";
    EXPECT_FALSE(LookUp(panel));
    EXPECT_EQ(world.messages.shown, QStringList({"Stock Symbol Not Found. "}));
    EXPECT_EQ(world.portal.Requests(), QStringList({"q:NOPE"})); // no look-up page
    EXPECT_EQ(view.name, "Acme Widgets Inc");
    EXPECT_EQ(view.market, "NYSE");
    EXPECT_FALSE(world.portal.busy);
}

// A source that answers in data says whether it knows the symbol with its
// quote's answer; there is no look-up page to read a name from.
TEST_F(ControlPanelTest, DataSourceTellsWhetherItKnowsTheSymbol) {
    world.portal.ConfigureJson(world.state.siteConfig);
    view.chooseExchange("NYSE");
    world.portal.SetUnknown("NOPE");
    view.typed = "NOPE";
    EXPECT_FALSE(LookUp(panel));
    EXPECT_EQ(world.messages.shown, QStringList({"Stock Symbol Not Found. "}));
    view.typed = "ACW";
    EXPECT_TRUE(LookUp(panel));
    EXPECT_EQ(world.portal.Requests(), QStringList({"json:NOPE", "json:ACW"}));
    EXPECT_FALSE(world.portal.busy);
}

TEST_F(ControlPanelTest, BlankSymbolFetchesNothing) {
    view.chooseExchange("Toronto Stock Exchange");
    for (const QString typed : {"", "   "}) {
        view.typed = typed;
        EXPECT_FALSE(LookUp(panel));
    }
    EXPECT_TRUE(world.portal.Requests().isEmpty());
    EXPECT_TRUE(world.messages.shown.isEmpty());
    EXPECT_EQ(view.busyCalls % 2, 0); // every busy pointer was taken back
}

TEST_F(ControlPanelTest, PendingLookUpStartsNothingNewAndEndsWithThePanel) {
    panel.Open();
    view.chooseExchange("NYSE");
    view.typed = "ACW";
    world.portal.SetPage(kAcmePage);
    world.web.hold = true;
    std::vector<bool> results;
    panel.LookUpSymbol([&](bool found) { results.push_back(found); });
    EXPECT_TRUE(panel.LookUpPending());
    EXPECT_TRUE(world.portal.busy);
    // A second "Look up Symbol" and an "Add Stock" meanwhile start nothing.
    panel.LookUpSymbol([&](bool found) { results.push_back(found); });
    panel.AddStock();
    EXPECT_EQ(world.web.pending(), 1u);

    while (world.web.release()) {
    }
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(world.portal.Requests(), QStringList({"q:ACW", "lookup:ACW"}));
    EXPECT_EQ(view.name, "Acme Widgets Inc");
    EXPECT_FALSE(world.portal.busy);
    EXPECT_TRUE(view.list.empty()); // the add pressed meanwhile did nothing

    // A panel closed during a look-up: nothing more happens, the pointer is back.
    {
        ControlPanel closing{world.state, world.web, world.messages, view};
        view.typed = "GLOBX";
        closing.LookUpSymbol([&](bool found) { results.push_back(found); });
        EXPECT_TRUE(world.portal.busy);
    }
    EXPECT_FALSE(world.portal.busy);
    EXPECT_TRUE(world.web.release());
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(view.name, "Acme Widgets Inc");
}

TEST_F(ControlPanelTest, LookedUpNameAndMarketAreCutToACaptionsLength) {
    view.chooseExchange("NYSE");
    view.typed = "ACW";
    const QString longName(100000, 'N');
    world.portal.SetPage("<b>" + longName + "</b><small><b> (NYSE:ACW)</b></small>");
    ASSERT_TRUE(LookUp(panel));
    EXPECT_EQ(view.name, QString(256, 'N'));
    EXPECT_EQ(view.market, "NYSE");
}

// A source file may name its own suffix for an exchange; it wins over the
// market table's.
TEST_F(ControlPanelTest, SourcesOwnSuffixComesBeforeTheMarketTables) {
    world.portal.ConfigureJson(world.state.siteConfig);
    world.state.siteConfig.Suffixes = "Toronto Stock Exchange=.TRT; nyse = .N";
    struct Case {
        QString exchange, typed, requested;
    };
    const Case cases[] = {
        {"Toronto Stock Exchange", "cybd", "cybd.TRT"}, // the table says .TO
        {"NYSE", " acw ", "acw.N"},                     // the table says nothing
        {"London Stock Exchange", "vdyn", "vdyn.L"},    // not named: the table's
        {"NASDAQ", "glob", "glob"},
        {"Toronto Stock Exchange", "x.to", "x.to"}, // a typed dot: as typed
    };
    QStringList expected;
    for (const Case& c : cases) {
        view.chooseExchange(c.exchange);
        view.typed = c.typed;
        EXPECT_TRUE(LookUp(panel)) << c.typed.toStdString();
        expected << "json:" + c.requested;
    }
    EXPECT_EQ(world.portal.Requests(), expected);

    view.chooseExchange("Toronto Stock Exchange");
    view.typed = "cybd";
    panel.AddStock();
    EXPECT_EQ(view.listSymbols(), QStringList({"CYBD.TRT"}));
}

// The example sources, answered by the demo portal.
class DemoSourceTest : public ControlPanelTest {
  protected:
    static void SetUpTestSuite() { demo = new DemoPortal; }
    static void TearDownTestSuite() {
        delete demo;
        demo = nullptr;
    }
    void Use(const char* example) {
        world.state.siteConfig = Example(example, *demo);
        world.state.sourceKey = "demo-key";
    }
    static inline DemoPortal* demo = nullptr;
};

struct SourceLookupCase {
    const char* label;
    const char* example;
    QString exchange, typed;
    QString shown;  // where the user typed, afterwards
    QString stored; // by "Add Stock" for the same typed text
    QString name, market;
};

class SourceLookupTest : public DemoSourceTest,
                         public ::testing::WithParamInterface<SourceLookupCase> {};

TEST_P(SourceLookupTest, ReadsNameAndMarketOfTheSymbolOrFindsItByName) {
    const SourceLookupCase& c = GetParam();
    Use(c.example);
    view.chooseExchange(c.exchange);
    view.typed = c.typed;
    EXPECT_TRUE(LookUp(panel));
    EXPECT_EQ(view.typed, c.shown);
    EXPECT_EQ(view.name, c.name);
    EXPECT_EQ(view.market, c.market);
    EXPECT_FALSE(world.portal.busy);

    // Adding stores the symbol the look-up settled on.
    view.typed = c.typed;
    panel.AddStock();
    EXPECT_EQ(world.Rows(), QStringList({c.stored + "|" + c.name + "|" + c.market + "||"}));
    EXPECT_TRUE(world.messages.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceLookupTest,
    ::testing::Values(
        // The chart service's search gives name and market.
        SourceLookupCase{"ChartSymbol", "chart-json.xml", "NYSE", "acw", "acw", "ACW",
                         "Acme Widgets Inc", "NYSE"},
        SourceLookupCase{"ChartSymbolWithSuffix", "chart-json.xml", "Toronto Stock Exchange",
                         "cybd", "cybd", "CYBD.TO", "Cyberdyne Systems Ltd", "Toronto"},
        // A name is searched as typed, without the exchange's suffix.
        SourceLookupCase{"ChartName", "chart-json.xml", "Toronto Stock Exchange", "  globex ",
                         "GLOBX", "GLOBX", "Globex Corporation", "NASDAQ"},
        // Initech Systems and Cyberdyne Systems Ltd: the first result.
        SourceLookupCase{"ChartNameFirstOfSeveral", "chart-json.xml", "NYSE", "systems", "INITECH",
                         "INITECH", "Initech Systems", "NASDAQ"},
        // The keyed service's search names no market: its profile does.
        SourceLookupCase{"KeyedSymbol", "keyed-json.xml", "NYSE", "vdyn.l", "vdyn.l", "VDYN.L",
                         "Veridian Dynamics plc", "LONDON STOCK EXCHANGE"},
        SourceLookupCase{"KeyedName", "keyed-json.xml", "NYSE", "umbrella", "UMBRL", "UMBRL",
                         "Umbrella Pharma Corp", "NEW YORK STOCK EXCHANGE, INC."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DemoSourceTest, NeitherSymbolNorNameOfTheSourceIsNotFound) {
    for (const char* example : {"chart-json.xml", "keyed-json.xml"}) {
        SCOPED_TRACE(example);
        Use(example);
        world.messages.shown.clear();
        view.chooseExchange("NYSE");
        view.name = "Earlier Name";
        view.market = "EARLIER";
        view.typed = "zzqx";
        EXPECT_FALSE(LookUp(panel));
        EXPECT_EQ(world.messages.shown, QStringList({"Stock Symbol Not Found. "}));
        EXPECT_EQ(view.typed, "zzqx");
        EXPECT_EQ(view.name, "Earlier Name");
        EXPECT_EQ(view.market, "EARLIER");
        panel.AddStock();
        EXPECT_TRUE(world.Rows().isEmpty());
    }
}

TEST(LookupPage, ATypicalPageAndItsEdges) {
    EXPECT_EQ(ReadLookupPage(kAcmePage).market, "NYSE");
    EXPECT_EQ(ReadLookupPage(kAcmePage).name, "Acme Widgets Inc");
    // Without any "(:" the name is empty.
    EXPECT_EQ(ReadLookupPage("<b>Acme</b>").name, "");
    EXPECT_EQ(ReadLookupPage("").market, "");
}

// ---- Add -----------------------------------------------------------------

struct AddCase {
    const char* label;
    QString exchange, typed, requested, stored;
};

class AddTest : public ControlPanelTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddTest, StoresComposedSymbolInUpperCase) {
    const AddCase& c = GetParam();
    view.chooseExchange(c.exchange);
    view.typed = c.typed;
    world.portal.SetPage(kAcmePage);
    panel.AddStock();
    EXPECT_EQ(world.portal.Requests(), QStringList({"q:" + c.requested, "lookup:" + c.requested}));
    EXPECT_EQ(world.Rows(), QStringList({c.stored + "|Acme Widgets Inc|NYSE||"}));
    EXPECT_EQ(view.listSymbols(), QStringList({c.stored}));
    EXPECT_TRUE(world.messages.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddTest,
    ::testing::Values(
        AddCase{"SuffixAppended", "Toronto Stock Exchange", "abc", "abc.TO", "ABC.TO"},
        AddCase{"DotKeptAsTyped", "Toronto Stock Exchange", "vdyn.l", "vdyn.l", "VDYN.L"},
        AddCase{"BlanksTrimmed", "Toronto Stock Exchange", " abc ", "abc.TO", "ABC.TO"},
        AddCase{"BlanksTrimmedWithDot", "NYSE", "  xyz.nz ", "xyz.nz", "XYZ.NZ"},
        AddCase{"Apostrophe", "NYSE", "o'k", "o'k", "O'K"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ControlPanelTest, AddingListedSymbolReplacesRowWithoutThresholds) {
    world.AddRow("ACW", "5", "10", "Old Name", "OLD");
    world.AddRow("ZED", "1", "2");
    panel.FillWatchList();
    panel.ShowSymbolDetails("ZED");

    view.chooseExchange("NYSE");
    view.typed = "acw";
    world.portal.SetPage(kAcmePage);
    panel.AddStock();

    EXPECT_EQ(world.Rows(), QStringList({"ACW|Acme Widgets Inc|NYSE||", "ZED|Name|NYSE|1|2"}));
    EXPECT_EQ(view.list[0], (WatchEntry{"ACW", "Acme Widgets Inc", "NYSE", "", ""}));
    EXPECT_EQ(view.selected, 0);
    EXPECT_EQ(view.details, view.list[0]); // the added symbol is the one shown
}

// The fault users met: after an add the list selected its first entry while
// the details still showed another symbol, whose thresholds a Save then
// overwrote. Now the entry selected is always the symbol shown.
TEST_F(ControlPanelTest, AddAndSaveKeepTheSelectedEntryAndTheDetailsOnOneSymbol) {
    world.AddRow("ACW", "5", "10");
    world.AddRow("ZED", "1", "2");
    panel.Open();
    view.click(panel, "ZED");

    view.chooseExchange("NYSE");
    view.typed = "bbb";
    world.portal.SetPage(kAcmePage);
    panel.AddStock();
    EXPECT_EQ(view.listSymbols(), QStringList({"ACW", "BBB", "ZED"}));
    EXPECT_EQ(view.selectedSymbol(), "BBB");
    EXPECT_EQ(view.details, (WatchEntry{"BBB", "Acme Widgets Inc", "NYSE", "", ""}));

    // Saved as shown: no thresholds, and none appear.
    panel.Save();
    EXPECT_EQ(world.Rows(), QStringList({"ACW|Name|NYSE|5|10", "BBB|Acme Widgets Inc|NYSE||",
                                         "ZED|Name|NYSE|1|2"}));
    view.details.bottom = "3";
    view.details.top = "4";
    panel.Save();
    EXPECT_EQ(world.Rows(), QStringList({"ACW|Name|NYSE|5|10", "BBB|Acme Widgets Inc|NYSE|3|4",
                                         "ZED|Name|NYSE|1|2"}));
    EXPECT_EQ(view.selectedSymbol(), "BBB");
    EXPECT_EQ(view.details.symbol, "BBB");

    // A Save of an entry further down keeps it selected.
    view.click(panel, "ZED");
    view.details.top = "2.5";
    panel.Save();
    EXPECT_EQ(view.selectedSymbol(), "ZED");
    EXPECT_EQ(view.details, (WatchEntry{"ZED", "Name", "NYSE", "1", "2.5"}));
    EXPECT_EQ(world.Rows().last(), "ZED|Name|NYSE|1|2.5");
    EXPECT_TRUE(world.messages.shown.isEmpty());
}

TEST_F(ControlPanelTest, TwentyRowsRefuseEvenListedSymbol) {
    for (int i = 1; i < 20; ++i)
        world.AddRow(QString("S%1").arg(i, 2, 10, QChar('0')));
    world.AddRow("ACW", "5", "10");
    const QStringList before = world.Rows();
    ASSERT_EQ(before.size(), 20);

    view.chooseExchange("NYSE");
    view.typed = "ACW";
    world.portal.SetPage(kAcmePage);
    panel.AddStock();
    EXPECT_EQ(world.messages.shown, QStringList({"You just have 20 stock symbols access right."}));
    EXPECT_TRUE(world.portal.Requests().isEmpty());
    EXPECT_EQ(world.Rows(), before);

    // Nineteen leave room: the listed symbol is replaced.
    ASSERT_TRUE(world.store->DeleteStock("S01").ok());
    panel.AddStock();
    EXPECT_EQ(world.messages.shown.size(), 1);
    EXPECT_EQ(world.Rows().size(), 19);
    EXPECT_TRUE(world.Rows().contains("ACW|Acme Widgets Inc|NYSE||"));
}

TEST_F(ControlPanelTest, UnreadableLookupPageStoresEmptyNameAndMarket) {
    view.chooseExchange("NYSE");
    view.typed = "ACW";
    world.portal.SetPage(QString()); // 404 with no body
    panel.AddStock();
    EXPECT_EQ(world.Rows(), QStringList({"ACW||||"}));
    EXPECT_TRUE(world.messages.shown.isEmpty());
}

TEST_F(ControlPanelTest, FailedLookupAddsNothing) {
    world.portal.SetUnknown("NOPE");
    view.chooseExchange("NYSE");
    for (const QString typed : {"NOPE", "  "}) {
        view.typed = typed;
        panel.AddStock();
    }
    EXPECT_EQ(world.messages.shown, QStringList({"Stock Symbol Not Found. "}));
    EXPECT_TRUE(world.Rows().isEmpty());
}

TEST_F(ControlPanelTest, RefusedWriteIsShownAndNothingElseHappens) {
    world.AddRow("ZED");
    // From here on the engine refuses every new row.
    world.Sql("CREATE TRIGGER no_insert BEFORE INSERT ON tblStockData "
              "BEGIN SELECT RAISE(ABORT, 'watch list is read-only'); END");
    view.chooseExchange("NYSE");
    view.typed = "ACW";
    world.portal.SetPage(kAcmePage);
    EXPECT_NO_FATAL_FAILURE(panel.AddStock());
    EXPECT_EQ(world.messages.shown, QStringList({"watch list is read-only"}));
    EXPECT_EQ(world.Rows(), QStringList({"ZED|Name|NYSE|0|0"}));
}

// ---- Delete --------------------------------------------------------------

TEST_F(ControlPanelTest, DeleteRemovesSelectedEntryWithoutAsking) {
    world.AddRow("AAA");
    world.AddRow("BBB");
    panel.Open();
    ASSERT_EQ(view.details.symbol, "AAA");
    panel.DeleteSymbol();
    EXPECT_EQ(world.Rows(), QStringList({"BBB|Name|NYSE|0|0"}));
    EXPECT_EQ(view.listSymbols(), QStringList({"BBB"}));
    // The entry now selected is the one shown.
    EXPECT_EQ(view.selectedSymbol(), "BBB");
    EXPECT_EQ(view.details, view.list[0]);
    EXPECT_TRUE(world.messages.shown.isEmpty());

    panel.DeleteSymbol();
    panel.DeleteSymbol(); // empty list: nothing
    EXPECT_TRUE(world.Rows().isEmpty());
    EXPECT_TRUE(view.list.empty());
    EXPECT_EQ(view.details, WatchEntry{}); // nothing shown, nothing to save to
}

// ---- Save ----------------------------------------------------------------

TEST_F(ControlPanelTest, SaveStoresTrimmedThresholdsSoundAndRefillsList) {
    world.AddRow("ACW", "5", "10");
    panel.Open();
    view.details.bottom = " 00000 ";
    view.details.top = "12.50";
    view.on = false;
    view.sound = 3;
    panel.Save();
    EXPECT_EQ(world.Rows(), QStringList({"ACW|Name|NYSE|0|12.5"}));
    EXPECT_EQ(world.Sound(), "false|4.WAV");
    EXPECT_EQ(view.list[0].bottom, "0");
    EXPECT_EQ(view.list[0].top, "12.5");
    EXPECT_TRUE(world.messages.shown.isEmpty());
}

// Thresholds typed as the desktop writes numbers, group separators allowed,
// are stored in plain decimal form and shown again in the user's form; an
// empty box is no threshold.
TEST_F(ControlPanelTest, ThresholdsAreReadAndShownInTheUsersNumberFormat) {
    struct Case {
        QLocale locale;
        QString bottom, top; // typed
        QString stored;      // bottom|top
        QString shownBottom, shownTop;
    };
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    const Case cases[] = {
        {german, "1,5", " 1.234,50 ", "1.5|1234.5", "1,5", "1234,5"},
        {view.locale, "1.5", "1,234.5", "1.5|1234.5", "1.5", "1234.5"},
        {french, "-0,25", "1 234,5", "-0.25|1234.5", "-0,25", "1234,5"},
        {QLocale(QLocale::German, QLocale::Switzerland), "0.5", "1’000", "0.5|1000", "0.5", "1000"},
        {german, "", "   ", "|", "", ""}, // no thresholds: nulls
        {german, "0", "", "0|", "0", ""},
    };
    world.AddRow("ACW", "5", "10");
    panel.Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.bottom.toStdString() + " " +
                     c.top.toStdString());
        view.locale = c.locale;
        view.details.bottom = c.bottom;
        view.details.top = c.top;
        panel.Save();
        EXPECT_EQ(world.Rows(), QStringList({"ACW|Name|NYSE|" + c.stored}));
        EXPECT_EQ(view.details.bottom, c.shownBottom);
        EXPECT_EQ(view.details.top, c.shownTop);
        EXPECT_EQ(view.list[0].bottom, c.shownBottom);
        EXPECT_EQ(view.list[0].top, c.shownTop);
    }
    EXPECT_TRUE(world.messages.shown.isEmpty());
}

// What is no number in the user's format is refused with a message that
// names the box and what was typed, and shows a number that would do;
// nothing is stored for either box, the boxes keep what was typed, and the
// rest of Save still runs.
TEST_F(ControlPanelTest, ThresholdsThatAreNoNumbersAreRefusedAndSaid) {
    struct Case {
        QLocale locale;
        QString bad;
    };
    const QLocale german(QLocale::German, QLocale::Germany);
    const Case cases[] = {
        {german, "1.5"},          {view.locale, "1,5"},  {view.locale, "1e3x"},
        {view.locale, "12;DROP"}, {view.locale, "$5"},   {view.locale, "1 000"},
        {view.locale, "1e999"},   {view.locale, "0x10"}, {view.locale, "inf"},
        {german, "nan"},          {german, "1,5€"},
    };
    world.AddRow("ACW", "5", "10");
    panel.Open();
    for (const Case& c : cases) {
        for (const bool badIsBottom : {true, false}) {
            SCOPED_TRACE(c.bad.toStdString() + (badIsBottom ? " in Bottom" : " in Top"));
            world.messages.shown.clear();
            view.locale = c.locale;
            view.details.bottom = badIsBottom ? c.bad : "1";
            view.details.top = badIsBottom ? "2" : c.bad;
            view.on = false;
            panel.Save();
            EXPECT_EQ(world.Rows(), QStringList({"ACW|Name|NYSE|5|10"}));
            const QString box = badIsBottom ? "Bottom" : "Top";
            const QString example = c.locale == german ? "12,5" : "12.5";
            EXPECT_EQ(world.messages.shown,
                      QStringList({"The " + box + " threshold \"" + c.bad +
                                   "\" is not a number. Type a number such as " + example +
                                   ", or leave the box empty for no threshold. No threshold was "
                                   "saved for ACW."}));
            EXPECT_EQ(badIsBottom ? view.details.bottom : view.details.top, c.bad);
            EXPECT_EQ(world.Sound(), "false|1.WAV");
            ASSERT_TRUE(world.store->SaveSoundSetting("true", "1.WAV").ok());
        }
    }
    // Both boxes wrong: one message names both.
    world.messages.shown.clear();
    view.locale = german;
    view.details.bottom = "abc";
    view.details.top = std::string(100, '9').append("x").c_str();
    panel.Save();
    ASSERT_EQ(world.messages.shown.size(), 1);
    EXPECT_TRUE(world.messages.shown[0].startsWith(
        "The Bottom threshold \"abc\" is not a number. The Top threshold \"" + QString(40, '9') +
        "…\" is not a number. Type a number such as 12,5"))
        << world.messages.shown[0].toStdString();
    EXPECT_EQ(world.Rows(), QStringList({"ACW|Name|NYSE|5|10"}));
}

// Rows stored before thresholds could be empty keep their zeros; a row
// without thresholds keeps none.
TEST_F(ControlPanelTest, StoredThresholdsAreShownAndSavedAsTheyAre) {
    world.AddRow("ACW", "0", "0");
    world.Sql("INSERT INTO tblStockData VALUES ('NUL', 'Nul', 'NYSE', NULL, NULL)");
    panel.Open();
    EXPECT_EQ(view.list[0], (WatchEntry{"ACW", "Name", "NYSE", "0", "0"}));
    EXPECT_EQ(view.list[1], (WatchEntry{"NUL", "Nul", "NYSE", "", ""}));
    for (const QString symbol : {"ACW", "NUL"}) {
        view.click(panel, symbol);
        panel.Save();
    }
    EXPECT_EQ(world.Rows(), QStringList({"ACW|Name|NYSE|0|0", "NUL|Nul|NYSE||"}));
    EXPECT_TRUE(world.messages.shown.isEmpty());
}

TEST_F(ControlPanelTest, SaveAfterShownSymbolWasDeletedChangesNothing) {
    world.AddRow("ACW", "5", "10");
    world.AddRow("ZED", "1", "2");
    panel.Open();
    ASSERT_EQ(view.details.symbol, "ACW");
    // Deleted by another program while shown: its thresholds go nowhere, and
    // the first entry left is selected and shown.
    ASSERT_TRUE(world.store->DeleteStock("ACW").ok());
    view.details.bottom = "7";
    view.details.top = "8";
    panel.Save();
    EXPECT_EQ(world.Rows(), QStringList({"ZED|Name|NYSE|1|2"}));
    EXPECT_EQ(view.selectedSymbol(), "ZED");
    EXPECT_EQ(view.details, (WatchEntry{"ZED", "Name", "NYSE", "1", "2"}));
    EXPECT_TRUE(world.messages.shown.isEmpty());

    // No symbol shown at all: nothing either.
    view.details = {" ", "", "", "3", "4"};
    EXPECT_FALSE(panel.SaveThresholds());
    EXPECT_EQ(world.Rows(), QStringList({"ZED|Name|NYSE|1|2"}));
}

// What the desktop writes is read back as the same number, in every format.
TEST(ThresholdNumbers, ShownAndReadBackInEveryFormat) {
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::French, QLocale::France),
                               QLocale(QLocale::German, QLocale::Switzerland),
                               QLocale(QLocale::Arabic, QLocale::Egypt),
                               QLocale(QLocale::Hindi, QLocale::India),
                               QLocale::c()};
    for (const QLocale& locale : locales) {
        for (const double value : {0.0, 12.5, -2.5, 1234567.125, 0.00001, 0.1 + 0.2, 1e20}) {
            const QString shown = ThresholdText(DbValue{value}, locale);
            EXPECT_EQ(ReadThreshold(shown, locale), NumberText(value))
                << locale.name().toStdString() << " " << shown.toStdString();
        }
        EXPECT_EQ(ThresholdText(DbValue{}, locale), "");
        EXPECT_EQ(ReadThreshold(" ", locale), "");
    }
    EXPECT_EQ(ThresholdText(DbValue{qint64(7)}, QLocale::c()), "7");
    EXPECT_EQ(ThresholdText(DbValue{QString("2.5")}, QLocale(QLocale::German)), "2,5");
    EXPECT_EQ(ThresholdText(DbValue{QString("  ")}, QLocale::c()), "");
    // A text no number is shown as stored, so that a Save does not turn it into one.
    EXPECT_EQ(ThresholdText(DbValue{QString("n/a")}, QLocale::c()), "n/a");
}

TEST_F(ControlPanelTest, ApostrophesInNameAndMarketAreShownExactly) {
    world.AddRow("ACW", "5", "10", "O'Reilly's Media", "Ma'rket");
    panel.Open();
    EXPECT_EQ(view.list[0], (WatchEntry{"ACW", "O'Reilly's Media", "Ma'rket", "5", "10"}));
    EXPECT_EQ(view.details, view.list[0]);
}

// ---- Quote source --------------------------------------------------------

TEST_F(ControlPanelTest, OffersTheOwnFileThenEachSourceByNameAndShowsTheStoredChoice) {
    panel.Open();
    EXPECT_EQ(view.sources, QStringList({"Own source (KeyData.xml)", "Brivana service – account",
                                         "Chart service – no account", "Finnhub – free key"}));
    EXPECT_EQ(view.source, 0);

    struct Case {
        QString stored;
        int shown;
        QString note;
    };
    const Case cases[] = {
        {"finnhub", 3,
         "A free key for personal use under the service's terms; no volume, bid or ask · 60 "
         "requests a minute on a free key"},
        {"service", 1,
         "Needs a Brivana account; shows the service's advertisement · A quote every 10 seconds"},
        {"", 0, ""},     // the user's own file (none here)
        {"gone", 0, ""}, // a file no longer there: the own file, as at start-up
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(world.store->SaveQuoteSourceChoice(c.stored).ok());
        panel.LoadSourceChoices();
        EXPECT_EQ(view.source, c.shown) << c.stored.toStdString();
        EXPECT_EQ(view.note, c.note) << c.stored.toStdString();
    }
    EXPECT_TRUE(world.messages.shown.isEmpty());
}

// The example sources to choose from, the CSV example the user's own file,
// and a watch list of two symbols the portal lists and one it does not.
class SourceChoiceTest : public DemoSourceTest {
  protected:
    SourceChoiceTest() {
        world.state.paths = files.paths;
        world.state.siteConfig = LoadChosenSource(files.paths, QString());
        world.state.sourceKey = "key of the own source";
        world.state.sourceChanged = [this] {
            told << world.state.siteConfig.SourceName + "|" + world.state.sourceKey;
            world.state.sourceKey = keyGiven; // as a keyring that answers at once
        };
        world.AddRow("ACW", "5", "10", "Old Name", "OLD");
        world.AddRow("NOPE", "1", "2", "Nope Corp", "NYSE");
        world.AddRow("VDYN.L", "0", "0", "Veridian", "LSE");
        panel.Open();
    }
    QStringList Marks() const {
        QStringList out;
        for (const WatchEntry& e : view.list)
            out << e.symbol + ":" + e.unknownTo;
        return out;
    }

    SourceFiles files{*demo};
    QStringList told; // the source and key at each call of sourceChanged
    QString keyGiven;
};

TEST_F(SourceChoiceTest, ChosenSourceIsUsedAtOnceAndChecksTheWatchList) {
    ASSERT_EQ(view.sources, QStringList({"Own source (KeyData.xml)", "Chart (demo) – no account",
                                         "Keyed (demo) – free key"}));
    ASSERT_EQ(view.source, 0);
    view.click(panel, "NOPE");

    panel.ChooseSource(1);
    // The list filled anew after the check keeps the entry shown selected.
    EXPECT_EQ(view.selectedSymbol(), "NOPE");
    EXPECT_EQ(view.details.symbol, "NOPE");
    EXPECT_EQ(world.store->QuoteSourceChoice().value, "chart-json");
    EXPECT_EQ(world.state.siteConfig.SourceName, "Chart (demo)");
    EXPECT_EQ(told, QStringList({"Chart (demo)|"})); // the old key forgotten first
    EXPECT_FALSE(panel.RecheckPending());
    // Known symbols get the source's name and market and keep their
    // thresholds; the unknown one keeps its row, marked in the list only.
    EXPECT_EQ(world.Rows(),
              QStringList({"ACW|Acme Widgets Inc|NYSE|5|10", "NOPE|Nope Corp|NYSE|1|2",
                           "VDYN.L|Veridian Dynamics plc|London|0|0"}));
    EXPECT_EQ(Marks(), QStringList({"ACW:", "NOPE:Chart (demo)", "VDYN.L:"}));
    EXPECT_EQ(view.list[1].name, "Nope Corp");
    EXPECT_TRUE(world.messages.shown.isEmpty());

    // The mark stays until the next check.
    panel.Save();
    EXPECT_EQ(Marks(), QStringList({"ACW:", "NOPE:Chart (demo)", "VDYN.L:"}));
    // The same entry again changes nothing.
    panel.ChooseSource(1);
    EXPECT_EQ(told.size(), 1);

    // Back to the own file (CSV): its check marks the symbol as its own.
    panel.ChooseSource(0);
    EXPECT_EQ(world.store->QuoteSourceChoice().value, "");
    EXPECT_EQ(world.state.siteConfig.SourceName, "CSV (demo)");
    EXPECT_EQ(Marks(), QStringList({"ACW:", "NOPE:CSV (demo)", "VDYN.L:"}));
    // A source that gives no names leaves the stored ones.
    EXPECT_EQ(world.Rows()[0], "ACW|Acme Widgets Inc|NYSE|5|10");
}

// A keyed source is asked only with a key; a refused key says nothing of
// the symbols, and the check stops at the first refusal.
TEST_F(SourceChoiceTest, KeyedSourceChecksOnlyWithAKeyItTakes) {
    const QStringList before = world.Rows();
    struct Case {
        QString key;
        size_t requests;
        QStringList rows, marks;
    };
    const Case cases[] = {
        {"", 0, before, {"ACW:", "NOPE:", "VDYN.L:"}},
        {"wrong-key", 1, before, {"ACW:", "NOPE:", "VDYN.L:"}},
        // Three quotes, the profiles of the two symbols the source knows.
        {"demo-key",
         5,
         {"ACW|Acme Widgets Inc|NEW YORK STOCK EXCHANGE, INC.|5|10", "NOPE|Nope Corp|NYSE|1|2",
          "VDYN.L|Veridian Dynamics plc|LONDON STOCK EXCHANGE|0|0"},
         {"ACW:", "NOPE:Keyed (demo)", "VDYN.L:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        panel.ChooseSource(0);
        panel.ChooseSource(1); // the chart marks NOPE
        ASSERT_EQ(Marks()[1], "NOPE:Chart (demo)");
        world.Sql("UPDATE tblStockData SET StockName = 'Old Name', StockMarket = 'OLD' "
                  "WHERE StockID = 'ACW'");
        world.Sql("UPDATE tblStockData SET StockName = 'Veridian', StockMarket = 'LSE' "
                  "WHERE StockID = 'VDYN.L'");
        keyGiven = c.key;
        const size_t asked = world.web.timeouts.size();
        panel.ChooseSource(2);
        EXPECT_EQ(world.web.timeouts.size() - asked, c.requests);
        EXPECT_EQ(world.store->QuoteSourceChoice().value, "keyed-json");
        EXPECT_EQ(told.last(), "Keyed (demo)|");
        EXPECT_EQ(world.Rows(), c.rows);
        EXPECT_EQ(Marks(), c.marks);
    }
    EXPECT_TRUE(world.messages.shown.isEmpty());
}

TEST_F(SourceChoiceTest, CheckAsksOneSymbolAtATimeAndEndsWithThePanel) {
    world.web.hold = true;
    // A look-up in flight is the old source's: it ends, unfound.
    view.chooseExchange("NYSE");
    view.typed = "ACW";
    std::vector<bool> results;
    panel.LookUpSymbol([&](bool found) { results.push_back(found); });
    ASSERT_TRUE(world.portal.busy);

    panel.ChooseSource(1);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(world.portal.busy);
    EXPECT_FALSE(panel.LookUpPending());
    EXPECT_TRUE(panel.RecheckPending());
    int answers = 0;
    while (panel.RecheckPending()) {
        ASSERT_EQ(world.web.pending(), 1u);
        ASSERT_TRUE(world.web.release());
        ++answers;
    }
    // The abandoned look-up's answer (not delivered), then the quote and
    // search of ACW, the quote of NOPE, the quote and search of VDYN.L.
    EXPECT_EQ(answers, 1 + 5);
    EXPECT_EQ(Marks(), QStringList({"ACW:", "NOPE:Chart (demo)", "VDYN.L:"}));

    // A panel closed during the check: nothing more happens.
    const QStringList rows = world.Rows();
    {
        ControlPanel closing{world.state, world.web, world.messages, view};
        closing.Open();
        keyGiven = "demo-key";
        closing.ChooseSource(2);
        EXPECT_TRUE(closing.RecheckPending());
    }
    while (world.web.release()) {
    }
    EXPECT_EQ(world.web.pending(), 0u);
    EXPECT_EQ(world.Rows(), rows);
}

// The check runs after the choice; what the store refuses meanwhile is
// said once, at its end.
TEST_F(SourceChoiceTest, RefusedUpdatesOfTheCheckAreShownOnceAtItsEnd) {
    world.Sql("CREATE TRIGGER no_update BEFORE UPDATE ON tblStockData "
              "BEGIN SELECT RAISE(ABORT, 'watch list is read-only'); END");
    const QStringList before = world.Rows();
    world.web.hold = true;
    panel.ChooseSource(1);
    EXPECT_TRUE(world.messages.shown.isEmpty());
    while (world.web.release()) {
    }
    EXPECT_EQ(world.messages.shown, QStringList({"watch list is read-only"}));
    EXPECT_EQ(world.Rows(), before);
    EXPECT_EQ(Marks(), QStringList({"ACW:", "NOPE:Chart (demo)", "VDYN.L:"}));
}

TEST_F(SourceChoiceTest, RefusedChoiceKeepsTheSourceInUse) {
    world.Sql("CREATE TRIGGER no_choice BEFORE INSERT ON tblSystemInfo "
              "BEGIN SELECT RAISE(ABORT, 'settings are read-only'); END");
    panel.ChooseSource(1);
    EXPECT_EQ(world.messages.shown, QStringList({"settings are read-only"}));
    EXPECT_EQ(view.source, 0);
    EXPECT_EQ(world.state.siteConfig.SourceName, "CSV (demo)");
    EXPECT_EQ(world.state.sourceKey, "key of the own source");
    EXPECT_TRUE(told.isEmpty());
    EXPECT_FALSE(panel.RecheckPending());
    EXPECT_EQ(world.store->QuoteSourceChoice().value, "");
}

// ---- Sound ---------------------------------------------------------------

struct SoundCase {
    QString data1, data2;
    bool on;
    QString shown;
};

TEST_F(ControlPanelTest, SoundSettingIsReadAsStored) {
    const std::vector<SoundCase> cases = {
        {"true", "3.WAV", true, "3.WAV"},
        {"TRUE", "female.WAV", true, "female.WAV"},
        {"false", "male.WAV", false, "male.WAV"},
        {"False", "2.WAV", false, "2.WAV"},
        {"FALSE", "4.WAV", false, "4.WAV"},
        {"true", "1.wav", true, "1.WAV"},    // case matters: first entry
        {"true", "male.wav", true, "1.WAV"}, // likewise
        {"true", "other.WAV", true, "1.WAV"},
        {"yes", "2.WAV", true, "2.WAV"}, // neither true nor false: on
    };
    for (const SoundCase& c : cases) {
        ASSERT_TRUE(world.store->SaveSoundSetting(c.data1, c.data2).ok());
        panel.LoadSoundChoices();
        EXPECT_EQ(view.sounds, SoundChoices());
        EXPECT_EQ(view.on, c.on) << c.data1.toStdString();
        EXPECT_EQ(view.soundText(), c.shown) << c.data2.toStdString();
    }
}

TEST_F(ControlPanelTest, SaveWritesShownSoundBack) {
    ASSERT_TRUE(world.store->SaveSoundSetting("TRUE", "male.wav").ok());
    panel.LoadSoundChoices();
    panel.Save();
    EXPECT_EQ(world.Sound(), "true|1.WAV");

    ASSERT_TRUE(world.store->SaveSoundSetting("true", "female.WAV").ok());
    panel.LoadSoundChoices();
    view.on = false; // "Disable Alert Sound": the list keeps its choice
    panel.Save();
    EXPECT_EQ(world.Sound(), "false|female.WAV");
}

TEST_F(ControlPanelTest, MissingSoundRowShowsSoundOnWithFirstFile) {
    world.Sql("DELETE FROM tblSystemInfo WHERE RecFunction = 'sound'");
    panel.LoadSoundChoices();
    EXPECT_TRUE(view.on);
    EXPECT_EQ(view.soundText(), "1.WAV");
    panel.SaveSoundSetting(); // updates no row, reports nothing
    EXPECT_EQ(world.Sound(), "");
    EXPECT_TRUE(world.messages.shown.isEmpty());
}

TEST(SoundChoice, LastEqualEntryWins) {
    EXPECT_EQ(SoundChoiceIndex({"a", "b", "a"}, "a"), 2);
    EXPECT_EQ(SoundChoiceIndex({"a", "b"}, "c"), 0);
}

} // namespace
