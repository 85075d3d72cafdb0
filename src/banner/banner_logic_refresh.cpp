// The banner's quote refresh: the source's pacing, the round of requests
// (connection test, quote, advert) in one job, the symbol's stored row,
// the answer read and shown, the arrow, and what the message line and the
// tray say of the source.
#include "banner/banner_logic.h"

#include "app/app_state.h"
#include "banner/tray_indicator.h"
#include "store/store.h"
#include "web/page_fetch.h"
#include "web/scanners.h"
#include "web/text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>

namespace brivana {

QString TradeTimeCaption() {
    return QCoreApplication::translate("Banner", "Trade Time:");
}

void BannerLogic::StartRefresh(const QString& symbol, bool advert) {
    const QuoteSource& src = source();
    // No quote is asked for this time; the advert, when it was asked for
    // with the quote, still is.
    const auto noQuote = [this, advert] {
        if (advert)
            StartAdvertDownload();
        else
            JobDone();
    };
    if (pacing_.refused() && state_.sourceKey != refusedKey_)
        pacing_.reset(); // another key: the source may be asked again
    if (pacing_.refused()) {
        noQuote();
        return;
    }
    if (src.needsKey() && state_.sourceKey.isEmpty()) {
        ClearQuoteValues();
        SayOnce(QStringLiteral("%1 needs a key: no quotes until one is given").arg(src.name),
                QString());
        noQuote();
        return;
    }
    const QDateTime now = clock_.wallTime();
    if (pacing_.pausedAt(now)) {
        if (TrimSpaces(symbol) != shownSymbol_)
            ClearQuoteValues(); // another symbol's values never stay on show
        ShowStaleness();
        noQuote();
        return;
    }
    if (const auto wait = pacing_.waitAt(now); wait.count() > 0) {
        Defer(symbol, wait);
        noQuote();
        return;
    }

    display_.setBusyPointer(true);
    // Everything the refresh asks the web for goes out as one job: the
    // reachability test, then (when it passed and the symbol has a row) the
    // quote, then the advert. Its answers arrive together and are shown in
    // that order.
    auto plan = std::make_shared<RefreshPlan>();
    plan->symbol = symbol;
    ReadStoredRow(*plan);
    plan->test = src.reachabilityTest;
    if (plan->row) {
        plan->quoteUrl = src.quoteUrl(TrimSpaces(symbol), state_.sourceKey);
        pacing_.asked(now);
    }
    plan->advert = advert && src.account == QuoteSource::Account::Service;
    if (!plan->test)
        ShowStoredRow(*plan); // nothing to wait for before it
    if (!plan->test && plan->quoteUrl.isEmpty() && !plan->advert) {
        RefreshAnswered(*plan, RefreshAnswers{}, advert);
        return;
    }

    const SiteConfig& config = state_.siteConfig;
    const QString testUrl = config.WebsiteName, word = config.SrchKeyWord;
    const QString userAgent = src.userAgent;
    const QString advertUrl = AdvertUrl();
    const QString advertPath = AdvertPath();
    auto answers = std::make_shared<RefreshAnswers>();
    Begin([&] {
        return web_.run(
            kRefreshTimeout,
            [plan, answers, testUrl, word, userAgent, advertUrl, advertPath](HttpClient& http) {
                QElapsedTimer clock;
                clock.start();
                if (plan->test)
                    answers->reachable =
                        FetchedPageContains(FetchPage(http, testUrl), testUrl, word);
                if (answers->reachable && !plan->quoteUrl.isEmpty()) {
                    // The quote shares the refresh's time with the test.
                    const auto left = kRefreshTimeout - std::chrono::milliseconds(clock.elapsed());
                    answers->quote = AskSource(http, plan->quoteUrl, userAgent,
                                               std::max(left, std::chrono::milliseconds(1)));
                }
                if (plan->advert)
                    answers->advertReplaced = DownloadToFile(http, advertUrl, advertPath);
                return QString();
            },
            [this, plan, answers, advert](const QString&) {
                RefreshAnswered(*plan, *answers, advert);
            });
    });
}

void BannerLogic::Defer(const QString& symbol, std::chrono::milliseconds wait) {
    if (TrimSpaces(symbol) != shownSymbol_)
        ClearQuoteValues();
    deferredSymbol_ = symbol;
    if (!deferred_->isActive())
        deferred_->startOnce(wait + std::chrono::milliseconds(5));
}

void BannerLogic::ReadStoredRow(RefreshPlan& plan) {
    if (IsBlank(plan.symbol) || !state_.StockDatabase)
        return;
    // A refused statement counts as "no row": the display stays as it is.
    const auto row = state_.StockDatabase->Stock(plan.symbol);
    if (!row.ok())
        return;
    plan.row = row.value;
    plan.rowGone = !row.value;
}

void BannerLogic::RefreshAnswered(const RefreshPlan& plan, const RefreshAnswers& answers,
                                  bool advert) {
    // Without the reachability test nothing tells the connection but the
    // quote's answer: the tray stays as it is when none was asked.
    std::optional<bool> connected;
    if (plan.test)
        connected = answers.reachable;
    if (!answers.reachable) {
        ShowDisconnected();
    } else {
        if (plan.test)
            ShowStoredRow(plan);
        if (answers.quote)
            connected = QuoteAnswered(plan.symbol, plan.quoteUrl, *answers.quote);
    }
    if (tray_ && connected)
        tray_->SetTrayState(*connected);
    display_.setBusyPointer(false);
    if (!advert) {
        JobDone();
        return;
    }
    if (plan.advert)
        AdvertDownloaded(answers.advertReplaced.value_or(false));
    else
        StartAdvertDownload();
}

void BannerLogic::ShowDisconnected() {
    display_.setCaption(Field::messageLine, QString());
    ShowThresholds(QString(), QString());
    EmptyQuoteValues();
    ShowDayChart(nullptr);
}

void BannerLogic::ShowStoredRow(const RefreshPlan& plan) {
    if (plan.row) {
        const StockRow& stock = *plan.row;
        rowText_ = QCoreApplication::translate("Banner", " Stock Name :  ") +
                   ValueText(stock.StockName) +
                   QCoreApplication::translate("Banner", "    Stock Market:  ") +
                   ValueText(stock.StockMarket);
        // A problem of the source stays in the message line until it is over.
        if (said_.isEmpty())
            display_.setCaption(Field::messageLine, rowText_);
        ShowThresholds(ValueText(stock.LQAlrtBottom), ValueText(stock.LQAlrtTop));
        return;
    }
    if (plan.rowGone) {
        // The symbol has no row any more (deleted in the control panel):
        // no other symbol's quote, name or thresholds stay on show.
        ClearQuoteValues();
        rowText_.clear();
        display_.setCaption(Field::messageLine, QString());
        ShowThresholds(QString(), QString());
    }
}

bool BannerLogic::QuoteAnswered(const QString& symbol, const QString& address,
                                const SourceAnswer& answer) {
    const QuoteSource& src = source();
    const QDateTime now = clock_.wallTime();
    if (!src.reachabilityTest && !answer.connected) {
        // The quote's answer is the reachability test.
        ShowDisconnected();
        return false;
    }
    if (answer.status == 429) {
        pacing_.tooManyRequests(now, RetryAfterDelay(answer.retryAfter, now));
        if (TrimSpaces(symbol) != shownSymbol_)
            ClearQuoteValues();
        SayOnce(
            QStringLiteral("%1 asks for fewer requests: quotes resume at %2")
                .arg(src.name, pacing_.resumeAt().toLocalTime().toString(QStringLiteral("HH:mm"))),
            address);
        ShowStaleness();
        return true;
    }
    if (answer.status == 401 || answer.status == 403) {
        pacing_.refuse();
        refusedKey_ = state_.sourceKey;
        if (src.needsKey() && state_.sourceKeyRefused)
            state_.sourceKeyRefused();
        ClearQuoteValues();
        SayOnce(src.needsKey()
                    ? QStringLiteral("%1 refused the key: no quotes until a valid key is given")
                          .arg(src.name)
                    : QStringLiteral("%1 refused the requests: no quotes from it in this run")
                          .arg(src.name),
                address);
        return true;
    }
    pacing_.answered();

    const QuoteReading reading =
        ReadQuote(src, TrimSpaces(symbol), answer.status, answer.body, now);
    switch (reading.outcome) {
    case QuoteReading::Outcome::UnknownSymbol:
        ClearQuoteValues();
        SayOnce(QStringLiteral("%1 does not know the symbol %2").arg(src.name, TrimSpaces(symbol)),
                address);
        break;
    case QuoteReading::Outcome::UnexpectedFormat:
        ClearQuoteValues();
        SayOnce(
            QStringLiteral("The quote source answered in an unexpected format (%1)").arg(src.name),
            address);
        break;
    case QuoteReading::Outcome::Values:
        if (!said_.isEmpty()) {
            said_.clear();
            display_.setCaption(Field::messageLine, rowText_);
        }
        ShowQuote(reading);
        ShowDayChart(&reading);
        shownSymbol_ = TrimSpaces(symbol);
        quotesFrom_ = now;
        display_.setStale(false);
        if (tray_)
            tray_->SetTrayNote(QString());
        break;
    }
    return true;
}

void BannerLogic::ShowQuote(const QuoteReading& reading) {
    // A value is cut to a caption's length before it reaches its label; a
    // value the source does not give shows a dash.
    const auto text = [&reading](QuoteField f) {
        const auto& value = reading.value(f);
        return value ? CutToCaption(*value) : kNotGiven;
    };
    ShowLastTrade(text(QuoteField::LastTrade));
    quote_.tradeTime = reading.value(QuoteField::TradeTime)
                           ? CutToCaption(TradeTimeText(reading, clock_.wallTime()))
                           : kNotGiven;
    display_.setCaption(Field::tradeTime, TradeTimeCaption() + quote_.tradeTime);
    ShowValue(Field::bid, quote_.bid, text(QuoteField::Bid));
    ShowValue(Field::ask, quote_.ask, text(QuoteField::Ask));
    ShowValue(Field::volume, quote_.volume, text(QuoteField::Volume));
    quote_.previousClose = CutToCaption(reading.value(QuoteField::PrevClose).value_or(QString()));

    const PortalNumberFormat& numbers = source().numbers;
    const auto previous = numbers.value(quote_.previousClose);
    const auto now = numbers.value(quote_.lastTrade);
    if (previous && now) {
        if (*previous < *now)
            display_.setArrow(Arrow::Up);
        else if (*previous > *now)
            display_.setArrow(Arrow::Down);
    } else {
        display_.setArrow(Arrow::None);
    }
}

void BannerLogic::EmptyQuoteValues() {
    ShowLastTrade(QString());
    quote_.tradeTime.clear();
    display_.setCaption(Field::tradeTime, TradeTimeCaption());
    ShowValue(Field::bid, quote_.bid, QString());
    ShowValue(Field::ask, quote_.ask, QString());
    ShowValue(Field::volume, quote_.volume, QString());
    quote_.previousClose.clear();
}

void BannerLogic::ClearQuoteValues() {
    EmptyQuoteValues();
    display_.setArrow(Arrow::None);
    display_.setStale(false);
    ShowDayChart(nullptr);
    shownSymbol_.clear();
    quotesFrom_ = QDateTime();
}

void BannerLogic::SayOnce(const QString& text, const QString& address) {
    display_.setCaption(Field::messageLine, QLatin1Char(' ') + text);
    if (said_ == text)
        return;
    said_ = text;
    if (address.isEmpty())
        qWarning("quote source: %s", qPrintable(text));
    else
        qWarning("quote source: %s (%s)", qPrintable(text),
                 qPrintable(MaskKey(address, state_.sourceKey)));
}

void BannerLogic::ShowStaleness() {
    const QString resume = pacing_.resumeAt().toLocalTime().toString(QStringLiteral("HH:mm"));
    QString note = QStringLiteral("%1 asks to wait until %2").arg(source().name, resume);
    if (quotesFrom_.isValid()) {
        display_.setStale(true);
        const qint64 minutes = quotesFrom_.secsTo(clock_.wallTime()) / 60;
        note = QStringLiteral("Quotes from %1 min ago; ").arg(minutes) + note;
    }
    if (tray_)
        tray_->SetTrayNote(note);
}

} // namespace brivana
