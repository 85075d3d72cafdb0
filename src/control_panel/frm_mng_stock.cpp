/*
 * Builds the control panel as a fixed-size dialog with every control at a set position, and serves
 * as the ControlPanelView through which a ControlPanel drives it. The constructor sizes the window
 * and builds the controls, then makes the logic with this window as its view, applies the skin and
 * opens the logic. User events travel from the signals connected in BuildControls through the
 * _Click handlers to the logic, which answers through the view methods further down. filling_ is
 * shared by setWatchList and the list's signal handlers, so that the program refilling the list is
 * not taken for a user's click. OpenControlPanel makes, runs and deletes one dialog per opening.
 */
#include "control_panel/frm_mng_stock.h"

#include "app/app_state.h"
#include "app/services.h"
#include "platform/qt/dialog_look.h"
#include "platform/qt/fitting_label.h"
#include "platform/qt/twips.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <cmath>

namespace brivana {

namespace {

// Every positioned control passes through here. It gets its object name, which style sheet
// selectors such as "#cmdSave" can match, and a fixed geometry in pixels that no layout manages.
template <class W> W* Place(W* widget, const char* name, const QRect& where) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(where);
    return widget;
}

// Plain text, so a caption holding characters that look like markup is shown literally, not
// interpreted.
QLabel* SkinLabel(QWidget* parent, const char* name, const QString& caption, const QRect& where) {
    auto* label = Place(new QLabel(caption, parent), name, where);
    label->setTextFormat(Qt::PlainText); // names and symbols are shown as they are stored
    return label;
}

QLabel* ValueLabel(QWidget* parent, const char* name, const QRect& where) {
    auto* label = Place(new FittingLabel(parent, FittingLabel::Lines::AsManyAsFit), name, where);
    label->setTextFormat(Qt::PlainText); // names and markets are shown as they are stored
    return label;
}

// A drop-down list opens wide enough for its longest entry.
void FitPopup(QComboBox* box) {
    // Makes room for the frame on both sides and for a vertical scroll bar, whether or not one
    // appears. A frame width of 1 and a scroll bar 17 wide give 2*1+17 = 19, so a longest entry of
    // 120 pixels makes the popup at least 139 wide. Each call only sets a minimum, so it must run
    // again after the entries change.
    QAbstractItemView* view = box->view();
    const int frame = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    view->setMinimumWidth(view->sizeHintForColumn(0) + frame);
}

// A screen reader announces an input box by the caption beside it.
template <class W> W* Captioned(W* box, QLabel* caption) {
    // The buddy ties the caption to the box. The accessible name drops one trailing colon, so
    // "Country:" becomes "Country", while "Bottom" is kept whole.
    caption->setBuddy(box);
    QString name = caption->text();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    box->setAccessibleName(name);
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QRect& where) {
    auto* button = Place(new QPushButton(caption, parent), name, where);
    // Enter presses the focused button (keyPressEvent); no button stands in
    // as the dialog's default for Enter typed elsewhere.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* ThresholdBox(QWidget* parent, const char* name, const char* colour, const QRect& where) {
    // Holds five zeros until showDetails fills it, and is right-aligned like the Bottom and Top
    // columns of the list.
    auto* box = Place(new QLineEdit(QStringLiteral("00000"), parent), name, where);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A widget's own style sheet wins over the skin's.
    box->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: #000000; }")
                           .arg(QLatin1String(colour)));
    return box;
}

// One watch-list column: its heading, its width in the units t.x converts, and whether its heading
// is right-aligned.
struct Column {
    const char* heading;
    double width;
    bool right;
};
// The widths add up to 5800, less than the list's 7035. Because the last section does not stretch,
// the spare width stays empty at the right. Indices 3 and 4 are the columns that setWatchList
// right-aligns.
constexpr Column kColumns[] = {{"Stock Symbol", 1200, false},
                               {"Stock Name", 2000, false},
                               {"Market", 1200, false},
                               {"Bottom", 700, true},
                               {"Top", 700, true}};

} // namespace

frmMngStock::frmMngStock(AppState& state, Services& services, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("frmMngStock"));
    setWindowTitle(QStringLiteral("Brivana Control Panel   "));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);
    // The dialog font is set before any control is made, so controls built afterwards start from
    // it.
    UseDialogFont(*this);
    // Sizes come from the logical DPI in each direction through t, and BuildControls places the
    // controls with the same conversion, so the window and its contents share one scale.
    const Twips t(logicalDpiX(), logicalDpiY());
    setFixedSize(t.x(7185), t.y(7125));
    BuildControls();

    // The logic gets this window as its view, and the view methods dereference the control
    // pointers. The controls must therefore exist before the logic is made and opened.
    logic_ = std::make_unique<ControlPanel>(state, services.web, services.messages,
                                            static_cast<ControlPanelView&>(*this));
    ApplySkin();
    // Runs last, after the skin, so anything Open puts in the controls is shown in the skinned
    // window.
    logic_->Open();
}

frmMngStock::~frmMngStock() = default;

void frmMngStock::BuildControls() {
    const Twips t(logicalDpiX(), logicalDpiY());

    // The quote source first, as it decides what a look-up finds: its list,
    // and below it a line on the chosen source's terms and limits.
    fraSource = Place(new QWidget(this), "fraSource", t.rect(45, 0, 7095, 660));
    auto* sourceCaption = new QLabel(tr("Quote source:"), fraSource);
    sourceCaption->setObjectName(QStringLiteral("lblSource"));
    sourceCaption->setTextFormat(Qt::PlainText);
    cboSource = Captioned(new QComboBox(fraSource), sourceCaption);
    cboSource->setObjectName(QStringLiteral("cboSource"));
    cboSource->setFixedHeight(t.y(315));
    lblSourceNote = new FittingLabel(fraSource);
    lblSourceNote->setObjectName(QStringLiteral("lblSourceNote"));
    lblSourceNote->setTextFormat(Qt::PlainText); // the file's words, as they are
    lblSourceNote->setFixedHeight(t.y(255));
    lblSourceNote->setAccessibleName(tr("Terms and limits of the quote source"));
    auto* sourceLayout = new QGridLayout(fraSource);
    // The caption column is at least 630 units wide, and column 1 takes all the width left, so the
    // source box and the note beneath it line up.
    sourceLayout->setContentsMargins(t.x(90), t.y(45), t.x(60), 0);
    sourceLayout->setHorizontalSpacing(t.x(90));
    sourceLayout->setVerticalSpacing(t.y(30));
    sourceLayout->setColumnMinimumWidth(0, t.x(630));
    sourceLayout->setColumnStretch(1, 1);
    sourceLayout->addWidget(sourceCaption, 0, 0);
    sourceLayout->addWidget(cboSource, 0, 1);
    sourceLayout->addWidget(lblSourceNote, 1, 1);
    // The empty third row takes any spare height, which keeps both rows at the top of the 660-unit
    // frame.
    sourceLayout->setRowStretch(2, 1);

    Frame1 = Place(new QGroupBox(QStringLiteral("Find Symbol"), this), "Frame1",
                   t.rect(45, 660, 7125, 2130));
    auto* countryCaption =
        SkinLabel(Frame1, "SkinLabel8", QStringLiteral("Country:"), t.rect(90, 270, 630, 255));
    cboCountry = Captioned(Place(new QComboBox(Frame1), "cboCountry", t.rect(720, 270, 1455, 315)),
                           countryCaption);
    auto* exchangeCaption =
        SkinLabel(Frame1, "SkinLabel9", QStringLiteral("Exchange:"), t.rect(2475, 270, 810, 255));
    cboExchange = Captioned(
        Place(new QComboBox(Frame1), "cboExchange", t.rect(3285, 270, 3750, 315)), exchangeCaption);
    auto* symbolCaption =
        SkinLabel(Frame1, "SkinLabel10", QStringLiteral("Symbol:"), t.rect(90, 720, 630, 255));
    txtStockID = Captioned(Place(new QLineEdit(Frame1), "txtStockID", t.rect(720, 720, 1455, 285)),
                           symbolCaption);
    cmdFind =
        Button(Frame1, "cmdFind", QStringLiteral("Look up Symbol"), t.rect(2475, 720, 2010, 330));
    cmdAdd = Button(Frame1, "cmdAdd", QStringLiteral("Add Stock"), t.rect(4635, 720, 1335, 330));
    SkinLabel(Frame1, "SkinLabel3", QStringLiteral("Stock Name:"), t.rect(90, 1350, 1215, 255));
    SkinLabel(Frame1, "SkinLabel4", QStringLiteral("Market:"), t.rect(3510, 1350, 1215, 255));
    sknlblStockName = ValueLabel(Frame1, "sknlblStockName", t.rect(90, 1665, 3015, 390));
    sknlblMarket = ValueLabel(Frame1, "sknlblMarket", t.rect(3510, 1665, 3015, 390));

    // The list gives up the room of the source's row.
    Frame2 = Place(new QGroupBox(this), "Frame2", t.rect(45, 2910, 7125, 4170));
    // Column widths are set once here. With a fixed geometry, the list never grows to fit longer
    // entries.
    lvStock = Place(new QTreeWidget(Frame2), "lvStock", t.rect(45, 270, 7035, 2325));
    lvStock->setRootIsDecorated(false);
    lvStock->setItemsExpandable(false);
    lvStock->setUniformRowHeights(true);
    lvStock->setAllColumnsShowFocus(true);
    lvStock->setSelectionMode(QAbstractItemView::SingleSelection);
    lvStock->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvStock->setColumnCount(int(std::size(kColumns)));
    lvStock->header()->setStretchLastSection(false);
    lvStock->header()->setSectionsMovable(false);
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        lvStock->headerItem()->setText(i, QLatin1String(kColumns[i].heading));
        if (kColumns[i].right)
            lvStock->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
        // Each column width goes through t.x, so "Stock Name" at 2000 ends up as wide relative to
        // the window as the window's own 7185.
        lvStock->header()->resizeSection(i, t.x(kColumns[i].width));
    }

    SkinLabel(Frame2, "SkinLabel7", QStringLiteral("Stock ID:"), t.rect(270, 2715, 990, 255));
    sknStockID = ValueLabel(Frame2, "sknStockID", t.rect(1260, 2715, 2970, 255));
    SkinLabel(Frame2, "SkinLabel5", QStringLiteral("Stock Name:"), t.rect(270, 3075, 990, 255));
    sknStockName = ValueLabel(Frame2, "sknStockName", t.rect(1260, 3075, 2970, 255));
    SkinLabel(Frame2, "SkinLabel6", QStringLiteral("Market:"), t.rect(270, 3435, 990, 255));
    sknMarket = ValueLabel(Frame2, "sknMarket", t.rect(1260, 3435, 2250, 255));
    cmdSave = Button(Frame2, "cmdSave", QStringLiteral("Save"), t.rect(4185, 2715, 1155, 330));
    cmdDel =
        Button(Frame2, "cmdDel", QStringLiteral("Delete Symbol"), t.rect(5445, 2715, 1605, 330));
    txtAlertBottom = Captioned(
        ThresholdBox(Frame2, "txtAlertBottom", "#ff0000", t.rect(870, 3795, 735, 285)),
        SkinLabel(Frame2, "SkinLabel1", QStringLiteral("Bottom"), t.rect(270, 3795, 555, 285)));
    txtAlertTop = Captioned(
        ThresholdBox(Frame2, "txtAlertTop", "#00ff00", t.rect(2130, 3795, 735, 285)),
        SkinLabel(Frame2, "SkinLabel2", QStringLiteral("Top"), t.rect(1755, 3795, 735, 285)));

    // The two option buttons are one group; the index is the button's id.
    optSound = new QButtonGroup(this);
    optSound->setObjectName(QStringLiteral("optSound"));
    optSound->setExclusive(true);
    // Both radio buttons carry the same object name. Only the "index" property, equal to each
    // button's id in optSound, tells them apart.
    auto* enable = Place(new QRadioButton(QStringLiteral("Enable Alert Sound"), Frame2), "optSound",
                         t.rect(3600, 3480, 1725, 195));
    auto* disable = Place(new QRadioButton(QStringLiteral("Disable Alert Sound"), Frame2),
                          "optSound", t.rect(3600, 3840, 2130, 195));
    enable->setProperty("index", 0);
    disable->setProperty("index", 1);
    optSound->addButton(enable, 0);
    optSound->addButton(disable, 1);
    cboSound = Place(new QComboBox(Frame2), "cboSound", t.rect(5445, 3480, 1455, 315));
    cboSound->setAccessibleName(QStringLiteral("Alert Sound"));
    lvStock->setAccessibleName(QStringLiteral("Watch List"));

    // Tab follows the work: choose the source, find a symbol, add it, pick it
    // in the list, set its thresholds and save them, then the sound.
    QWidget* const tabOrder[] = {cboSource, cboCountry, cboExchange,    txtStockID,  cmdFind,
                                 cmdAdd,    lvStock,    txtAlertBottom, txtAlertTop, cmdSave,
                                 cmdDel,    enable,     disable,        cboSound};
    // The loop links neighbouring pairs, (0,1), (1,2) and so on, making 13 setTabOrder calls for
    // the 14 widgets, so each widget's place follows from the one before it.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Events. `activated` is the user's choice; the program's own selecting
    // runs the handler itself (ControlPanel::LoadCountries).
    connect(cboSource, &QComboBox::activated, this, [this](int index) { cboSource_Click(index); });
    // activated fires only for the user's choice, so a country picked by selectCountry loads no
    // exchanges through this connection.
    connect(cboCountry, &QComboBox::activated, this, [this] { cboCountry_Click(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(lvStock, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvStock_ItemClick(item); });
    // Moving the selection with the keyboard counts as a click on the entry.
    connect(lvStock, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Clearing the list can change the current item to null, and setWatchList sets filling_
        // around its own selecting. Either way no ShowSymbolDetails call follows, so only the
        // user's moves reach the logic.
        if (!filling_ && item)
            lvStock_ItemClick(item);
    });
    // One entry stays selected while the list holds any.
    connect(lvStock, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Clicking the selected row with Ctrl can leave nothing selected. The current row, or else
        // the first row, is then selected again, so the list keeps a selection while it holds any
        // entries.
        if (lvStock->selectedItems().isEmpty() && lvStock->topLevelItemCount() > 0) {
            QTreeWidgetItem* keep = lvStock->currentItem();
            (keep ? keep : lvStock->topLevelItem(0))->setSelected(true);
        }
    });
    // idClicked comes only from the user's clicks. A check made in code goes through setSoundOn,
    // which calls the handler itself.
    connect(optSound, &QButtonGroup::idClicked, this, [this](int id) { optSound_Click(id); });
}

void frmMngStock::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The numeric keypad's Enter carries the keypad modifier. Masking it off lets that key count
    // as a plain Enter, while Ctrl+Enter or Shift+Enter still goes to QDialog.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (!enter || mods != Qt::NoModifier) {
        QDialog::keyPressEvent(event); // Escape closes the window
        return;
    }
    // Enter presses the focused button; in the symbol box it looks the
    // symbol up; anywhere else it does nothing.
    QWidget* focus = focusWidget();
    // A disabled button ignores Enter, and Enter in any other control does nothing at all.
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        if (button->isEnabled())
            button->click();
    } else if (focus == txtStockID && cmdFind->isEnabled()) {
        cmdFind->click();
    }
    // Accepted in every Enter case, handled or not, so the key goes no further and QDialog never
    // treats it as its own Enter.
    event->accept();
}

void frmMngStock::ApplySkin() {
    brivana::ApplySkin(*this, state_.paths.skin());
}

void frmMngStock::cboSource_Click(int index) {
    logic_->ChooseSource(index);
}
void frmMngStock::cboCountry_Click() {
    logic_->LoadExchanges();
}
void frmMngStock::cmdFind_Click() {
    logic_->LookUpSymbol();
}
void frmMngStock::cmdAdd_Click() {
    logic_->AddStock();
}
void frmMngStock::cmdDel_Click() {
    logic_->DeleteSymbol();
}
void frmMngStock::cmdSave_Click() {
    logic_->Save();
}

// Column 0 holds the symbol. Column 1 may show the "Not known to" notice in place of the name, so
// the symbol is the key handed to the logic.
void frmMngStock::lvStock_ItemClick(QTreeWidgetItem* item) {
    logic_->ShowSymbolDetails(item->text(0));
}

// Index 0 is the enable button, so the sound list can be used only while the alert sound is on.
void frmMngStock::optSound_Click(int index) {
    cboSound->setEnabled(index == 0);
}

// Appends to whatever the list already holds, with no clear first, and then widens the popup.
// countryCount counts every entry, earlier ones included.
void frmMngStock::addCountries(const QStringList& countries) {
    cboCountry->addItems(countries);
    FitPopup(cboCountry);
}
int frmMngStock::countryCount() const {
    return cboCountry->count();
}
void frmMngStock::selectCountry(int index) {
    cboCountry->setCurrentIndex(index);
}
QString frmMngStock::countryText() const {
    return cboCountry->currentText();
}

// Old exchanges are removed before the new ones are added. The first one is then made current, so
// exchangeText names a real exchange whenever the list is not empty, and is empty when it is.
void frmMngStock::setExchanges(const QStringList& exchanges) {
    cboExchange->clear();
    cboExchange->addItems(exchanges);
    FitPopup(cboExchange);
    if (cboExchange->count() > 0)
        cboExchange->setCurrentIndex(0);
}

QString frmMngStock::exchangeText() const {
    return cboExchange->currentText();
}
QString frmMngStock::typedSymbol() const {
    return txtStockID->text();
}
void frmMngStock::setTypedSymbol(const QString& symbol) {
    txtStockID->setText(symbol);
}
void frmMngStock::setLookedUpMarket(const QString& market) {
    sknlblMarket->setText(market);
}
void frmMngStock::setLookedUpName(const QString& name) {
    sknlblStockName->setText(name);
}
QString frmMngStock::lookedUpName() const {
    return sknlblStockName->text();
}
QString frmMngStock::lookedUpMarket() const {
    return sknlblMarket->text();
}

// Qt stacks override cursors, so each setBusy(true) must be matched by one setBusy(false). Two
// true calls followed by one false leave the busy cursor showing.
void frmMngStock::setBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmMngStock::setSourceChoices(const QStringList& entries) {
    cboSource->clear();
    cboSource->addItems(entries);
    FitPopup(cboSource);
}
void frmMngStock::selectSource(int index) {
    cboSource->setCurrentIndex(index);
}
// The note goes to the tooltip and the accessible description as well, so the whole text can be
// reached even where the label cannot show all of it.
void frmMngStock::setSourceNote(const QString& note) {
    lblSourceNote->setText(note);
    lblSourceNote->setToolTip(note);
    lblSourceNote->setAccessibleDescription(note);
}

void frmMngStock::setWatchList(const std::vector<WatchEntry>& entries, int selected) {
    // Held true while the list is rebuilt, so that the currentItemChanged signals raised by clear
    // and setCurrentItem do not call ShowSymbolDetails.
    filling_ = true;
    lvStock->clear();
    QList<QTreeWidgetItem*> items;
    for (const WatchEntry& e : entries) {
        auto* item = new QTreeWidgetItem({e.symbol, e.name, e.market, e.bottom, e.top});
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        // For a symbol the source does not know, the symbol, market and thresholds stay. Column 1
        // shows the notice in italics instead of the stored name, and every column's tooltip,
        // along with the accessible text, says why.
        if (!e.unknownTo.isEmpty()) {
            // In the list only, in place of the stored name, until the next check.
            const QString said = tr("Not known to %1").arg(e.unknownTo);
            const QString why =
                tr("%1 does not know the symbol %2, so the banner shows no quote for it.")
                    .arg(e.unknownTo, e.symbol);
            item->setText(1, said);
            QFont slanted = item->font(1);
            slanted.setItalic(true);
            item->setFont(1, slanted);
            for (int column = 0; column < int(std::size(kColumns)); ++column)
                item->setToolTip(column, why);
            item->setData(1, Qt::AccessibleTextRole, said);
            item->setData(1, Qt::AccessibleDescriptionRole, why);
        }
        items << item;
    }
    lvStock->addTopLevelItems(items);
    // An index out of range, -1 included, makes no row current or selected here.
    if (selected >= 0 && selected < items.size()) {
        QTreeWidgetItem* chosen = items[selected];
        lvStock->setCurrentItem(chosen);
        chosen->setSelected(true);
        lvStock->scrollToItem(chosen);
    }
    filling_ = false;
}

// Falls back step by step: the selected row, else the current row, else the first row. Only an
// empty list yields no entry, and the value is always the symbol from column 0.
std::optional<QString> frmMngStock::selectedEntry() const {
    if (lvStock->topLevelItemCount() == 0)
        return std::nullopt;
    const auto selected = lvStock->selectedItems();
    QTreeWidgetItem* item = selected.isEmpty() ? lvStock->currentItem() : selected.first();
    return (item ? item : lvStock->topLevelItem(0))->text(0);
}

// The threshold boxes get the stored text unchanged. bottomText and topText then return whatever
// the user has typed since.
void frmMngStock::showDetails(const WatchEntry& d) {
    sknStockID->setText(d.symbol);
    sknStockName->setText(d.name);
    sknMarket->setText(d.market);
    txtAlertTop->setText(d.top);
    txtAlertBottom->setText(d.bottom);
}

QString frmMngStock::shownSymbol() const {
    return sknStockID->text();
}
QString frmMngStock::bottomText() const {
    return txtAlertBottom->text();
}
QString frmMngStock::topText() const {
    return txtAlertTop->text();
}
QLocale frmMngStock::numberLocale() const {
    // locale() is inherited from the parent widget or from the application default, unless one was
    // set on this window.
    return locale(); // the desktop's, unless the window was given another
}

void frmMngStock::setSoundChoices(const QStringList& files) {
    cboSound->clear();
    cboSound->addItems(files);
}

void frmMngStock::setSoundOn(bool on) {
    // setChecked from code emits no idClicked, so the handler is called here to keep the sound
    // list's enabled state matched to the switch.
    optSound->button(on ? 0 : 1)->setChecked(true);
    optSound_Click(on ? 0 : 1); // choosing a button by the program raises its Click
}

bool frmMngStock::soundOn() const {
    // Reads only the first button. Before any setSoundOn neither button may be checked, and the
    // sound then counts as off.
    return optSound->button(0)->isChecked();
}
void frmMngStock::selectSound(int index) {
    cboSound->setCurrentIndex(index);
}
QString frmMngStock::soundText() const {
    return cboSound->currentText();
}

void OpenControlPanel(AppState& state, Services& services, QWidget* banner,
                      const std::function<void(QWidget*)>& opened) {
    // With no stock database, no window is made and opened is never called.
    if (!state.StockDatabase)
        return;
    // The banner may go away while the panel is open (the tray's exit): the
    // guard then knows the panel went with it.
    QPointer<frmMngStock> panel = new frmMngStock(state, services, banner);
    // The callback receives the panel before exec starts, while the window is built but not yet
    // shown.
    if (opened)
        opened(panel);
    panel->exec();
    // If the banner was destroyed during exec, the panel went with it as its child and the guard
    // is null. Deleting null does nothing, so this line deletes the panel only while it still
    // exists.
    delete panel.data();
}

} // namespace brivana
