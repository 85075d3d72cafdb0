// Looking a symbol up in the control panel: the countries and exchanges to
// choose from, the symbol composed with its exchange's suffix, the look-up
// itself (the quote, then the name and market, else a search by name), and
// what the look-up page of an HTML source says.
#include "control_panel/control_panel.h"

#include "app/app_state.h"
#include "app/quote_source_config.h"
#include "platform/message_box.h"
#include "store/store.h"
#include "web/quote_source.h"
#include "web/scanners.h"
#include "web/text.h"

#include <utility>

namespace brivana {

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
    // A source may write an exchange's symbols with a suffix of its own.
    const QuoteSource source = QuoteSourceFromConfig(state_.siteConfig);
    if (const auto own = source.suffixFor(view_.exchangeText()))
        return typed + *own;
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
    lookup_->symbol = TrimSpaces(*symbol);
    const SiteConfig site = state_.siteConfig;
    const QuoteSource source = QuoteSourceFromConfig(site);
    const QString query = TrimSpaces(view_.typedSymbol());
    AskQuote(lookup_, site, source, lookup_->symbol, [this, site, source, query](QuoteCheck check) {
        if (check != QuoteCheck::Unknown) {
            // Whatever else the answer says, the symbol counts as found.
            ReadFacts(lookup_, site, source, lookup_->symbol, [this](const SymbolFacts& facts) {
                ShowFacts(facts);
                LookUpFinished(true);
            });
            return;
        }
        if (source.format == AnswerFormat::Html || source.lookupAddress.isEmpty()) {
            SymbolNotFound();
            return;
        }
        // Not a symbol of the source: perhaps the name of one.
        SearchByName(lookup_, site, source, query,
                     [this](const QString& found, const SymbolFacts& facts) {
                         if (found.isEmpty()) {
                             SymbolNotFound();
                             return;
                         }
                         lookup_->symbol = found;
                         view_.setTypedSymbol(found);
                         ShowFacts(facts);
                         LookUpFinished(true);
                     });
    });
}

void ControlPanel::ShowFacts(const SymbolFacts& facts) {
    view_.setLookedUpMarket(CutToCaption(facts.market));
    view_.setLookedUpName(CutToCaption(facts.name));
}

void ControlPanel::SymbolNotFound() {
    view_.setBusy(false); // no busy pointer over a box that waits for the user
    auto then = std::move(lookup_->then);
    lookup_.reset();
    messages_.show(tr(kSymbolNotFound));
    if (then)
        then(false);
}

void ControlPanel::LookUpFinished(bool found) {
    view_.setBusy(false);
    if (found)
        lookedUpSymbol_ = lookup_->symbol;
    auto then = std::move(lookup_->then);
    lookup_.reset();
    if (then)
        then(found);
}

void ControlPanel::AbandonLookUp() {
    if (lookup_)
        LookUpFinished(false);
}

} // namespace brivana
