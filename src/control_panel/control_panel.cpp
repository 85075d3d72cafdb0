#include "control_panel/control_panel.h"

#include "app/app_state.h"
#include "app/quote_source_config.h"
#include "app/source_catalog.h"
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

// The symbol of the first result of a look-up answer; empty when it lists
// none. The first result's symbol is read as a profile's name is: the
// look-up's symbol paths below the first entry of its results.
QString FirstLookupSymbol(const QuoteSource& source, const QString& body) {
    const QString first = source.lookupResults.isEmpty()
                              ? QStringLiteral("0.")
                              : source.lookupResults + QStringLiteral(".0.");
    QStringList paths;
    for (const QString& path : source.lookupSymbol.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        paths << first + path.trimmed();
    QuoteSource probe = source;
    probe.profileName = paths.join(QLatin1Char('|'));
    return paths.isEmpty() ? QString() : ReadProfileAnswer(probe, body).name;
}

// Whether the look-up of `source` is where a known symbol's name and market
// are read: when it gives markets, or when there is no profile to ask.
bool FactsFromLookup(const QuoteSource& source) {
    return !source.lookupAddress.isEmpty() &&
           (!source.lookupMarket.isEmpty() || source.profileAddress.isEmpty());
}

} // namespace

QString SourceChoiceText(const QuoteSource& source) {
    switch (source.account) {
    case QuoteSource::Account::None:
        return QCoreApplication::translate("ControlPanel", "%1 – no account").arg(source.name);
    case QuoteSource::Account::Key:
        return QCoreApplication::translate("ControlPanel", "%1 – free key").arg(source.name);
    case QuoteSource::Account::Service:
        break;
    }
    return QCoreApplication::translate("ControlPanel", "%1 – account").arg(source.name);
}

QString SourceNote(const QuoteSource& source) {
    QStringList parts;
    for (const QString& part : {source.terms, source.limits}) {
        if (!IsBlank(part))
            parts << TrimSpaces(part);
    }
    return parts.join(QStringLiteral(" · "));
}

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
    // A look-up or a check still in flight is abandoned with the window.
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
    LoadSourceChoices();
    LoadCountries();
    LoadExchanges();
    FillWatchList(); // the first entry selected and shown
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

template <class Flow>
void ControlPanel::Keep(std::unique_ptr<Flow>& chain, const std::function<RequestHandle()>& start) {
    Flow* const flow = chain.get();
    const quint64 serial = ++serial_;
    flow->serial = serial;
    RequestHandle request = start();
    // The answer may have come already: then the chain has moved on to a
    // request of its own, or ended.
    if (chain.get() == flow && flow->serial == serial)
        flow->request = std::move(request);
}

template <class Flow>
void ControlPanel::AskQuote(std::unique_ptr<Flow>& chain, const SiteConfig& site,
                            const QuoteSource& source, const QString& symbol, QuoteChecked done) {
    if (source.format == AnswerFormat::Html) {
        const QString address = PortalAddress(site.QuotePagePrefix, symbol);
        const QString invalid = site.InvalidKeyWord;
        Keep(chain, [&] {
            return FetchPageLater(
                web_, address, kLookupTimeout, [address, invalid, done](const QString& page) {
                    done(FetchedPageContains(page, address, invalid) ? QuoteCheck::Unknown
                                                                     : QuoteCheck::Known);
                });
        });
        return;
    }
    // A source that answers in data says itself whether it knows the symbol.
    Keep(chain, [&] {
        return FetchAnswerLater(
            web_, source.quoteUrl(symbol, state_.sourceKey), source.userAgent, kLookupTimeout,
            [source, symbol, done](const SourceAnswer& answer) {
                if (answer.status == 401 || answer.status == 403 || answer.status == 429) {
                    done(QuoteCheck::Refused);
                    return;
                }
                if (!answer.connected) {
                    done(QuoteCheck::Unclear);
                    return;
                }
                switch (ReadQuote(source, symbol, answer.status, answer.body).outcome) {
                case QuoteReading::Outcome::Values:
                    done(QuoteCheck::Known);
                    return;
                case QuoteReading::Outcome::UnknownSymbol:
                    done(QuoteCheck::Unknown);
                    return;
                case QuoteReading::Outcome::UnexpectedFormat:
                    break;
                }
                done(QuoteCheck::Unclear);
            });
    });
}

template <class Flow>
void ControlPanel::ReadFacts(std::unique_ptr<Flow>& chain, const SiteConfig& site,
                             const QuoteSource& source, const QString& symbol, FactsRead done) {
    if (source.format == AnswerFormat::Html) {
        state_.LookupPageText = QString();
        Keep(chain, [&] {
            return FetchPageLater(web_, PortalAddress(site.URLPrefix, symbol), kLookupTimeout,
                                  [this, done](const QString& page) {
                                      state_.LookupPageText = page;
                                      const LookupFindings found = ReadLookupPage(page);
                                      SymbolFacts facts;
                                      facts.name = found.name;
                                      facts.market = found.market;
                                      facts.known = !IsBlank(found.name) || !IsBlank(found.market);
                                      done(facts);
                                  });
        });
        return;
    }
    if (FactsFromLookup(source)) {
        Keep(chain, [&] {
            return FetchAnswerLater(web_, source.lookupUrl(symbol, state_.sourceKey),
                                    source.userAgent, kLookupTimeout,
                                    [source, symbol, done](const SourceAnswer& answer) {
                                        done(ReadLookupAnswer(source, symbol, answer.body));
                                    });
        });
    } else if (!source.profileAddress.isEmpty()) {
        Keep(chain, [&] {
            return FetchAnswerLater(web_, source.profileUrl(symbol, state_.sourceKey),
                                    source.userAgent, kLookupTimeout,
                                    [source, done](const SourceAnswer& answer) {
                                        done(ReadProfileAnswer(source, answer.body));
                                    });
        });
    } else {
        done(SymbolFacts{}); // the source tells no more than the quote
    }
}

template <class Flow>
void ControlPanel::SearchByName(std::unique_ptr<Flow>& chain, const SiteConfig& site,
                                const QuoteSource& source, const QString& query,
                                NameSearched done) {
    Keep(chain, [&] {
        return FetchAnswerLater(
            web_, source.lookupUrl(query, state_.sourceKey), source.userAgent, kLookupTimeout,
            [this, &chain, site, source, done](const SourceAnswer& answer) {
                const QString symbol = FirstLookupSymbol(source, answer.body);
                if (symbol.isEmpty()) {
                    done(QString(), SymbolFacts{});
                    return;
                }
                const SymbolFacts found = ReadLookupAnswer(source, symbol, answer.body);
                if (FactsFromLookup(source)) {
                    done(symbol, found);
                    return;
                }
                // The look-up names no market: the profile does.
                ReadFacts(chain, site, source, symbol,
                          [symbol, found, done](const SymbolFacts& profile) {
                              done(symbol, profile.known ? profile : found);
                          });
            });
    });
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

// ---- The choice of quote source --------------------------------------------

QuoteSource ControlPanel::SourceAt(int index) const {
    if (index > 0 && index <= int(sources_.size()))
        return sources_[size_t(index - 1)].source;
    return QuoteSourceFromConfig(LoadChosenSource(state_.paths, QString()));
}

void ControlPanel::LoadSourceChoices() {
    sources_ = ListSources(state_.paths);
    QStringList entries{tr("Own source (KeyData.xml)")};
    for (const SourceEntry& entry : sources_)
        entries << SourceChoiceText(entry.source);
    view_.setSourceChoices(entries);
    const auto choice = store_.QuoteSourceChoice();
    if (!choice.ok())
        Report(choice.error);
    // A choice whose file is gone reads the user's own file, as at start-up.
    chosen_ = 0;
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (!choice.value.isEmpty() && sources_[i].id == choice.value)
            chosen_ = int(i) + 1;
    }
    view_.selectSource(chosen_);
    view_.setSourceNote(SourceNote(SourceAt(chosen_)));
}

void ControlPanel::ChooseSource(int index) {
    if (index < 0 || index > int(sources_.size()) || index == chosen_)
        return;
    OneReport report(*this);
    const QString id = index == 0 ? QString() : sources_[size_t(index - 1)].id;
    const StoreStatus saved = store_.SaveQuoteSourceChoice(id);
    if (!saved.ok()) {
        // Not kept, not taken: the list goes back to the source in use.
        Report(saved.error);
        view_.selectSource(chosen_);
        return;
    }
    chosen_ = index;
    view_.setSourceNote(SourceNote(SourceAt(index)));
    AbandonLookUp(); // its answer would be the old source's
    QString problem;
    state_.siteConfig = LoadChosenSource(state_.paths, id, &problem);
    if (!problem.isEmpty())
        Report(problem);
    state_.sourceKey.clear();
    if (state_.sourceChanged)
        state_.sourceChanged();
    RecheckWatchList();
}

void ControlPanel::RecheckWatchList() {
    recheck_.reset();
    // What the previous source did not know says nothing of this one.
    const bool marked = !notKnown_.isEmpty();
    notKnown_.clear();
    if (marked)
        FillWatchList();
    const QuoteSource source = QuoteSourceFromConfig(state_.siteConfig);
    // Without the key there is nothing to ask yet; the application asks the
    // user for it.
    if (source.needsKey() && state_.sourceKey.isEmpty())
        return;
    const auto rows = store_.Stocks();
    if (!rows.ok()) {
        Report(rows.error);
        return;
    }
    recheck_ = std::make_unique<Recheck>();
    recheck_->site = state_.siteConfig;
    recheck_->source = source;
    for (const StockRow& row : rows.value) {
        if (!IsBlank(row.StockID))
            recheck_->symbols << row.StockID;
    }
    unknownTo_ = source.name;
    RecheckNext();
}

void ControlPanel::RecheckNext() {
    if (recheck_->symbols.isEmpty()) {
        RecheckFinished();
        return;
    }
    const QString symbol = recheck_->symbols.takeFirst();
    const QString asked = TrimSpaces(symbol);
    AskQuote(recheck_, recheck_->site, recheck_->source, asked,
             [this, symbol, asked](QuoteCheck check) {
                 switch (check) {
                 case QuoteCheck::Unknown:
                     notKnown_.insert(symbol);
                     break;
                 case QuoteCheck::Refused:
                     // The source wants no more requests now: the rest stays unchecked.
                     RecheckFinished();
                     return;
                 case QuoteCheck::Unclear:
                     break;
                 case QuoteCheck::Known:
                     ReadFacts(recheck_, recheck_->site, recheck_->source, asked,
                               [this, symbol](const SymbolFacts& facts) {
                                   if (facts.known) {
                                       const StoreStatus saved = store_.SaveNameAndMarket(
                                           TrimSpaces(CutToCaption(facts.name)),
                                           TrimSpaces(CutToCaption(facts.market)), symbol);
                                       if (!saved.ok() && recheck_->refusal.isEmpty())
                                           recheck_->refusal = saved.error;
                                   }
                                   RecheckNext();
                               });
                     return;
                 }
                 RecheckNext();
             });
}

void ControlPanel::RecheckFinished() {
    // The check ran on its own: its refusals are shown once, at its end.
    OneReport report(*this);
    const QString refusal = std::exchange(recheck_->refusal, QString());
    recheck_.reset();
    if (!refusal.isEmpty())
        Report(refusal);
    FillWatchList();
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
