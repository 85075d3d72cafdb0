// What the control panel asks a quote source, for a look-up and for the
// check of the watch list against a newly chosen source: whether it knows a
// symbol, the symbol's name and market, and a search by name. Each step is
// one request of a chain of requests (ControlPanel::Lookup or
// ControlPanel::Recheck).
#include "control_panel/control_panel.h"

#include "app/app_state.h"
#include "web/portal_address.h"
#include "web/quote_source.h"
#include "web/scanners.h"
#include "web/source_fetch.h"
#include "web/text.h"

#include <utility>

namespace brivana {

namespace {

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
                // Only whether the source knows the symbol counts: no moment needed.
                switch (ReadQuote(source, symbol, answer.status, answer.body, {}).outcome) {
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
        Keep(chain, [&] {
            return FetchPageLater(web_, PortalAddress(site.URLPrefix, symbol), kLookupTimeout,
                                  [this, done](const QString& page) {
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

// The chains that ask: a look-up (control_panel_lookup.cpp) and the check of
// the watch list (control_panel_source.cpp).
template void ControlPanel::AskQuote(std::unique_ptr<Lookup>& chain, const SiteConfig& site,
                                     const QuoteSource& source, const QString& symbol,
                                     QuoteChecked done);
template void ControlPanel::AskQuote(std::unique_ptr<Recheck>& chain, const SiteConfig& site,
                                     const QuoteSource& source, const QString& symbol,
                                     QuoteChecked done);
template void ControlPanel::ReadFacts(std::unique_ptr<Lookup>& chain, const SiteConfig& site,
                                      const QuoteSource& source, const QString& symbol,
                                      FactsRead done);
template void ControlPanel::ReadFacts(std::unique_ptr<Recheck>& chain, const SiteConfig& site,
                                      const QuoteSource& source, const QString& symbol,
                                      FactsRead done);
template void ControlPanel::SearchByName(std::unique_ptr<Lookup>& chain, const SiteConfig& site,
                                         const QuoteSource& source, const QString& query,
                                         NameSearched done);

} // namespace brivana
