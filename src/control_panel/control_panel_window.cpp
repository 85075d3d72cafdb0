// The control panel window: its controls built and laid out, the keyboard,
// and the user's events handed to the logic (ControlPanel).
#include "control_panel/control_panel_window.h"

#include "app/app_state.h"
#include "app/services.h"
#include "control_panel/control_panel_controls.h"
#include "platform/qt/dialog_look.h"
#include "platform/qt/fitting_label.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <iterator>

namespace brivana {

using panel_controls::Button;
using panel_controls::Captioned;
using panel_controls::CaptionLabel;
using panel_controls::kColumns;
using panel_controls::kNameColumn;
using panel_controls::ListBox;
using panel_controls::Named;
using panel_controls::SizeColumn;
using panel_controls::ThresholdBox;
using panel_controls::ValueLabel;
using panel_controls::WatchList;

ControlPanelWindow::ControlPanelWindow(AppState& state, Services& services, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("controlPanel"));
    // The title is not translated: scripts and the desktop's own rules find
    // the window by it.
    setWindowTitle(QStringLiteral("Brivana Control Panel   "));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);
    BuildControls();

    logic_ = std::make_unique<ControlPanel>(state, services.web, services.messages,
                                            static_cast<ControlPanelView&>(*this));
    ApplySkin();
    logic_->Open();
}

ControlPanelWindow::~ControlPanelWindow() = default;

void ControlPanelWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        FitOnScreen(*this);
    QDialog::showEvent(event);
}

void ControlPanelWindow::BuildControls() {
    auto* content = Named(new QWidget(this), "content");

    // The quote source first, as it decides what a look-up finds: its list,
    // and below it a line on the chosen source's terms and limits.
    sourceSection = Named(new QWidget(content), "sourceSection");
    auto* sourceCaption = CaptionLabel(sourceSection, "sourceCaption", tr("Quote source:"));
    sourceList = Captioned(ListBox(sourceSection, "sourceList"), sourceCaption);
    // The whole row: the skin's frame leaves a box sized to its entry short of
    // room for the last letters.
    sourceList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sourceNote = Named(new FittingLabel(sourceSection), "sourceNote");
    sourceNote->setTextFormat(Qt::PlainText); // the file's words, as they are
    sourceNote->setAccessibleName(tr("Terms and limits of the quote source"));
    sourceNote->setMinimumWidth(fontMetrics().averageCharWidth() * 20);
    sourceNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* sourceLayout = new QGridLayout(sourceSection);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->addWidget(sourceCaption, 0, 0);
    sourceLayout->addWidget(sourceList, 0, 1);
    sourceLayout->addWidget(sourceNote, 1, 1);
    sourceLayout->setColumnStretch(1, 1);

    // Finding a symbol: the market, the symbol and its look-up, and what the
    // look-up found.
    findSymbolGroup = Named(new QGroupBox(tr("Find Symbol"), content), "findSymbolGroup");
    auto* countryCaption = CaptionLabel(findSymbolGroup, "countryCaption", tr("Country:"));
    countryList = Captioned(ListBox(findSymbolGroup, "countryList"), countryCaption);
    auto* exchangeCaption = CaptionLabel(findSymbolGroup, "exchangeCaption", tr("Exchange:"));
    exchangeList = Captioned(ListBox(findSymbolGroup, "exchangeList"), exchangeCaption);
    auto* symbolCaption = CaptionLabel(findSymbolGroup, "symbolCaption", tr("Symbol:"));
    symbolBox = Captioned(Named(new QLineEdit(findSymbolGroup), "symbolBox"), symbolCaption);
    lookUpButton = Button(findSymbolGroup, "lookUpButton", tr("Look up Symbol"));
    addButton = Button(findSymbolGroup, "addButton", tr("Add Stock"));
    auto* foundNameCaption = CaptionLabel(findSymbolGroup, "foundNameCaption", tr("Stock Name:"));
    auto* foundMarketCaption = CaptionLabel(findSymbolGroup, "foundMarketCaption", tr("Market:"));
    foundName = ValueLabel(findSymbolGroup, "foundName", 2, 24);
    foundMarket = ValueLabel(findSymbolGroup, "foundMarket", 2, 24);
    // An exchange's name may be long: the box has a row of its own.
    exchangeList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* symbol = new QHBoxLayout;
    symbol->addWidget(symbolBox);
    symbol->addWidget(lookUpButton);
    symbol->addWidget(addButton);
    symbol->addStretch(1);
    auto* found = new QGridLayout;
    found->setContentsMargins(0, 0, 0, 0);
    found->setVerticalSpacing(0);
    found->addWidget(foundNameCaption, 0, 0);
    found->addWidget(foundMarketCaption, 0, 1);
    found->addWidget(foundName, 1, 0);
    found->addWidget(foundMarket, 1, 1);
    found->setColumnStretch(0, 1);
    found->setColumnStretch(1, 1);
    auto* findLayout = new QGridLayout(findSymbolGroup);
    findLayout->addWidget(countryCaption, 0, 0);
    findLayout->addWidget(countryList, 0, 1, Qt::AlignLeft);
    findLayout->addWidget(exchangeCaption, 1, 0);
    findLayout->addWidget(exchangeList, 1, 1);
    findLayout->addWidget(symbolCaption, 2, 0);
    findLayout->addLayout(symbol, 2, 1);
    findLayout->addLayout(found, 3, 0, 1, 2);
    findLayout->setColumnStretch(1, 1);

    // The watch list, the selected symbol's details and thresholds, and the
    // alert sound.
    watchListGroup = Named(new QGroupBox(content), "watchListGroup");
    auto* list = Named(new WatchList(watchListGroup, kNameColumn), "watchList");
    watchList = list;
    watchList->setRootIsDecorated(false);
    watchList->setItemsExpandable(false);
    watchList->setUniformRowHeights(true);
    watchList->setAllColumnsShowFocus(true);
    watchList->setSelectionMode(QAbstractItemView::SingleSelection);
    watchList->setSelectionBehavior(QAbstractItemView::SelectRows);
    watchList->setColumnCount(int(std::size(kColumns)));
    watchList->header()->setStretchLastSection(false);
    watchList->header()->setSectionsMovable(false);
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        watchList->headerItem()->setText(i, tr(kColumns[i].heading));
        if (kColumns[i].right)
            watchList->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The name takes the width the other columns leave, room for a short
    // name at least.
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        SizeColumn(watchList, i, i == kNameColumn ? QStringLiteral("Wwwwwwwwww Wwwww") : QString());
    list->nameRoom = watchList->header()->sectionSize(kNameColumn);
    watchList->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    watchList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    watchList->setMinimumHeight(watchList->header()->sizeHint().height() +
                                3 * (fontMetrics().height() + 4));

    auto* detailSymbolCaption =
        CaptionLabel(watchListGroup, "detailSymbolCaption", tr("Stock ID:"));
    detailSymbol = ValueLabel(watchListGroup, "detailSymbol", 1, 30);
    auto* detailNameCaption = CaptionLabel(watchListGroup, "detailNameCaption", tr("Stock Name:"));
    detailName = ValueLabel(watchListGroup, "detailName", 1, 30);
    auto* detailMarketCaption = CaptionLabel(watchListGroup, "detailMarketCaption", tr("Market:"));
    detailMarket = ValueLabel(watchListGroup, "detailMarket", 1, 30);
    saveButton = Button(watchListGroup, "saveButton", tr("Save"));
    deleteButton = Button(watchListGroup, "deleteButton", tr("Delete Symbol"));
    auto* bottomCaption = CaptionLabel(watchListGroup, "bottomCaption", tr("Bottom"));
    bottomThreshold =
        Captioned(ThresholdBox(watchListGroup, "bottomThreshold", "#ff0000"), bottomCaption);
    auto* topCaption = CaptionLabel(watchListGroup, "topCaption", tr("Top"));
    topThreshold = Captioned(ThresholdBox(watchListGroup, "topThreshold", "#00ff00"), topCaption);

    // The two option buttons are one group; the index is the button's id.
    soundSwitch = new QButtonGroup(this);
    soundSwitch->setObjectName(QStringLiteral("soundSwitch"));
    soundSwitch->setExclusive(true);
    auto* enable = Named(new QRadioButton(tr("Enable Alert Sound"), watchListGroup), "soundSwitch");
    auto* disable =
        Named(new QRadioButton(tr("Disable Alert Sound"), watchListGroup), "soundSwitch");
    enable->setProperty("index", 0);
    disable->setProperty("index", 1);
    soundSwitch->addButton(enable, 0);
    soundSwitch->addButton(disable, 1);
    soundList = ListBox(watchListGroup, "soundList");
    soundList->setAccessibleName(tr("Alert Sound"));
    watchList->setAccessibleName(tr("Watch List"));

    auto* details = new QGridLayout;
    details->setContentsMargins(0, 0, 0, 0);
    details->addWidget(detailSymbolCaption, 0, 0);
    details->addWidget(detailSymbol, 0, 1);
    details->addWidget(detailNameCaption, 1, 0);
    details->addWidget(detailName, 1, 1);
    details->addWidget(detailMarketCaption, 2, 0);
    details->addWidget(detailMarket, 2, 1);
    auto* thresholds = new QHBoxLayout;
    thresholds->addWidget(bottomCaption);
    thresholds->addWidget(bottomThreshold);
    thresholds->addSpacing(fontMetrics().averageCharWidth() * 2);
    thresholds->addWidget(topCaption);
    thresholds->addWidget(topThreshold);
    thresholds->addStretch(1);
    details->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton);
    buttons->addWidget(deleteButton);
    auto* sound = new QGridLayout;
    sound->setContentsMargins(0, 0, 0, 0);
    sound->addLayout(buttons, 0, 0, 1, 2, Qt::AlignRight);
    sound->addWidget(enable, 1, 0);
    sound->addWidget(soundList, 1, 1);
    sound->addWidget(disable, 2, 0);
    sound->setRowStretch(3, 1);
    auto* listLayout = new QGridLayout(watchListGroup);
    listLayout->addWidget(watchList, 0, 0, 1, 2);
    listLayout->addLayout(details, 1, 0);
    listLayout->addLayout(sound, 1, 1, Qt::AlignTop);
    // The thresholds below, across the frame: on a narrow screen the details
    // and the sound setting still stand side by side.
    listLayout->addLayout(thresholds, 2, 0, 1, 2);
    listLayout->setColumnStretch(0, 1);
    listLayout->setRowStretch(0, 1);

    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(sourceSection);
    contentLayout->addWidget(findSymbolGroup);
    contentLayout->addWidget(watchListGroup, 1);
    PutInScrollArea(*this, content);

    // Tab follows the work: choose the source, find a symbol, add it, pick it
    // in the list, set its thresholds and save them, then the sound.
    QWidget* const tabOrder[] = {sourceList,   countryList, exchangeList, symbolBox,
                                 lookUpButton, addButton,   watchList,    bottomThreshold,
                                 topThreshold, saveButton,  deleteButton, enable,
                                 disable,      soundList};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Events. `activated` is the user's choice; the program's own selecting
    // runs the handler itself (ControlPanel::LoadCountries).
    connect(sourceList, &QComboBox::activated, this,
            [this](int index) { sourceList_Click(index); });
    connect(countryList, &QComboBox::activated, this, [this] { countryList_Click(); });
    connect(lookUpButton, &QPushButton::clicked, this, [this] { lookUpButton_Click(); });
    connect(addButton, &QPushButton::clicked, this, [this] { addButton_Click(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { deleteButton_Click(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { saveButton_Click(); });
    connect(watchList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { watchList_ItemClick(item); });
    // Moving the selection with the keyboard counts as a click on the entry.
    connect(watchList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!filling_ && item)
            watchList_ItemClick(item);
    });
    // One entry stays selected while the list holds any.
    connect(watchList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (watchList->selectedItems().isEmpty() && watchList->topLevelItemCount() > 0) {
            QTreeWidgetItem* keep = watchList->currentItem();
            (keep ? keep : watchList->topLevelItem(0))->setSelected(true);
        }
    });
    connect(soundSwitch, &QButtonGroup::idClicked, this, [this](int id) { soundSwitch_Click(id); });
}

void ControlPanelWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (!enter || mods != Qt::NoModifier) {
        QDialog::keyPressEvent(event); // Escape closes the window
        return;
    }
    // Enter presses the focused button; in the symbol box it looks the
    // symbol up; anywhere else it does nothing.
    QWidget* focus = focusWidget();
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        if (button->isEnabled())
            button->click();
    } else if (focus == symbolBox && lookUpButton->isEnabled()) {
        lookUpButton->click();
    }
    event->accept();
}

void ControlPanelWindow::ApplySkin() {
    brivana::ApplySkin(*this, state_.paths.skin());
}

void ControlPanelWindow::sourceList_Click(int index) {
    logic_->ChooseSource(index);
}
void ControlPanelWindow::countryList_Click() {
    logic_->LoadExchanges();
}
void ControlPanelWindow::lookUpButton_Click() {
    logic_->LookUpSymbol();
}
void ControlPanelWindow::addButton_Click() {
    logic_->AddStock();
}
void ControlPanelWindow::deleteButton_Click() {
    logic_->DeleteSymbol();
}
void ControlPanelWindow::saveButton_Click() {
    logic_->Save();
}

void ControlPanelWindow::watchList_ItemClick(QTreeWidgetItem* item) {
    logic_->ShowSymbolDetails(item->text(0));
}

void ControlPanelWindow::soundSwitch_Click(int index) {
    soundList->setEnabled(index == 0);
}

void OpenControlPanel(AppState& state, Services& services, QWidget* banner,
                      const std::function<void(QWidget*)>& opened) {
    if (!state.StockDatabase)
        return;
    // The banner may go away while the panel is open (the tray's exit): the
    // guard then knows the panel went with it.
    QPointer<ControlPanelWindow> panel = new ControlPanelWindow(state, services, banner);
    if (opened)
        opened(panel);
    panel->exec();
    delete panel.data();
}

} // namespace brivana
