// The watch list in the control panel: the list and the selected symbol's
// details, adding and deleting symbols, and the thresholds, shown and read
// in the user's way of writing numbers.
#include "control_panel/control_panel.h"

#include "control_panel/control_panel_report.h"
#include "platform/message_box.h"
#include "store/store.h"
#include "web/text.h"

#include <cmath>

namespace brivana {

namespace {

// A number as `locale` writes it, without group separators, with the
// fewest digits that give back the same value.
QString LocalNumber(double value, QLocale locale) {
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const QString plain = NumberText(value);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    return locale.toString(value, 'f', point < 0 ? 0 : int(plain.size() - point - 1));
}

// What the user typed, as a message quotes it: a long text cut short.
QString Quoted(const QString& typed) {
    constexpr qsizetype kShown = 40;
    return typed.size() <= kShown ? typed : typed.left(kShown) + QChar(0x2026);
}

// Marks that set the direction of text (an Arabic desktop writes one before
// the minus sign) say nothing of the number.
bool IsDirectionMark(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

} // namespace

bool IsThresholdNumber(const QString& text) {
    return IsPlainDecimal(text) && std::isfinite(text.toDouble());
}

QString ThresholdText(const DbValue& stored, const QLocale& locale) {
    if (const auto* d = std::get_if<double>(&stored))
        return LocalNumber(*d, locale);
    if (const auto* i = std::get_if<qint64>(&stored))
        return LocalNumber(double(*i), locale);
    if (const auto* text = std::get_if<QString>(&stored)) {
        if (IsThresholdNumber(*text))
            return LocalNumber(text->toDouble(), locale);
        return IsBlank(*text) ? QString() : *text;
    }
    return QString();
}

std::optional<QString> ReadThreshold(const QString& typed, const QLocale& locale) {
    QString text = typed;
    text.removeIf(IsDirectionMark);
    text = text.trimmed();
    if (text.isEmpty())
        return QString();
    bool ok = false;
    const double value = locale.toDouble(text, &ok); // group separators allowed
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return NumberText(value);
}

void ControlPanel::FillWatchList() {
    const auto rows = store_.Stocks();
    if (!rows.ok()) {
        // The rows are still stored: the list keeps showing them as it did.
        Report(rows.error);
        return;
    }
    const QLocale locale = view_.numberLocale();
    const QString shown = view_.shownSymbol();
    std::vector<WatchEntry> entries;
    entries.reserve(rows.value.size());
    int selected = -1;
    for (const StockRow& row : rows.value) {
        if (selected < 0 && row.StockID == shown)
            selected = int(entries.size());
        entries.push_back({row.StockID, ValueText(row.StockName), ValueText(row.StockMarket),
                           ThresholdText(row.LQAlrtBottom, locale),
                           ThresholdText(row.LQAlrtTop, locale),
                           notKnown_.contains(row.StockID) ? unknownTo_ : QString()});
    }
    if (selected >= 0 || entries.empty()) {
        view_.setWatchList(entries, selected);
        if (entries.empty() && !shown.isEmpty())
            view_.showDetails({}); // the symbol shown is gone: nothing to save to
        return;
    }
    // The symbol shown is not listed (deleted, or none shown yet): the first
    // entry is selected and shown, so that a Save goes to the entry the user sees.
    view_.setWatchList(entries, 0);
    ShowSymbolDetails(entries.front().symbol);
}

void ControlPanel::ShowSymbolDetails(const QString& symbol) {
    const auto row = store_.Stock(symbol);
    if (!row.ok()) {
        Report(row.error);
        return;
    }
    if (!row.value)
        return;
    const QLocale locale = view_.numberLocale();
    view_.showDetails({row.value->StockID, ValueText(row.value->StockName),
                       ValueText(row.value->StockMarket),
                       ThresholdText(row.value->LQAlrtBottom, locale),
                       ThresholdText(row.value->LQAlrtTop, locale)});
}

void ControlPanel::AddStock() {
    OneReport report(*this);
    if (lookup_)
        return; // the look-up in flight finishes first
    const auto count = store_.CountStocks();
    if (!count.ok()) {
        Report(count.error);
        return;
    }
    if (count.value >= kMaxWatchedSymbols) {
        messages_.show(tr(kWatchListFull));
        return;
    }
    if (!ComposeSymbol())
        return;
    LookUpSymbol([this](bool found) {
        if (!found)
            return;
        // The symbol the look-up settled on: a symbol found by its name
        // stands for the typed text.
        const QString symbol = lookedUpSymbol_.toUpper();
        const QString name = TrimSpaces(view_.lookedUpName());
        const QString market = TrimSpaces(view_.lookedUpMarket());
        const StoreStatus replaced = store_.ReplaceStock(symbol, name, market);
        if (!replaced.ok()) {
            Report(replaced.error);
            return;
        }
        notKnown_.remove(symbol); // the source knows it now
        // The added symbol is the one selected and shown: its thresholds
        // are the ones the user sets next.
        ShowSymbolDetails(symbol);
        FillWatchList();
    });
}

void ControlPanel::DeleteSymbol() {
    OneReport report(*this);
    const auto selected = view_.selectedEntry();
    if (!selected)
        return;
    // The entry's text as stored, so that a row holding blanks (stored by an
    // older version) can be deleted too.
    const StoreStatus deleted = store_.DeleteStock(*selected);
    if (!deleted.ok()) {
        Report(deleted.error);
        return;
    }
    FillWatchList();
}

bool ControlPanel::SaveThresholds() {
    const QString symbol = view_.shownSymbol();
    if (IsBlank(symbol))
        return false; // no symbol shown: nothing to save to
    const QLocale locale = view_.numberLocale();
    const auto bottom = ReadThreshold(view_.bottomText(), locale);
    const auto top = ReadThreshold(view_.topText(), locale);
    if (!bottom || !top) {
        // Neither box is stored unless both can be; the boxes keep what
        // was typed, to be put right.
        QStringList refused;
        if (!bottom)
            refused << tr("The Bottom threshold \"%1\" is not a number.")
                           .arg(Quoted(view_.bottomText()));
        if (!top)
            refused << tr("The Top threshold \"%1\" is not a number.").arg(Quoted(view_.topText()));
        Report(refused.join(QLatin1Char(' ')) + QLatin1Char(' ') +
               tr("Type a number such as %1, or leave the box empty for no threshold. "
                  "No threshold was saved for %2.")
                   .arg(LocalNumber(12.5, locale), symbol));
        return false;
    }
    const StoreStatus saved = store_.SaveThresholds(*bottom, *top, symbol);
    if (!saved.ok())
        Report(saved.error);
    return saved.ok();
}

void ControlPanel::Save() {
    OneReport report(*this);
    const bool stored = SaveThresholds();
    SaveSoundSetting();
    FillWatchList();
    // The thresholds as stored, in the user's format ("1.234,50" shows as
    // "1234,5"); refused ones stay as typed.
    if (stored)
        ShowSymbolDetails(view_.shownSymbol());
}

} // namespace brivana
