// The banner's logic as a whole: the display cleared for a new load, the
// symbol list, the queue that runs refreshes and advert reloads one at a
// time, and the quote source that follows the site configuration.
#include "banner/banner_logic.h"

#include "app/app_state.h"
#include "app/quote_source_config.h"
#include "store/store.h"

#include <utility>

namespace brivana {

BannerLogic::BannerLogic(AppState& state, WebWorker& web, SoundPlayer& sound,
                         BannerDisplay& display, TrayIndicator* tray, Clock& clock)
    : state_(state), web_(web), sound_(sound), display_(display), tray_(tray), clock_(clock),
      deferred_(clock.timer([this] { RefreshQuote(deferredSymbol_); }, Qt::CoarseTimer)) {}

void BannerLogic::ClearQuoteDisplay() {
    shownAdvert_.reset(); // the window starts afresh: the next reload shows the advert
    for (Field f : {Field::tradeTime, Field::messageLine, Field::lastTrade, Field::bid, Field::ask,
                    Field::volume, Field::lowIndicator, Field::highIndicator})
        display_.setCaption(f, QString());
    quote_ = {};
    display_.setArrow(Arrow::None);
    display_.setSoundPicture(true);
    said_.clear();
    shownSymbol_.clear();
    quotesFrom_ = QDateTime();
    panel_ = Panel::Unknown;
    dayChart_ = DayChart{};
}

void BannerLogic::LoadSymbolList() {
    Store* store = state_.StockDatabase;
    if (!store)
        return;
    // A refused statement leaves the list as it is; the next drop-down tries again.
    const auto read = store->StockSymbols();
    if (!read.ok())
        return;
    const QStringList& symbols = read.value;
    // Rebuilt whenever the watch list differs from the entries on offer, also
    // when one symbol was deleted and another added (the same count).
    if (symbols == listed_ && symbols.size() == display_.symbolCount())
        return;
    listed_ = symbols;
    display_.clearSymbols();
    for (const QString& symbol : symbols)
        display_.addSymbol(symbol);
}

void BannerLogic::RefreshQuote(const QString& symbol) {
    Enqueue({true, false, symbol});
}

void BannerLogic::ReloadAdvert() {
    Enqueue({false, true, QString()});
}

void BannerLogic::RefreshQuoteAndAdvert(const QString& symbol) {
    Enqueue({true, true, symbol});
}

void BannerLogic::ShowValue(Field field, QString& slot, const QString& text) {
    slot = text;
    display_.setCaption(field, text);
}

void BannerLogic::ShowLastTrade(const QString& text) {
    ShowValue(Field::lastTrade, quote_.lastTrade, text);
}

void BannerLogic::ShowThresholds(const QString& low, const QString& high) {
    ShowValue(Field::lowIndicator, quote_.low, low);
    ShowValue(Field::highIndicator, quote_.high, high);
}

void BannerLogic::Enqueue(WebJob job) {
    // One refresh and one advert reload may wait; a refresh asked for again
    // takes the newer symbol.
    for (WebJob& queued : waiting_) {
        if (job.refresh && queued.refresh) {
            queued.symbol = job.symbol;
            job.refresh = false;
        }
        if (job.advert && queued.advert)
            job.advert = false;
    }
    if (job.refresh || job.advert)
        waiting_.push_back(std::move(job));
    if (!running_)
        RunNext();
}

void BannerLogic::RunNext() {
    // A job may end inside the call that starts it (a worker that answers at
    // once); the loop then starts the next without recursion.
    while (!running_ && !waiting_.empty()) {
        const WebJob job = waiting_.front();
        waiting_.pop_front();
        running_ = true;
        if (job.refresh)
            StartRefresh(job.symbol, job.advert);
        else
            StartAdvertDownload();
    }
}

void BannerLogic::Begin(const std::function<RequestHandle()>& start) {
    // A worker may answer inside the call that starts a request, and that
    // answer may already have started the next one: the handle kept is
    // always that of the request started last.
    const unsigned serial = ++requestSerial_;
    RequestHandle request = start();
    if (requestSerial_ == serial)
        request_ = std::move(request);
}

void BannerLogic::JobDone() {
    running_ = false;
    RunNext();
}

void BannerLogic::AbandonWebWork() {
    deferred_->stop();
    waiting_.clear();
    request_.reset();
    if (running_)
        display_.setBusyPointer(false);
    running_ = false;
}

const QuoteSource& BannerLogic::source() {
    // The configuration is read once at start-up; the source follows it.
    if (!sourceConfig_ || *sourceConfig_ != state_.siteConfig) {
        const bool first = !sourceConfig_;
        sourceConfig_ = state_.siteConfig;
        QStringList problems;
        source_ = QuoteSourceFromConfig(state_.siteConfig, &problems);
        for (const QString& problem : problems)
            qWarning("site configuration: %s", qPrintable(problem));
        if (!first)
            pacing_.reset();
        pacing_.setMinInterval(source_.minInterval);
    }
    return source_;
}

} // namespace brivana
