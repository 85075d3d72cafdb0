// The choice of quote source in the control panel: the sources offered and
// their notes, the user's choice stored and taken at once, and the check of
// every watch-list symbol against the newly chosen source.
#include "control_panel/control_panel.h"

#include "app/app_state.h"
#include "app/quote_source_config.h"
#include "app/source_catalog.h"
#include "control_panel/control_panel_report.h"
#include "store/store.h"
#include "web/quote_source.h"
#include "web/text.h"

#include <utility>

namespace brivana {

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

} // namespace brivana
