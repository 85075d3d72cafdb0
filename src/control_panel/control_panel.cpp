#include "control_panel/control_panel.h"

#include "app/app_state.h"
#include "app/quote_source_config.h"
#include "platform/message_box.h"
#include "store/store.h"
#include "web/page_fetch.h"
#include "web/portal_address.h"
#include "web/quote_source.h"
#include "web/scanners.h"
#include "web/source_fetch.h"
#include "web/text.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace brivana {

namespace {

// A stored threshold read as a number (a null or a non-number reads as 0).
double NumberOf(const DbValue& value) {
    if (const auto* d = std::get_if<double>(&value))
        return *d;
    if (const auto* i = std::get_if<qint64>(&value))
        return double(*i);
    if (const auto* text = std::get_if<QString>(&value))
        return IsThresholdNumber(*text) ? text->toDouble() : 0.0;
    return 0.0;
}

} // namespace

LookupFindings ReadLookupPage(const QString& page) {
    LookupFindings found;
    found.market = ExtractLettersAfter(page, QStringLiteral("<small><b>"), QStringLiteral("("),
                                       QStringLiteral(":"));
    // "(" + market + ":" written backwards: found in the reversed page, it is
    // the last occurrence in the page, and the scan runs towards its start.
    const QString keyword = QLatin1Char(':') + ReverseText(found.market) + QLatin1Char('(');
    found.name = ReverseText(
        ExtractAfter(ReverseText(page), keyword, QStringLiteral("<"), QStringLiteral(">")));
    return found;
}

bool IsThresholdNumber(const QString& text) {
    return IsPlainDecimal(text) && std::isfinite(text.toDouble());
}

const QStringList& SoundChoices() {
    static const QStringList files = {QStringLiteral("1.WAV"),      QStringLiteral("2.WAV"),
                                      QStringLiteral("3.WAV"),      QStringLiteral("4.WAV"),
                                      QStringLiteral("female.WAV"), QStringLiteral("male.WAV")};
    return files;
}

int SoundChoiceIndex(const QStringList& choices, const QString& file) {
    int chosen = 0;
    for (int i = 0; i < choices.size(); ++i) {
        if (choices[i] == file)
            chosen = i;
    }
    return chosen;
}

namespace {
// The panel opens only once the database is open.
Store& OpenStore(AppState& state) {
    assert(state.StockDatabase);
    return *state.StockDatabase;
}
} // namespace

ControlPanel::ControlPanel(AppState& state, WebWorker& web, MessageBox& messages,
                           ControlPanelView& view)
    : state_(state), store_(OpenStore(state)), web_(web), messages_(messages), view_(view) {}

// Collects the store's refusals during one action of the user and shows the
// first of them once, when the action ends.
class ControlPanel::OneReport {
  public:
    explicit OneReport(ControlPanel& panel) : panel_(panel), outer_(panel.reporting_) {
        if (!outer_) {
            panel_.reporting_ = true;
            panel_.pendingError_.clear();
        }
    }
    ~OneReport() {
        if (outer_)
            return;
        panel_.reporting_ = false;
        if (!panel_.pendingError_.isEmpty())
            panel_.messages_.show(std::exchange(panel_.pendingError_, QString()));
    }

  private:
    ControlPanel& panel_;
    bool outer_;
};

ControlPanel::~ControlPanel() {
    // A look-up still in flight is abandoned with the window.
    if (lookup_)
        view_.setBusy(false);
}

void ControlPanel::Report(const QString& error) {
    if (!reporting_) {
        messages_.show(error);
        return;
    }
    if (pendingError_.isEmpty())
        pendingError_ = error;
}

void ControlPanel::Open() {
    OneReport report(*this);
    LoadCountries();
    LoadExchanges();
    FillWatchList();
    if (const auto selected = view_.selectedEntry())
        ShowSymbolDetails(*selected);
    LoadSoundChoices();
}

void ControlPanel::LoadCountries() {
    const auto countries = store_.Countries();
    if (!countries.ok())
        Report(countries.error);
    view_.addCountries(countries.value);
    if (view_.countryCount() > 0) {
        view_.selectCountry(0);
        // Selecting an entry counts as a choice of the user.
        LoadExchanges();
    }
}

void ControlPanel::LoadExchanges() {
    const auto exchanges = store_.Exchanges(view_.countryText());
    if (!exchanges.ok())
        Report(exchanges.error);
    view_.setExchanges(exchanges.value);
}

std::optional<QString> ControlPanel::ComposeSymbol() {
    // Blanks typed around a symbol belong to no symbol: the suffix goes right
    // after its last letter, and no stored symbol starts or ends with a blank.
    const QString typed = TrimSpaces(view_.typedSymbol());
    if (typed.contains(QLatin1Char('.')))
        return typed;
    const auto suffix = store_.ExchangeSuffix(view_.exchangeText());
    if (!suffix.ok()) {
        Report(suffix.error);
        return std::nullopt;
    }
    return typed + suffix.value.value_or(QString());
}

void ControlPanel::LookUpSymbol(std::function<void(bool found)> then) {
    if (lookup_)
        return; // one look-up at a time
    if (IsBlank(view_.typedSymbol())) {
        if (then)
            then(false);
        return;
    }
    const auto symbol = ComposeSymbol();
    if (!symbol) {
        if (then)
            then(false);
        return;
    }
    view_.setBusy(true);
    lookup_ = std::make_unique<Lookup>();
    lookup_->then = std::move(then);
    const QString trimmed = TrimSpaces(*symbol);
    const SiteConfig& site = state_.siteConfig;
    const QuoteSource source = QuoteSourceFromConfig(site);
    if (source.format != AnswerFormat::Html) {
        LookUpInSource(source, trimmed);
        return;
    }
    const QString quoteAddress = PortalAddress(site.QuotePagePrefix, trimmed);
    // The request may answer before FetchPageLater returns; the handle is
    // kept only while the look-up is still the one in flight.
    Lookup* started = lookup_.get();
    RequestHandle request = FetchPageLater(
        web_, quoteAddress, kLookupTimeout, [this, quoteAddress, trimmed](const QString& page) {
            const SiteConfig& site = state_.siteConfig;
            if (FetchedPageContains(page, quoteAddress, site.InvalidKeyWord)) {
                SymbolNotFound();
                return;
            }
            state_.LookupPageText = QString();
            Lookup* current = lookup_.get();
            RequestHandle next =
                FetchPageLater(web_, PortalAddress(site.URLPrefix, trimmed), kLookupTimeout,
                               [this](const QString& lookupPage) {
                                   state_.LookupPageText = lookupPage;
                                   const LookupFindings found = ReadLookupPage(lookupPage);
                                   view_.setLookedUpMarket(CutToCaption(found.market));
                                   view_.setLookedUpName(CutToCaption(found.name));
                                   LookUpFinished(true);
                               });
            if (lookup_.get() == current && lookup_)
                lookup_->request = std::move(next);
        });
    if (lookup_.get() == started && lookup_)
        lookup_->request = std::move(request);
}

void ControlPanel::LookUpInSource(const QuoteSource& source, const QString& symbol) {
    // A source that answers in data says itself whether it knows the symbol.
    Lookup* started = lookup_.get();
    RequestHandle request =
        FetchAnswerLater(web_, source.quoteUrl(symbol, state_.sourceKey), source.userAgent,
                         kLookupTimeout, [this, source, symbol](const SourceAnswer& answer) {
                             const QuoteReading reading =
                                 ReadQuote(source, symbol, answer.status, answer.body);
                             if (reading.outcome == QuoteReading::Outcome::UnknownSymbol) {
                                 SymbolNotFound();
                                 return;
                             }
                             view_.setLookedUpMarket(QString());
                             view_.setLookedUpName(QString());
                             LookUpFinished(true);
                         });
    if (lookup_.get() == started && lookup_)
        lookup_->request = std::move(request);
}

void ControlPanel::SymbolNotFound() {
    view_.setBusy(false); // no busy pointer over a box that waits for the user
    auto then = std::move(lookup_->then);
    lookup_.reset();
    messages_.show(kSymbolNotFound);
    if (then)
        then(false);
}

void ControlPanel::LookUpFinished(bool found) {
    view_.setBusy(false);
    auto then = std::move(lookup_->then);
    lookup_.reset();
    if (then)
        then(found);
}

void ControlPanel::FillWatchList() {
    const auto rows = store_.Stocks();
    if (!rows.ok()) {
        // The rows are still stored: the list keeps showing them as it did.
        Report(rows.error);
        return;
    }
    std::vector<WatchEntry> entries;
    entries.reserve(rows.value.size());
    for (const StockRow& row : rows.value) {
        entries.push_back({row.StockID, ValueText(row.StockName), ValueText(row.StockMarket),
                           ValueText(row.LQAlrtBottom), ValueText(row.LQAlrtTop)});
    }
    view_.setWatchList(entries);
}

void ControlPanel::ShowSymbolDetails(const QString& symbol) {
    const auto row = store_.Stock(symbol);
    if (!row.ok()) {
        Report(row.error);
        return;
    }
    if (!row.value)
        return;
    view_.showDetails({row.value->StockID, ValueText(row.value->StockName),
                       ValueText(row.value->StockMarket),
                       NumberText(NumberOf(row.value->LQAlrtBottom)),
                       NumberText(NumberOf(row.value->LQAlrtTop))});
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
        messages_.show(kWatchListFull);
        return;
    }
    const auto composed = ComposeSymbol();
    if (!composed)
        return;
    const QString symbol = TrimSpaces(*composed).toUpper();
    LookUpSymbol([this, symbol](bool found) {
        if (!found)
            return;
        const QString name = TrimSpaces(view_.lookedUpName());
        const QString market = TrimSpaces(view_.lookedUpMarket());
        const StoreStatus replaced = store_.ReplaceStock(symbol, name, market);
        if (!replaced.ok()) {
            Report(replaced.error);
            return;
        }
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

void ControlPanel::SaveThresholds() {
    const QString bottom = TrimSpaces(view_.bottomText());
    const QString top = TrimSpaces(view_.topText());
    const QString symbol = view_.shownSymbol();
    // Anything but two plain numbers and a shown symbol is left alone, silently.
    if (!IsThresholdNumber(bottom) || !IsThresholdNumber(top) || IsBlank(symbol))
        return;
    const StoreStatus saved = store_.SaveThresholds(bottom, top, symbol);
    if (!saved.ok())
        Report(saved.error);
}

void ControlPanel::Save() {
    OneReport report(*this);
    SaveThresholds();
    SaveSoundSetting();
    FillWatchList();
}

void ControlPanel::LoadSoundChoices() {
    const auto setting = store_.AlertSound();
    if (!setting.ok())
        Report(setting.error);
    view_.setSoundChoices(SoundChoices());
    view_.setSoundOn(setting.value.shownOn());
    view_.selectSound(SoundChoiceIndex(SoundChoices(), setting.value.file));
}

void ControlPanel::SaveSoundSetting() {
    const QString soundSwitch = view_.soundOn() ? QStringLiteral("true") : QStringLiteral("false");
    const StoreStatus saved = store_.SaveSoundSetting(soundSwitch, view_.soundText());
    if (!saved.ok())
        Report(saved.error);
}

} // namespace brivana
