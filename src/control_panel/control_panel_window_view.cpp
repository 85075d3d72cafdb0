// The control panel window as the logic sees it (ControlPanelView): the
// look-up's controls, the choice of source, the watch list and the selected
// symbol's details, and the alert sound.
#include "control_panel/control_panel_window.h"

#include "control_panel/control_panel_controls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <iterator>

namespace brivana {

using panel_controls::FitPopup;
using panel_controls::kColumns;
using panel_controls::kNameColumn;

void ControlPanelWindow::addCountries(const QStringList& countries) {
    cboCountry->addItems(countries);
    FitPopup(cboCountry);
}
int ControlPanelWindow::countryCount() const {
    return cboCountry->count();
}
void ControlPanelWindow::selectCountry(int index) {
    cboCountry->setCurrentIndex(index);
}
QString ControlPanelWindow::countryText() const {
    return cboCountry->currentText();
}

void ControlPanelWindow::setExchanges(const QStringList& exchanges) {
    cboExchange->clear();
    cboExchange->addItems(exchanges);
    FitPopup(cboExchange);
    if (cboExchange->count() > 0)
        cboExchange->setCurrentIndex(0);
}

QString ControlPanelWindow::exchangeText() const {
    return cboExchange->currentText();
}
QString ControlPanelWindow::typedSymbol() const {
    return txtStockID->text();
}
void ControlPanelWindow::setTypedSymbol(const QString& symbol) {
    txtStockID->setText(symbol);
}
void ControlPanelWindow::setLookedUpMarket(const QString& market) {
    sknlblMarket->setText(market);
}
void ControlPanelWindow::setLookedUpName(const QString& name) {
    sknlblStockName->setText(name);
}
QString ControlPanelWindow::lookedUpName() const {
    return sknlblStockName->text();
}
QString ControlPanelWindow::lookedUpMarket() const {
    return sknlblMarket->text();
}

void ControlPanelWindow::setBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void ControlPanelWindow::setSourceChoices(const QStringList& entries) {
    cboSource->clear();
    cboSource->addItems(entries);
    FitPopup(cboSource);
}
void ControlPanelWindow::selectSource(int index) {
    cboSource->setCurrentIndex(index);
}
void ControlPanelWindow::setSourceNote(const QString& note) {
    lblSourceNote->setText(note);
    lblSourceNote->setToolTip(note);
    lblSourceNote->setAccessibleDescription(note);
}

void ControlPanelWindow::setWatchList(const std::vector<WatchEntry>& entries, int selected) {
    filling_ = true;
    lvStock->clear();
    QList<QTreeWidgetItem*> items;
    for (const WatchEntry& e : entries) {
        auto* item = new QTreeWidgetItem({e.symbol, e.name, e.market, e.bottom, e.top});
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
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
    // Every value whole: a column grows to its longest entry.
    const QAbstractItemView* view = lvStock;
    for (int column = 0; column < int(std::size(kColumns)); ++column) {
        const int wanted = view->sizeHintForColumn(column);
        if (column != kNameColumn && lvStock->header()->sectionSize(column) < wanted)
            lvStock->header()->resizeSection(column, wanted);
    }
    lvStock->updateGeometry(); // the list asks for the room of its columns
    if (selected >= 0 && selected < items.size()) {
        QTreeWidgetItem* chosen = items[selected];
        lvStock->setCurrentItem(chosen);
        chosen->setSelected(true);
        lvStock->scrollToItem(chosen);
    }
    filling_ = false;
}

std::optional<QString> ControlPanelWindow::selectedEntry() const {
    if (lvStock->topLevelItemCount() == 0)
        return std::nullopt;
    const auto selected = lvStock->selectedItems();
    QTreeWidgetItem* item = selected.isEmpty() ? lvStock->currentItem() : selected.first();
    return (item ? item : lvStock->topLevelItem(0))->text(0);
}

void ControlPanelWindow::showDetails(const WatchEntry& d) {
    sknStockID->setText(d.symbol);
    sknStockName->setText(d.name);
    sknMarket->setText(d.market);
    txtAlertTop->setText(d.top);
    txtAlertBottom->setText(d.bottom);
}

QString ControlPanelWindow::shownSymbol() const {
    return sknStockID->text();
}
QString ControlPanelWindow::bottomText() const {
    return txtAlertBottom->text();
}
QString ControlPanelWindow::topText() const {
    return txtAlertTop->text();
}
QLocale ControlPanelWindow::numberLocale() const {
    return locale(); // the desktop's, unless the window was given another
}

void ControlPanelWindow::setSoundChoices(const QStringList& files) {
    cboSound->clear();
    cboSound->addItems(files);
}

void ControlPanelWindow::setSoundOn(bool on) {
    optSound->button(on ? 0 : 1)->setChecked(true);
    optSound_Click(on ? 0 : 1); // choosing a button by the program raises its Click
}

bool ControlPanelWindow::soundOn() const {
    return optSound->button(0)->isChecked();
}
void ControlPanelWindow::selectSound(int index) {
    cboSound->setCurrentIndex(index);
}
QString ControlPanelWindow::soundText() const {
    return cboSound->currentText();
}

} // namespace brivana
