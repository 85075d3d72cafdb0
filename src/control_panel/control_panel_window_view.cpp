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
    countryList->addItems(countries);
    FitPopup(countryList);
}
int ControlPanelWindow::countryCount() const {
    return countryList->count();
}
void ControlPanelWindow::selectCountry(int index) {
    countryList->setCurrentIndex(index);
}
QString ControlPanelWindow::countryText() const {
    return countryList->currentText();
}

void ControlPanelWindow::setExchanges(const QStringList& exchanges) {
    exchangeList->clear();
    exchangeList->addItems(exchanges);
    FitPopup(exchangeList);
    if (exchangeList->count() > 0)
        exchangeList->setCurrentIndex(0);
}

QString ControlPanelWindow::exchangeText() const {
    return exchangeList->currentText();
}
QString ControlPanelWindow::typedSymbol() const {
    return symbolBox->text();
}
void ControlPanelWindow::setTypedSymbol(const QString& symbol) {
    symbolBox->setText(symbol);
}
void ControlPanelWindow::setLookedUpMarket(const QString& market) {
    foundMarket->setText(market);
}
void ControlPanelWindow::setLookedUpName(const QString& name) {
    foundName->setText(name);
}
QString ControlPanelWindow::lookedUpName() const {
    return foundName->text();
}
QString ControlPanelWindow::lookedUpMarket() const {
    return foundMarket->text();
}

void ControlPanelWindow::setBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void ControlPanelWindow::setSourceChoices(const QStringList& entries) {
    sourceList->clear();
    sourceList->addItems(entries);
    FitPopup(sourceList);
}
void ControlPanelWindow::selectSource(int index) {
    sourceList->setCurrentIndex(index);
}
void ControlPanelWindow::setSourceNote(const QString& note) {
    sourceNote->setText(note);
    sourceNote->setToolTip(note);
    sourceNote->setAccessibleDescription(note);
}

void ControlPanelWindow::setWatchList(const std::vector<WatchEntry>& entries, int selected) {
    filling_ = true;
    watchList->clear();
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
    watchList->addTopLevelItems(items);
    // Every value whole: a column grows to its longest entry.
    const QAbstractItemView* view = watchList;
    for (int column = 0; column < int(std::size(kColumns)); ++column) {
        const int wanted = view->sizeHintForColumn(column);
        if (column != kNameColumn && watchList->header()->sectionSize(column) < wanted)
            watchList->header()->resizeSection(column, wanted);
    }
    watchList->updateGeometry(); // the list asks for the room of its columns
    if (selected >= 0 && selected < items.size()) {
        QTreeWidgetItem* chosen = items[selected];
        watchList->setCurrentItem(chosen);
        chosen->setSelected(true);
        watchList->scrollToItem(chosen);
    }
    filling_ = false;
}

std::optional<QString> ControlPanelWindow::selectedEntry() const {
    if (watchList->topLevelItemCount() == 0)
        return std::nullopt;
    const auto selected = watchList->selectedItems();
    QTreeWidgetItem* item = selected.isEmpty() ? watchList->currentItem() : selected.first();
    return (item ? item : watchList->topLevelItem(0))->text(0);
}

void ControlPanelWindow::showDetails(const WatchEntry& d) {
    detailSymbol->setText(d.symbol);
    detailName->setText(d.name);
    detailMarket->setText(d.market);
    topThreshold->setText(d.top);
    bottomThreshold->setText(d.bottom);
}

QString ControlPanelWindow::shownSymbol() const {
    return detailSymbol->text();
}
QString ControlPanelWindow::bottomText() const {
    return bottomThreshold->text();
}
QString ControlPanelWindow::topText() const {
    return topThreshold->text();
}
QLocale ControlPanelWindow::numberLocale() const {
    return locale(); // the desktop's, unless the window was given another
}

void ControlPanelWindow::setSoundChoices(const QStringList& files) {
    soundList->clear();
    soundList->addItems(files);
}

void ControlPanelWindow::setSoundOn(bool on) {
    soundSwitch->button(on ? 0 : 1)->setChecked(true);
    soundSwitch_Click(on ? 0 : 1); // choosing a button by the program raises its Click
}

bool ControlPanelWindow::soundOn() const {
    return soundSwitch->button(0)->isChecked();
}
void ControlPanelWindow::selectSound(int index) {
    soundList->setCurrentIndex(index);
}
QString ControlPanelWindow::soundText() const {
    return soundList->currentText();
}

} // namespace brivana
