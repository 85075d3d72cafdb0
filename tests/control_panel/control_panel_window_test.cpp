// The control panel window on the offscreen platform: its controls found by
// name and driven like a user would, over a real database and a loopback
// portal.
#include "app/services.h"
#include "control_panel/control_panel_window.h"
#include "panel_fixture.h"
#include "platform/keyring.h"
#include "platform/sound_player.h"
#include "platform/url_opener.h"
#include "support/manual_clock.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <string_view>

using namespace brivana;
using namespace brivana::test;

namespace {

// One application object for the whole run, gone before static teardown.
class QtEnvironment : public ::testing::Environment {
  public:
    // Runs once before any test. QApplication keeps references to argc and argv, so they are
    // members that live as long as the application rather than locals of this function.
    void SetUp() override {
        app_ = std::make_unique<QApplication>(argc_, argv_);
        // Thresholds are typed as the desktop writes numbers: an English one,
        // unless a test says otherwise.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Destroys the application while gtest is still running, so it is gone before static objects
    // are torn down; each test owns and drops its own widgets before this runs.
    void TearDown() override { app_.reset(); }

  private:
    // A count of 1 matches the single name in argv_, which ends with a null pointer as the argv of
    // main does.
    int argc_ = 1;
    // 26 bytes hold the 25 characters of the name plus its terminating null.
    char name_[26] = "control_panel_window_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};
// Registering during static initialisation hands the environment to gtest, which owns and deletes
// it; the returned pointer is kept only so the call happens.
[[maybe_unused]] const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Opens nothing, so no test starts a browser.
struct NoUrls : UrlOpener {
    void open(const QString&) override {}
};
// Plays nothing, so alerts stay silent during the run.
struct NoSound : SoundPlayer {
    void play(const QString&) override {}
};
// Every keyring call answers Unavailable at once, calling its callback synchronously inside the
// call; a read also gives an empty string.
struct NoKeyring : Keyring {
    void write(const QString&, const QString&, Done done) override { done(Status::Unavailable); }
    void read(const QString&, ReadDone done) override { done(Status::Unavailable, QString()); }
    void remove(const QString&, Done done) override { done(Status::Unavailable); }
};

// Tells the portal whether the busy pointer is up while the program fetches.
struct CursorWatchingHttp : HttpClient {
    // Wraps another client and forwards each request to it unchanged.
    CursorWatchingHttp(HttpClient& inner, LocalPortal& portal) : inner(inner), portal(portal) {}
    HttpClient& inner;
    LocalPortal& portal;
    // Records, at the moment of each request, whether an override cursor with the busy shape is
    // set. No override gives a null cursor and records false. The flag is overwritten on every
    // request, so it holds the state seen by the last one.
    HttpResponse get(const std::string& url) override {
        const QCursor* cursor = QApplication::overrideCursor();
        portal.busy = cursor && cursor->shape() == Qt::BusyCursor;
        return inner.get(url);
    }
};

// Each test gets a fresh world, fakes, clock and Services. Members are built in declaration order
// and destroyed in reverse. So http must follow world, web must follow http, and services must
// follow everything it refers to; reordering them would hand out references to unbuilt members.
class ControlPanelWindowTest : public ::testing::Test {
  protected:
    PanelWorld world;
    NoUrls urls;
    NoSound sound;
    NoKeyring keyring;
    CursorWatchingHttp http{world.http, world.portal};
    InlineWebWorker web{http};
    test::ManualClock clock;
    Services services{web, world.messages, urls, sound, keyring, clock};

    // Builds a panel over world.state as it is at the moment of the call, so a test changes paths
    // or the source before opening. The panel is shown and exposed so that geometry, grabs and
    // focus are real. A failed wait is recorded but the panel is still returned. The caller owns
    // it, and resetting the pointer closes it.
    std::unique_ptr<ControlPanelWindow> Open() {
        auto panel = std::make_unique<ControlPanelWindow>(world.state, services);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        return panel;
    }

    // findChild searches all descendants by object name and returns the first match. A missing
    // child records a failure naming it, but null is still returned to the caller.
    template <class W> static W* Find(QWidget& panel, const char* name) {
        auto* w = panel.findChild<W*>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }

    // The two radio buttons are looked up by their ids in the button group named soundSwitch: id 0
    // enables the sound and id 1 disables it. A missing group or a button of another class gives
    // null.
    static QRadioButton* Option(QWidget& panel, int index) {
        auto* group = panel.findChild<QButtonGroup*>(QStringLiteral("soundSwitch"));
        return group ? qobject_cast<QRadioButton*>(group->button(index)) : nullptr;
    }

    // Replaces the text the way a user would, by selecting all, deleting and then typing key by
    // key. Validators and edit signals therefore see key input rather than setText.
    static void Retype(QLineEdit* box, const QString& text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    // Clicks the centre of the row's rectangle on the viewport, which is where item mouse events
    // arrive; mods lets a test send a control-click. The row must exist and be scrolled into view.
    static void ClickEntry(QTreeWidget* list, int row, Qt::KeyboardModifiers mods = {}) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods,
                          list->visualItemRect(item).center());
    }
};

// One expected control: its object name, its exact class name as metaObject reports it, its direct
// parent's object name, and the text it shows.
struct ControlSpec {
    const char* name;
    const char* kind; // class name
    const char* parent;
    QString text;
};

// Where a control shows something: a label only where its text is drawn
// (an empty label may lie under a neighbour), any other control all of it.
QRect Occupied(const QWidget& w) {
    // A control that is not a label claims its whole geometry.
    const auto* label = qobject_cast<const QLabel*>(&w);
    if (!label)
        return w.geometry();
    // An empty label draws nothing, so it claims no space and may overlap anything.
    if (label->text().isEmpty())
        return {};
    // The text box is measured inside the label's contents rectangle with its own alignment. Word
    // wrap is included, so a wrapped name counts all of its lines.
    const QRect text = label->fontMetrics().boundingRect(
        label->contentsRect(), int(label->alignment()) | Qt::TextWordWrap, label->text());
    // Translating by pos puts the text rectangle into the parent's coordinates, as geometry is.
    // Intersecting with geometry clips text that runs past the label.
    return text.translated(w.pos()) & w.geometry();
}

TEST_F(ControlPanelWindowTest, HasEveryControlWithItsCaptionPlaceAndFrame) {
    auto panel = Open();
    // The expected title ends in three spaces, and the comparison is exact.
    EXPECT_EQ(panel->windowTitle(), "Brivana Control Panel   ");
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(panel->minimumSize(), panel->maximumSize()); // fixed border
    EXPECT_FALSE(panel->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(panel->isModal());

    // The order of entries does not matter: the overlap loop below pairs every two entries that
    // share a parent.
    const std::vector<ControlSpec> controls = {
        {"sourceSection", "QWidget", "content", ""},
        {"sourceCaption", "QLabel", "sourceSection", "Quote source:"},
        {"sourceList", "QComboBox", "sourceSection", "Own source (KeyData.xml)"},
        {"sourceNote", "QLabel", "sourceSection", ""},
        {"findSymbolGroup", "QGroupBox", "content", "Find Symbol"},
        {"countryCaption", "QLabel", "findSymbolGroup", "Country:"},
        {"countryList", "QComboBox", "findSymbolGroup", "United States"},
        {"exchangeCaption", "QLabel", "findSymbolGroup", "Exchange:"},
        {"exchangeList", "QComboBox", "findSymbolGroup", "NYSE"},
        {"symbolCaption", "QLabel", "findSymbolGroup", "Symbol:"},
        {"symbolBox", "QLineEdit", "findSymbolGroup", ""},
        {"lookUpButton", "QPushButton", "findSymbolGroup", "Look up Symbol"},
        {"addButton", "QPushButton", "findSymbolGroup", "Add Stock"},
        {"foundNameCaption", "QLabel", "findSymbolGroup", "Stock Name:"},
        {"foundMarketCaption", "QLabel", "findSymbolGroup", "Market:"},
        {"foundName", "QLabel", "findSymbolGroup", ""},
        {"foundMarket", "QLabel", "findSymbolGroup", ""},
        {"watchListGroup", "QGroupBox", "content", ""},
        {"watchList", "QTreeWidget", "watchListGroup", ""},
        {"detailSymbolCaption", "QLabel", "watchListGroup", "Stock ID:"},
        {"detailSymbol", "QLabel", "watchListGroup", ""},
        {"detailNameCaption", "QLabel", "watchListGroup", "Stock Name:"},
        {"detailName", "QLabel", "watchListGroup", ""},
        {"detailMarketCaption", "QLabel", "watchListGroup", "Market:"},
        {"detailMarket", "QLabel", "watchListGroup", ""},
        {"saveButton", "QPushButton", "watchListGroup", "Save"},
        {"deleteButton", "QPushButton", "watchListGroup", "Delete Symbol"},
        {"bottomCaption", "QLabel", "watchListGroup", "Bottom"},
        {"bottomThreshold", "QLineEdit", "watchListGroup", "00000"},
        {"topCaption", "QLabel", "watchListGroup", "Top"},
        {"topThreshold", "QLineEdit", "watchListGroup", "00000"},
        {"soundList", "QComboBox", "watchListGroup", "1.WAV"},
    };
    // The class name is compared exactly, so a subclass does not match. The parent checked is the
    // direct parent widget only.
    for (const ControlSpec& c : controls) {
        SCOPED_TRACE(c.name);
        auto* w = panel->findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_TRUE(w);
        EXPECT_STREQ(w->metaObject()->className(), c.kind);
        EXPECT_EQ(w->parentWidget()->objectName(), c.parent);
        // Geometry is in the parent's coordinates and rect() is the parent's own area at the
        // origin, so this means the control lies wholly inside its frame.
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()));
        // The text read depends on the class: a label's or push button's text, a line edit's text,
        // a group box's title, or a combo box's current entry. Any other class, such as the plain
        // QWidget of sourceSection, leaves the text empty.
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<QPushButton*>(w))
            text = b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            text = e->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            text = g->title();
        else if (auto* cb = qobject_cast<QComboBox*>(w))
            text = cb->currentText();
        EXPECT_EQ(text, c.text);
    }
    // None of the lists accepts typed text; the user can only pick an entry.
    for (const char* list : {"sourceList", "countryList", "exchangeList", "soundList"})
        EXPECT_FALSE(Find<QComboBox>(*panel, list)->isEditable()) << list;
    // No control of a frame covers what another one shows.
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            // Each unordered pair is checked once. Controls with different parents are skipped,
            // because their geometries are in different coordinates.
            const ControlSpec &a = controls[i], &b = controls[j];
            if (std::string_view(a.parent) != b.parent)
                continue;
            // Occupied is used so that empty labels never count as covering anything.
            EXPECT_FALSE(Occupied(*Find<QWidget>(*panel, a.name))
                             .intersects(Occupied(*Find<QWidget>(*panel, b.name))))
                << a.name << " and " << b.name;
        }

    // The two option buttons: one group, indices 0 and 1.
    QRadioButton* on = Option(*panel, 0);
    // The radio buttons are not in the controls list, so they are checked on their own.
    QRadioButton* off = Option(*panel, 1);
    ASSERT_TRUE(on && off);
    EXPECT_EQ(on->text(), "Enable Alert Sound");
    EXPECT_EQ(off->text(), "Disable Alert Sound");
    // The enable button carries the group's name; the keyboard test expects focus to report that
    // name.
    EXPECT_EQ(on->objectName(), "soundSwitch");
    // Neither option may cover the sound list, the Top box, the Delete button or the shown market.
    for (const QRadioButton* option : {on, off})
        for (const char* other : {"soundList", "topThreshold", "deleteButton", "detailMarket"})
            EXPECT_FALSE(option->geometry().intersects(Occupied(*Find<QWidget>(*panel, other))))
                << other;
    EXPECT_FALSE(on->geometry().intersects(off->geometry()));
    // On a fresh world the sound starts enabled.
    EXPECT_TRUE(on->isChecked());
    // The group is exclusive, so checking one option unchecks the other. Disabling the sound also
    // disables the sound list, and enabling it restores the list.
    QTest::mouseClick(off, Qt::LeftButton);
    EXPECT_FALSE(on->isChecked());
    EXPECT_FALSE(Find<QComboBox>(*panel, "soundList")->isEnabled());
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_FALSE(off->isChecked());
    EXPECT_TRUE(Find<QComboBox>(*panel, "soundList")->isEnabled());

    // Names, markets and symbols come from pages and the store: never markup.
    for (const QLabel* label : panel->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

TEST_F(ControlPanelWindowTest, WatchListColumnsAndThresholdBoxes) {
    // The widest thresholds, beside a long symbol and market.
    world.AddRow("BRK-B.TO", "9999999.9999", "-9999999.9999", "Name", "NASDAQ");
    // A second row that gives nothing but a symbol.
    world.AddRow("ZED");
    auto panel = Open();
    auto* list = Find<QTreeWidget>(*panel, "watchList");
    ASSERT_TRUE(list);
    const QStringList headings = {"Stock Symbol", "Stock Name", "Market", "Bottom", "Top"};
    // Asserting the count first makes it valid to index columns 0 to 4 and the headings below.
    ASSERT_EQ(list->columnCount(), 5);
    // With no root decoration, a flat list has no indent for expand marks.
    EXPECT_FALSE(list->rootIsDecorated());
    const QAbstractItemView* view = list;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list->headerItem()->text(i), headings[i]);
        // Bottom and Top, columns 3 and 4, are numbers and must be right aligned; the other
        // columns must not be.
        const bool right = i >= 3;
        EXPECT_EQ(bool(list->headerItem()->textAlignment(i) & Qt::AlignRight), right);
        // Every value and heading whole (the name may be cut: it has a tip).
        EXPECT_GE(list->header()->sectionSize(i), list->header()->sectionSizeHint(i)) << i;
        if (i != 1) {
            // Column 1, the name, is skipped because long names may be cut and carry a tooltip.
            // Every other column must fit its widest value, for example 9999999.9999 under Bottom.
            EXPECT_GE(list->header()->sectionSize(i), view->sizeHintForColumn(i)) << i;
        }
    }
    // The list shows its columns side by side, without scrolling sideways.
    EXPECT_GE(list->viewport()->width(), list->header()->length());

    // Each threshold box, with the colour its background must keep.
    struct Box {
        const char* name;
        QColor colour;
    };
    // Bottom is red and Top is green.
    for (const Box& b : {Box{"bottomThreshold", Qt::red}, Box{"topThreshold", Qt::green}}) {
        auto* box = Find<QLineEdit>(*panel, b.name);
        // The widest threshold a user types fits whole: with the cursor at
        // its end, its first digit is still in the box.
        for (const char* widest : {"9,999,999.9999", "-9,999,999.9999"}) {
            // Group separators are included, as they are typed under the English default set in
            // SetUp. The minus sign makes the second value the widest.
            box->setText(QString::fromLatin1(widest));
            // Moving to the end without selecting scrolls the text until its last character is in
            // view.
            box->end(false);
            // One pixel inside the left edge of the contents, at mid height, must map to position
            // 0. That means the first character has not scrolled out.
            EXPECT_EQ(
                box->cursorPositionAt(QPoint(box->contentsRect().left() + 1, box->height() / 2)), 0)
                << widest;
        }
        // The default text is restored before alignment and colour are checked.
        box->setText("00000");
        EXPECT_TRUE(box->alignment() & Qt::AlignRight) << b.name;
        // The skin does not cover the box's own colour.
        const QImage shot = box->grab().toImage();
        EXPECT_EQ(shot.pixelColor(4, shot.height() / 2), b.colour) << b.name;
    }
}

TEST_F(ControlPanelWindowTest, SkinIsAppliedWhenPresentAndMissingSkinLeavesDefaultLook) {
    // BRIVANA_SOURCE_DIR is a string macro, so the path is joined to it at compile time.
    QFile skin(QStringLiteral(BRIVANA_SOURCE_DIR "/data/Skins/V-Avaded.skn"));
    ASSERT_TRUE(skin.open(QIODevice::ReadOnly | QIODevice::Text));
    // The default world's paths must load exactly this file as the style sheet. The panel is a
    // temporary and closes at the end of the statement.
    EXPECT_EQ(Open()->styleSheet(), QString::fromUtf8(skin.readAll()));

    // The temporary directory is removed again when it goes out of scope.
    QTemporaryDir empty;
    // Portable paths rooted in the empty directory contain no skin file.
    world.state.paths = AppPaths::Portable(empty.path());
    auto plain = Open();
    EXPECT_TRUE(plain->styleSheet().isEmpty());
    // Without a skin the panel still fills its lists.
    EXPECT_EQ(Find<QComboBox>(*plain, "countryList")->currentText(), "United States");
}

TEST_F(ControlPanelWindowTest, UserLooksUpAddsSavesAndDeletes) {
    world.AddRow("ZED", "1", "2", "Zed Corp", "NYSE");
    // The sound is stored as enabled with female.WAV, so the opening state can be seen to come
    // from the store.
    ASSERT_TRUE(world.store->SaveSoundSetting("TRUE", "female.WAV").ok());
    // The portal answers lookups with the Acme page, but NOPE.TO is answered as unknown.
    world.portal.SetPage(kAcmePage);
    world.portal.SetUnknown("NOPE.TO");
    auto panel = Open();

    auto* country = Find<QComboBox>(*panel, "countryList");
    auto* exchange = Find<QComboBox>(*panel, "exchangeList");
    auto* symbol = Find<QLineEdit>(*panel, "symbolBox");
    auto* list = Find<QTreeWidget>(*panel, "watchList");
    auto* shownId = Find<QLabel>(*panel, "detailSymbol");
    auto* bottom = Find<QLineEdit>(*panel, "bottomThreshold");
    auto* top = Find<QLineEdit>(*panel, "topThreshold");
    auto* soundList = Find<QComboBox>(*panel, "soundList");

    // Opening: the first entry is selected and shown; the sound as stored.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_EQ(shownId->text(), "ZED");
    EXPECT_EQ(Find<QLabel>(*panel, "detailName")->text(), "Zed Corp");
    EXPECT_EQ(Find<QLabel>(*panel, "detailMarket")->text(), "NYSE");
    EXPECT_EQ(bottom->text(), "1");
    EXPECT_EQ(top->text(), "2");
    // The sound list offers six files and selects the stored one.
    EXPECT_EQ(soundList->count(), 6);
    EXPECT_EQ(soundList->currentText(), "female.WAV");
    EXPECT_TRUE(Option(*panel, 0)->isChecked());

    // A country chosen from the list brings its exchanges.
    country->setFocus();
    // Down on a focused, closed combo box moves to the next entry as a user choice does, here from
    // United States to Canada, and the exchanges are refilled.
    QTest::keyClick(country, Qt::Key_Down);
    EXPECT_EQ(country->currentText(), "Canada");
    EXPECT_EQ(exchange->count(), 2);
    EXPECT_EQ(exchange->currentText(), "Toronto Stock Exchange");

    // The symbol is typed in lower case. The requests below show it as abc.TO, with the Toronto
    // suffix added and the case kept, while the list later shows ABC.TO.
    QTest::keyClicks(symbol, "abc");
    QTest::mouseClick(Find<QPushButton>(*panel, "lookUpButton"), Qt::LeftButton);
    EXPECT_EQ(Find<QLabel>(*panel, "foundName")->text(), "Acme Widgets Inc");
    EXPECT_EQ(Find<QLabel>(*panel, "foundMarket")->text(), "NYSE");
    // No override cursor is left once the fetch is done.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Add fetches again, so the portal sees the quote request and the lookup twice, in that order.
    QTest::mouseClick(Find<QPushButton>(*panel, "addButton"), Qt::LeftButton);
    EXPECT_EQ(world.portal.Requests(),
              QStringList({"q:abc.TO", "lookup:abc.TO", "q:abc.TO", "lookup:abc.TO"}));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The new entry lands at row 0, before ZED.
    const QTreeWidgetItem* added = list->topLevelItem(0);
    EXPECT_EQ(added->text(0), "ABC.TO");
    EXPECT_EQ(added->text(1), "Acme Widgets Inc");
    // Without thresholds the Bottom cell is empty.
    EXPECT_EQ(added->text(3), ""); // no thresholds yet
    // The Top cell is right aligned even when it is empty.
    EXPECT_TRUE(added->textAlignment(4) & Qt::AlignRight);
    EXPECT_TRUE(added->isSelected());
    EXPECT_EQ(shownId->text(), "ABC.TO"); // the added symbol is shown

    // One entry stays selected, even after a control-click on it.
    ClickEntry(list, 0, Qt::ControlModifier);
    // Control-click would normally toggle the selection; here one entry remains selected.
    EXPECT_EQ(list->selectedItems().size(), 1);

    // Clicking a row shows that entry's details.
    ClickEntry(list, 1);
    EXPECT_EQ(shownId->text(), "ZED");
    ClickEntry(list, 0);
    EXPECT_EQ(shownId->text(), "ABC.TO");
    // ABC.TO has no thresholds, so the Bottom box is empty.
    EXPECT_EQ(bottom->text(), "");

    // The Top value is typed with a leading space; it is stored as 20.5, so the space is dropped.
    Retype(bottom, "10");
    Retype(top, " 20.5");
    // Disabling the sound is stored as false, and the chosen file stays female.WAV.
    QTest::mouseClick(Option(*panel, 1), Qt::LeftButton);
    EXPECT_FALSE(soundList->isEnabled());
    QTest::mouseClick(Find<QPushButton>(*panel, "saveButton"), Qt::LeftButton);
    // Each row reads symbol|name|market|bottom|top, in symbol order.
    EXPECT_EQ(world.Rows(),
              QStringList({"ABC.TO|Acme Widgets Inc|NYSE|10|20.5", "ZED|Zed Corp|NYSE|1|2"}));
    EXPECT_EQ(world.Sound(), "false|female.WAV");
    // The list cell takes the saved value without reopening.
    EXPECT_EQ(list->topLevelItem(0)->text(4), "20.5");

    // Delete removes the selected ABC.TO.
    QTest::mouseClick(Find<QPushButton>(*panel, "deleteButton"), Qt::LeftButton);
    EXPECT_EQ(world.Rows(), QStringList({"ZED|Zed Corp|NYSE|1|2"}));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_EQ(shownId->text(), "ZED"); // the entry left is selected and shown

    // With Canada and Toronto still chosen, NOPE becomes NOPE.TO, which the portal answers as
    // unknown.
    Retype(symbol, "NOPE");
    QTest::mouseClick(Find<QPushButton>(*panel, "lookUpButton"), Qt::LeftButton);
    // The message is compared exactly, including its trailing space. The found labels keep the
    // previous lookup.
    EXPECT_EQ(world.messages.shown, QStringList({"Stock Symbol Not Found. "}));
    EXPECT_EQ(Find<QLabel>(*panel, "foundName")->text(), "Acme Widgets Inc");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// After an add and after a Save the entry selected in the list is the
// symbol whose details are shown, and a Save goes to that symbol, in the
// numbers of a German desktop.
TEST_F(ControlPanelWindowTest, SelectedEntryIsTheSymbolShownAfterAddAndSave) {
    // The desktop's locale for this test only, also when it fails.
    struct GermanDesktop {
        // Member initialisers run before the constructor body, so this keeps the English default
        // from SetUp. The destructor puts it back even when an ASSERT returns early.
        QLocale before;
        GermanDesktop() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        ~GermanDesktop() { QLocale::setDefault(before); }
    } german;
    world.AddRow("ACW", "5", "10", "Acme", "NYSE");
    world.AddRow("ZED", "1.5", "2", "Zed Corp", "NYSE");
    world.portal.SetPage(kAcmePage);
    auto panel = Open();
    auto* list = Find<QTreeWidget>(*panel, "watchList");
    auto* shownId = Find<QLabel>(*panel, "detailSymbol");
    auto* bottom = Find<QLineEdit>(*panel, "bottomThreshold");
    auto* top = Find<QLineEdit>(*panel, "topThreshold");
    // Gives the symbol of the single selected entry, or a count such as "(0 selected)", so a
    // failure shows what went wrong.
    const auto selected = [&] {
        const auto items = list->selectedItems();
        return items.size() == 1 ? items[0]->text(0)
                                 : QStringLiteral("(%1 selected)").arg(items.size());
    };
    // ACW is row 0 and ZED is row 1.
    ClickEntry(list, 1);
    ASSERT_EQ(shownId->text(), "ZED");
    // The stored 1.5 is shown with a German decimal comma.
    EXPECT_EQ(bottom->text(), "1,5");

    // With the default United States and NYSE the symbol gets no suffix and is shown in upper
    // case, BBB.
    QTest::keyClicks(Find<QLineEdit>(*panel, "symbolBox"), "bbb");
    QTest::mouseClick(Find<QPushButton>(*panel, "addButton"), Qt::LeftButton);
    // BBB sorts between ACW and ZED, at row 1.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(selected(), "BBB");
    // The current item must also be BBB, not just the selection, so that keyboard moves and Save
    // start from it.
    EXPECT_EQ(list->currentItem()->text(0), "BBB");
    EXPECT_EQ(shownId->text(), "BBB");
    EXPECT_EQ(bottom->text(), "");
    EXPECT_EQ(top->text(), "");

    // In German the dot groups digits and the comma is the decimal point, so 1.234,5 is stored as
    // 1234.5. The empty Bottom box stays empty.
    Retype(top, "1.234,5");
    QTest::mouseClick(Find<QPushButton>(*panel, "saveButton"), Qt::LeftButton);
    EXPECT_EQ(world.Rows(), QStringList({"ACW|Acme|NYSE|5|10", "BBB|Acme Widgets Inc|NYSE||1234.5",
                                         "ZED|Zed Corp|NYSE|1.5|2"}));
    EXPECT_EQ(selected(), "BBB");
    EXPECT_EQ(shownId->text(), "BBB");
    // The list shows the saved value with a German decimal comma and no grouping.
    EXPECT_EQ(list->topLevelItem(1)->text(4), "1234,5");
    // A valid German number raises no message.
    EXPECT_TRUE(world.messages.shown.isEmpty());

    // The Delete that follows takes the entry the user sees.
    QTest::mouseClick(Find<QPushButton>(*panel, "deleteButton"), Qt::LeftButton);
    // Only BBB goes; the other rows are unchanged.
    EXPECT_EQ(world.Rows(), QStringList({"ACW|Acme|NYSE|5|10", "ZED|Zed Corp|NYSE|1.5|2"}));
}

TEST_F(ControlPanelWindowTest, KeyboardAloneLooksUpMovesInWorkOrderSavesAndCloses) {
    world.AddRow("ZED", "1", "2", "Zed Corp", "NYSE");
    world.portal.SetPage(kAcmePage);
    auto panel = Open();
    auto* symbol = Find<QLineEdit>(*panel, "symbolBox");
    auto* name = Find<QLabel>(*panel, "foundName");
    // Gives the focused widget's object name, or an empty string when nothing has focus.
    const auto focused = [&] {
        QWidget* w = panel->focusWidget();
        return w ? w->objectName() : QString();
    };

    // Every input box is announced by its caption.
    const std::pair<const char*, const char*> captions[] = {
        {"sourceList", "Quote source"}, {"countryList", "Country"},    {"exchangeList", "Exchange"},
        {"symbolBox", "Symbol"},        {"bottomThreshold", "Bottom"}, {"topThreshold", "Top"},
        {"soundList", "Alert Sound"}};
    for (const auto& [box, caption] : captions) {
        QWidget* w = Find<QWidget>(*panel, box);
        // Every box has its caption as its accessible name.
        EXPECT_EQ(w->accessibleName(), caption) << box;
        // A text box is announced by that name; a list by its choice, with
        // the caption as its label.
        if (qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name), caption);
        }
    }

    // Enter and the keypad's Enter in the symbol box look the symbol up.
    symbol->setFocus();
    QTest::keyClicks(symbol, "acw");
    // Return in the symbol box starts a lookup without any click.
    QTest::keyClick(symbol, Qt::Key_Return);
    // qWaitFor keeps the event loop running until the name appears or it times out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return name->text() == "Acme Widgets Inc"; }));
    // Clearing the requests makes the count below cover only the keypad lookup.
    world.portal.ClearRequests();
    world.portal.SetPage(QStringLiteral("<p><b>Other Inc</b></p><small><b> (NYSE:O)</b></small>"));
    // The keypad's Enter is Key_Enter with the keypad modifier, a different key from Return.
    QTest::keyClick(symbol, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return name->text() == "Other Inc"; }));
    // One lookup costs two requests, the quote and the lookup, as in the first user test.
    EXPECT_EQ(world.portal.Requests().size(), 2);
    EXPECT_TRUE(world.messages.shown.isEmpty());

    // The source comes before the market.
    Find<QWidget>(*panel, "sourceList")->setFocus();
    // A single Tab goes from the source straight to the country list.
    QTest::keyClick(panel->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused(), "countryList");
    // The Tab walk below starts from the symbol box.
    symbol->setFocus();

    // Tab walks the work: look up, add, the list, thresholds, save, delete,
    // then the sound.
    const QStringList order = {"lookUpButton", "addButton",  "watchList",    "bottomThreshold",
                               "topThreshold", "saveButton", "deleteButton", "soundSwitch"};
    auto* list = Find<QTreeWidget>(*panel, "watchList");
    // The list is captured before it has focus, so the pixels compared below show the change that
    // focus makes.
    const QImage listBefore = list->grab().toImage();
    for (const QString& next : order) {
        // Each Tab is sent to whatever has focus at that moment and must reach the next name in
        // order.
        QTest::keyClick(panel->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focused(), next);
        if (next == "watchList") {
            // The list shows that the keyboard is in it: its border, and its
            // current entry.
            EXPECT_TRUE(list->currentItem() && list->currentItem()->isSelected());
            const QImage listNow = list->grab().toImage();
            // The left edge at mid height lies on the list's border.
            const QPoint border(0, list->height() / 2);
            EXPECT_NE(listNow.pixelColor(border), listBefore.pixelColor(border));
            // The current row's top-left is mapped from the viewport into list coordinates, then
            // moved one pixel inward so it lands inside the entry.
            const QPoint entry =
                list->viewport()->mapTo(list, list->visualItemRect(list->currentItem()).topLeft()) +
                QPoint(1, 1);
            EXPECT_NE(listNow.pixelColor(entry), listBefore.pixelColor(entry));
        }
    }
    // A Tab may first stop on the other option. While focus still reports soundSwitch, one more
    // Tab is sent before soundList is expected.
    QTest::keyClick(panel->focusWidget(), Qt::Key_Tab);
    if (focused() == "soundSwitch") // the second option of the group
        QTest::keyClick(panel->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused(), "soundList");

    // Enter in a threshold box saves nothing; Enter on Save does.
    auto* bottom = Find<QLineEdit>(*panel, "bottomThreshold");
    // Selecting all and typing replaces the old 1 with 5 in the box only.
    bottom->setFocus();
    bottom->selectAll();
    QTest::keyClicks(bottom, "5");
    // Return in a threshold box leaves the store unchanged.
    QTest::keyClick(bottom, Qt::Key_Return);
    EXPECT_EQ(world.Rows(), QStringList({"ZED|Zed Corp|NYSE|1|2"}));
    // Two Tabs go from Bottom to Top and then to Save.
    QTest::keyClick(bottom, Qt::Key_Tab);
    QTest::keyClick(panel->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focused(), "saveButton");
    // Return on the focused Save stores the 5 still typed in Bottom.
    QTest::keyClick(panel->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(world.Rows(), QStringList({"ZED|Zed Corp|NYSE|5|2"}));

    // Escape closes the panel, and it is no longer visible.
    QTest::keyClick(panel->focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ControlPanelWindowTest, ChoosingAnotherQuoteSourceTakesEffectAtOnce) {
    DemoPortal demo;
    // Source files are written for the demo portal; their paths become the world's paths below.
    SourceFiles files(demo);
    // Terms and Limits are inserted before <Format> in the chart source, so its note has something
    // to show.
    files.Write("sources/chart-json.xml",
                ExampleXml("chart-json.xml", demo)
                    .replace("<Format>", "<Terms>For trying the program</Terms><Limits>A "
                                         "request every 10 seconds</Limits><Format>"));
    // State is set before Open, because the panel reads it when it is built.
    world.state.paths = files.paths;
    world.state.siteConfig = LoadChosenSource(files.paths, QString());
    // A key is set so that the switch can be seen to clear it.
    world.state.sourceKey = "key of the own source";
    int told = 0;
    // Counts how often the panel reports a source change.
    world.state.sourceChanged = [&] { ++told; };
    // ACW has an old name and market to be refreshed, and NOPE is a symbol the demo does not know.
    world.AddRow("ACW", "5", "10", "Old Name", "OLD");
    world.AddRow("NOPE", "1", "2", "Nope Corp", "NYSE");
    auto panel = Open();
    auto* source = Find<QComboBox>(*panel, "sourceList");
    auto* note = Find<QLabel>(*panel, "sourceNote");
    auto* list = Find<QTreeWidget>(*panel, "watchList");
    // The list holds the own source and the two demo sources.
    ASSERT_EQ(source->count(), 3);
    EXPECT_EQ(source->currentText(), "Own source (KeyData.xml)");
    EXPECT_EQ(source->itemText(1), "Chart (demo) – no account");
    EXPECT_EQ(source->itemText(2), "Keyed (demo) – free key");
    // The own source has no note.
    EXPECT_EQ(note->text(), "");

    // The next entry, chosen with the keyboard.
    source->setFocus();
    // Down chooses the next source as a user would, and the choice takes effect at once.
    QTest::keyClick(source, Qt::Key_Down);
    EXPECT_EQ(source->currentText(), "Chart (demo) – no account");
    // The note joins the source's Terms and Limits with " · ", and the same text serves as tooltip
    // and description.
    EXPECT_EQ(note->text(), "For trying the program · A request every 10 seconds");
    EXPECT_EQ(note->toolTip(), note->text());
    EXPECT_EQ(note->accessibleDescription(), note->text());
    // The note's top is at or below the list's last pixel row.
    EXPECT_GE(note->y(), source->geometry().bottom()); // below the list, in the row
    // The choice is stored under the source file's base name.
    EXPECT_EQ(world.store->QuoteSourceChoice().value, "chart-json");
    EXPECT_EQ(world.state.siteConfig.SourceName, "Chart (demo)");
    // The key of the previous source is cleared.
    EXPECT_TRUE(world.state.sourceKey.isEmpty());
    // The change is reported exactly once.
    EXPECT_EQ(told, 1);
    // ACW takes the demo's name and market, NOPE keeps its stored ones, and both keep their
    // thresholds.
    EXPECT_EQ(world.Rows(),
              QStringList({"ACW|Acme Widgets Inc|NYSE|5|10", "NOPE|Nope Corp|NYSE|1|2"}));

    // The known symbol shows its new name; the unknown one says so, in the
    // list only, to the eye, the pointer and a screen reader.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QTreeWidgetItem* known = list->topLevelItem(0);
    EXPECT_EQ(known->text(1), "Acme Widgets Inc");
    EXPECT_EQ(known->text(3), "5");
    EXPECT_TRUE(known->toolTip(1).isEmpty());
    const QTreeWidgetItem* unknown = list->topLevelItem(1);
    EXPECT_EQ(unknown->text(0), "NOPE");
    // The unknown symbol shows a placeholder in the list, while the store keeps Nope Corp, as the
    // details below show.
    EXPECT_EQ(unknown->text(1), "Not known to Chart (demo)");
    EXPECT_EQ(unknown->text(4), "2");
    for (int column : {0, 1})
        EXPECT_TRUE(
            unknown->toolTip(column).startsWith("Chart (demo) does not know the symbol NOPE"));
    // The list must be exposed as an accessible table. cellAt(1, 1) is NOPE's name cell.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(table && table->tableInterface());
    QAccessibleInterface* cell = table->tableInterface()->cellAt(1, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name), "Not known to Chart (demo)");
    EXPECT_TRUE(cell->text(QAccessible::Description).contains("does not know the symbol NOPE"));
    ClickEntry(list, 1);
    EXPECT_EQ(Find<QLabel>(*panel, "detailName")->text(), "Nope Corp"); // as stored

    // The next opening shows the choice.
    const QString shownNote = note->text();
    panel.reset();
    auto again = Open();
    EXPECT_EQ(Find<QComboBox>(*again, "sourceList")->currentText(), "Chart (demo) – no account");
    EXPECT_EQ(Find<QLabel>(*again, "sourceNote")->text(), shownNote);
    // Opening again reports no further change.
    EXPECT_EQ(told, 1);
}

// Rows of the picture with any pixel far from the background, grouped into
// runs of touching rows: the text lines drawn.
int InkLines(const QImage& shot) {
    // The top-left pixel is taken as the background.
    const QColor back = shot.pixelColor(0, 0);
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < shot.height(); ++y) {
        bool ink = false;
        // A row's scan stops at its first ink pixel.
        for (int x = 0; x < shot.width() && !ink; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Lightness runs from 0 to 255. Only a difference above 60 counts, so faint
            // antialiased edges are ignored.
            ink = std::abs(c.lightness() - back.lightness()) > 60;
        }
        // A line is counted where a run of ink rows starts. For example, rows ink, ink, blank, ink
        // give 2.
        lines += ink && !inLine;
        inLine = ink;
    }
    return lines;
}

TEST_F(ControlPanelWindowTest, LongNamesWrapIntoTheirLabelAndEveryListEntryFits) {
    // The name is far too long for two lines of the label.
    const QString longName =
        QStringLiteral("International Business Machines Corporation of Armonk in the State of New "
                       "York and all its subsidiaries");
    world.portal.SetPage(QStringLiteral("<p><b>") + longName +
                         QStringLiteral("</b></p><small><b> (NYSE:IBM)</b></small>"));
    auto panel = Open();
    auto* symbol = Find<QLineEdit>(*panel, "symbolBox");
    auto* name = Find<QLabel>(*panel, "foundName");
    QTest::keyClicks(symbol, "ibm");
    QTest::mouseClick(Find<QPushButton>(*panel, "lookUpButton"), Qt::LeftButton);
    // ASSERT stops the test if the name never appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->text() == longName; }));
    // Two lines in the label's two-line height, the rest cut with an ellipsis;
    // the name itself is kept whole for the add.
    const QImage shot =
        panel->grab(QRect(name->mapTo(panel.get(), QPoint()), name->size())).toImage();
    // The label's area is grabbed from the panel, skin included, and must show exactly two lines
    // of text.
    EXPECT_EQ(InkLines(shot), 2);
    // The elision happens only when painting; the label keeps the full name for the add.
    EXPECT_EQ(name->text(), longName);

    // Every country, and every exchange of every country, fits the closed
    // box and the open list.
    auto* country = Find<QComboBox>(*panel, "countryList");
    auto* exchange = Find<QComboBox>(*panel, "exchangeList");
    // Checks that entry i fits both the closed box's text field and the open list.
    const auto fits = [](QComboBox* box, int i) {
        const QString text = box->itemText(i);
        SCOPED_TRACE(text.toStdString());
        // Builds the closed box's style option as if entry i were shown; initFrom takes the box's
        // state, font and palette.
        QStyleOptionComboBox closed;
        closed.initFrom(box);
        closed.currentText = text;
        closed.subControls = QStyle::SC_All;
        // The edit field is the text area without the frame and the arrow.
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &closed,
                                                         QStyle::SC_ComboBoxEditField, box);
        EXPECT_LE(box->fontMetrics().horizontalAdvance(text), field.width());
        QAbstractItemView* view = box->view();
        // The entry's text with the item's margins on both sides.
        EXPECT_LE(view->fontMetrics().horizontalAdvance(text) + 8, view->viewport()->width());
    };
    country->setFocus();
    // Asserting more than ten countries makes sure the loop really walks a long list.
    ASSERT_GT(country->count(), 10);
    for (int c = 0; c < country->count(); ++c) {
        // Each Down moves the choice by one, so after c presses the index is c; the ASSERT guards
        // that.
        if (c > 0)
            QTest::keyClick(country, Qt::Key_Down); // a choice: brings its exchanges
        ASSERT_EQ(country->currentIndex(), c);
        // Opening the popup gives the view its real width as an open list.
        country->showPopup();
        fits(country, c);
        country->hidePopup();
        exchange->showPopup();
        for (int e = 0; e < exchange->count(); ++e)
            fits(exchange, e);
        exchange->hidePopup();
    }
}

// Relative luminance as in WCAG, from 0 for black to 1 for white.
double Luminance(const QColor& c) {
    auto channel = [](double v) {
        // Converts an sRGB channel in the range 0 to 1 back to linear light, with a straight
        // segment at or below 0.03928.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The ratio runs from 1 for equal colours to 21 for black on white, which is 1.05 / 0.05. The
    // tests ask for at least 3.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(ControlPanelWindowTest, SkinShowsTheChosenOptionAndSwitchedOffControls) {
    auto panel = Open();
    QRadioButton* on = Option(*panel, 0);
    QRadioButton* off = Option(*panel, 1);
    // The enable option is made the chosen one.
    on->setChecked(true);
    QStyleOptionButton option;
    option.initFrom(on);
    // The indicator's rectangle is in button coordinates, the same coordinates that grab uses.
    const QRect mark = on->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, on);
    ASSERT_FALSE(mark.isEmpty());
    const QPoint centre = mark.center();
    // The ring point lies a third of the mark's width right of the centre. For a 12-pixel mark
    // starting at 0, the centre x is 5 and the ring x is 9.
    const QPoint ring(mark.center().x() + mark.width() / 3, mark.center().y());
    const QImage chosen = on->grab().toImage();
    const QImage other = off->grab().toImage();
    // The chosen mark's dot stands out from its ring, and its ring from the
    // mark of the other option.
    EXPECT_GE(Contrast(chosen.pixelColor(centre), chosen.pixelColor(ring)), 3.0);
    EXPECT_GE(Contrast(chosen.pixelColor(ring), other.pixelColor(ring)), 3.0);

    auto* sound = Find<QComboBox>(*panel, "soundList");
    // The point at 3, 3 lies just inside the box's frame and is read both enabled and disabled.
    sound->setEnabled(true);
    const QColor enabled = sound->grab().toImage().pixelColor(3, 3);
    sound->setEnabled(false);
    const QColor disabled = sound->grab().toImage().pixelColor(3, 3);
    EXPECT_GE(Contrast(enabled, disabled), 3.0);
}

TEST_F(ControlPanelWindowTest, OpensModallyOverBannerWhileBannerKeepsTicking) {
    QWidget banner;
    banner.show();
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    // Ticks every 5 ms, standing in for the banner's own updates.
    tick.start(5);

    // QPointer becomes null once the widget it points to is destroyed.
    QPointer<QWidget> seen;
    bool closed = false;
    QTimer closer;
    // Closes the modal only when it exists and at least three ticks have run. That shows timers
    // keep firing while the modal loop runs.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && ticks >= 3) {
            seen = modal;
            closed = true;
            EXPECT_EQ(modal->objectName(), "controlPanel");
            EXPECT_EQ(modal->parentWidget(), &banner);
            modal->close();
        }
    });
    closer.start(5);

    // The expectations below need this call to run until the closer has closed the panel.
    OpenControlPanel(world.state, services, &banner);
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(closed);
    // A null pointer shows that the panel was deleted when it closed.
    EXPECT_TRUE(seen.isNull()); // the panel is gone once closed
    // No dialog is left behind as a child of the banner.
    EXPECT_TRUE(banner.findChildren<QDialog*>().isEmpty());
}

} // namespace
