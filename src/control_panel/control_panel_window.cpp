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
using panel_controls::kColumns;
using panel_controls::kNameColumn;
using panel_controls::ListBox;
using panel_controls::Named;
using panel_controls::SizeColumn;
using panel_controls::SkinLabel;
using panel_controls::ThresholdBox;
using panel_controls::ValueLabel;
using panel_controls::WatchList;

ControlPanelWindow::ControlPanelWindow(AppState& state, Services& services, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("frmMngStock"));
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
    auto* content = Named(new QWidget(this), "fraContent");

    // The quote source first, as it decides what a look-up finds: its list,
    // and below it a line on the chosen source's terms and limits.
    fraSource = Named(new QWidget(content), "fraSource");
    auto* sourceCaption = SkinLabel(fraSource, "lblSource", tr("Quote source:"));
    cboSource = Captioned(ListBox(fraSource, "cboSource"), sourceCaption);
    // The whole row: the skin's frame leaves a box sized to its entry short of
    // room for the last letters.
    cboSource->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lblSourceNote = Named(new FittingLabel(fraSource), "lblSourceNote");
    lblSourceNote->setTextFormat(Qt::PlainText); // the file's words, as they are
    lblSourceNote->setAccessibleName(tr("Terms and limits of the quote source"));
    lblSourceNote->setMinimumWidth(fontMetrics().averageCharWidth() * 20);
    lblSourceNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* sourceLayout = new QGridLayout(fraSource);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->addWidget(sourceCaption, 0, 0);
    sourceLayout->addWidget(cboSource, 0, 1);
    sourceLayout->addWidget(lblSourceNote, 1, 1);
    sourceLayout->setColumnStretch(1, 1);

    // Finding a symbol: the market, the symbol and its look-up, and what the
    // look-up found.
    Frame1 = Named(new QGroupBox(tr("Find Symbol"), content), "Frame1");
    auto* countryCaption = SkinLabel(Frame1, "SkinLabel8", tr("Country:"));
    cboCountry = Captioned(ListBox(Frame1, "cboCountry"), countryCaption);
    auto* exchangeCaption = SkinLabel(Frame1, "SkinLabel9", tr("Exchange:"));
    cboExchange = Captioned(ListBox(Frame1, "cboExchange"), exchangeCaption);
    auto* symbolCaption = SkinLabel(Frame1, "SkinLabel10", tr("Symbol:"));
    txtStockID = Captioned(Named(new QLineEdit(Frame1), "txtStockID"), symbolCaption);
    cmdFind = Button(Frame1, "cmdFind", tr("Look up Symbol"));
    cmdAdd = Button(Frame1, "cmdAdd", tr("Add Stock"));
    auto* nameCaption = SkinLabel(Frame1, "SkinLabel3", tr("Stock Name:"));
    auto* marketCaption = SkinLabel(Frame1, "SkinLabel4", tr("Market:"));
    sknlblStockName = ValueLabel(Frame1, "sknlblStockName", 2, 24);
    sknlblMarket = ValueLabel(Frame1, "sknlblMarket", 2, 24);
    // An exchange's name may be long: the box has a row of its own.
    cboExchange->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* symbol = new QHBoxLayout;
    symbol->addWidget(txtStockID);
    symbol->addWidget(cmdFind);
    symbol->addWidget(cmdAdd);
    symbol->addStretch(1);
    auto* found = new QGridLayout;
    found->setContentsMargins(0, 0, 0, 0);
    found->setVerticalSpacing(0);
    found->addWidget(nameCaption, 0, 0);
    found->addWidget(marketCaption, 0, 1);
    found->addWidget(sknlblStockName, 1, 0);
    found->addWidget(sknlblMarket, 1, 1);
    found->setColumnStretch(0, 1);
    found->setColumnStretch(1, 1);
    auto* findLayout = new QGridLayout(Frame1);
    findLayout->addWidget(countryCaption, 0, 0);
    findLayout->addWidget(cboCountry, 0, 1, Qt::AlignLeft);
    findLayout->addWidget(exchangeCaption, 1, 0);
    findLayout->addWidget(cboExchange, 1, 1);
    findLayout->addWidget(symbolCaption, 2, 0);
    findLayout->addLayout(symbol, 2, 1);
    findLayout->addLayout(found, 3, 0, 1, 2);
    findLayout->setColumnStretch(1, 1);

    // The watch list, the selected symbol's details and thresholds, and the
    // alert sound.
    Frame2 = Named(new QGroupBox(content), "Frame2");
    auto* watchList = Named(new WatchList(Frame2, kNameColumn), "lvStock");
    lvStock = watchList;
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
        lvStock->headerItem()->setText(i, tr(kColumns[i].heading));
        if (kColumns[i].right)
            lvStock->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The name takes the width the other columns leave, room for a short
    // name at least.
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        SizeColumn(lvStock, i, i == kNameColumn ? QStringLiteral("Wwwwwwwwww Wwwww") : QString());
    watchList->nameRoom = lvStock->header()->sectionSize(kNameColumn);
    lvStock->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    lvStock->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    lvStock->setMinimumHeight(lvStock->header()->sizeHint().height() +
                              3 * (fontMetrics().height() + 4));

    auto* idCaption = SkinLabel(Frame2, "SkinLabel7", tr("Stock ID:"));
    sknStockID = ValueLabel(Frame2, "sknStockID", 1, 30);
    auto* detailNameCaption = SkinLabel(Frame2, "SkinLabel5", tr("Stock Name:"));
    sknStockName = ValueLabel(Frame2, "sknStockName", 1, 30);
    auto* detailMarketCaption = SkinLabel(Frame2, "SkinLabel6", tr("Market:"));
    sknMarket = ValueLabel(Frame2, "sknMarket", 1, 30);
    cmdSave = Button(Frame2, "cmdSave", tr("Save"));
    cmdDel = Button(Frame2, "cmdDel", tr("Delete Symbol"));
    auto* bottomCaption = SkinLabel(Frame2, "SkinLabel1", tr("Bottom"));
    txtAlertBottom = Captioned(ThresholdBox(Frame2, "txtAlertBottom", "#ff0000"), bottomCaption);
    auto* topCaption = SkinLabel(Frame2, "SkinLabel2", tr("Top"));
    txtAlertTop = Captioned(ThresholdBox(Frame2, "txtAlertTop", "#00ff00"), topCaption);

    // The two option buttons are one group; the index is the button's id.
    optSound = new QButtonGroup(this);
    optSound->setObjectName(QStringLiteral("optSound"));
    optSound->setExclusive(true);
    auto* enable = Named(new QRadioButton(tr("Enable Alert Sound"), Frame2), "optSound");
    auto* disable = Named(new QRadioButton(tr("Disable Alert Sound"), Frame2), "optSound");
    enable->setProperty("index", 0);
    disable->setProperty("index", 1);
    optSound->addButton(enable, 0);
    optSound->addButton(disable, 1);
    cboSound = ListBox(Frame2, "cboSound");
    cboSound->setAccessibleName(tr("Alert Sound"));
    lvStock->setAccessibleName(tr("Watch List"));

    auto* details = new QGridLayout;
    details->setContentsMargins(0, 0, 0, 0);
    details->addWidget(idCaption, 0, 0);
    details->addWidget(sknStockID, 0, 1);
    details->addWidget(detailNameCaption, 1, 0);
    details->addWidget(sknStockName, 1, 1);
    details->addWidget(detailMarketCaption, 2, 0);
    details->addWidget(sknMarket, 2, 1);
    auto* thresholds = new QHBoxLayout;
    thresholds->addWidget(bottomCaption);
    thresholds->addWidget(txtAlertBottom);
    thresholds->addSpacing(fontMetrics().averageCharWidth() * 2);
    thresholds->addWidget(topCaption);
    thresholds->addWidget(txtAlertTop);
    thresholds->addStretch(1);
    details->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdDel);
    auto* sound = new QGridLayout;
    sound->setContentsMargins(0, 0, 0, 0);
    sound->addLayout(buttons, 0, 0, 1, 2, Qt::AlignRight);
    sound->addWidget(enable, 1, 0);
    sound->addWidget(cboSound, 1, 1);
    sound->addWidget(disable, 2, 0);
    sound->setRowStretch(3, 1);
    auto* listLayout = new QGridLayout(Frame2);
    listLayout->addWidget(lvStock, 0, 0, 1, 2);
    listLayout->addLayout(details, 1, 0);
    listLayout->addLayout(sound, 1, 1, Qt::AlignTop);
    // The thresholds below, across the frame: on a narrow screen the details
    // and the sound setting still stand side by side.
    listLayout->addLayout(thresholds, 2, 0, 1, 2);
    listLayout->setColumnStretch(0, 1);
    listLayout->setRowStretch(0, 1);

    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(fraSource);
    contentLayout->addWidget(Frame1);
    contentLayout->addWidget(Frame2, 1);
    PutInScrollArea(*this, content);

    // Tab follows the work: choose the source, find a symbol, add it, pick it
    // in the list, set its thresholds and save them, then the sound.
    QWidget* const tabOrder[] = {cboSource, cboCountry, cboExchange,    txtStockID,  cmdFind,
                                 cmdAdd,    lvStock,    txtAlertBottom, txtAlertTop, cmdSave,
                                 cmdDel,    enable,     disable,        cboSound};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Events. `activated` is the user's choice; the program's own selecting
    // runs the handler itself (ControlPanel::LoadCountries).
    connect(cboSource, &QComboBox::activated, this, [this](int index) { cboSource_Click(index); });
    connect(cboCountry, &QComboBox::activated, this, [this] { cboCountry_Click(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(lvStock, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvStock_ItemClick(item); });
    // Moving the selection with the keyboard counts as a click on the entry.
    connect(lvStock, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!filling_ && item)
            lvStock_ItemClick(item);
    });
    // One entry stays selected while the list holds any.
    connect(lvStock, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (lvStock->selectedItems().isEmpty() && lvStock->topLevelItemCount() > 0) {
            QTreeWidgetItem* keep = lvStock->currentItem();
            (keep ? keep : lvStock->topLevelItem(0))->setSelected(true);
        }
    });
    connect(optSound, &QButtonGroup::idClicked, this, [this](int id) { optSound_Click(id); });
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
    } else if (focus == txtStockID && cmdFind->isEnabled()) {
        cmdFind->click();
    }
    event->accept();
}

void ControlPanelWindow::ApplySkin() {
    brivana::ApplySkin(*this, state_.paths.skin());
}

void ControlPanelWindow::cboSource_Click(int index) {
    logic_->ChooseSource(index);
}
void ControlPanelWindow::cboCountry_Click() {
    logic_->LoadExchanges();
}
void ControlPanelWindow::cmdFind_Click() {
    logic_->LookUpSymbol();
}
void ControlPanelWindow::cmdAdd_Click() {
    logic_->AddStock();
}
void ControlPanelWindow::cmdDel_Click() {
    logic_->DeleteSymbol();
}
void ControlPanelWindow::cmdSave_Click() {
    logic_->Save();
}

void ControlPanelWindow::lvStock_ItemClick(QTreeWidgetItem* item) {
    logic_->ShowSymbolDetails(item->text(0));
}

void ControlPanelWindow::optSound_Click(int index) {
    cboSound->setEnabled(index == 0);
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
