// The banner's quote refresh: the source's pacing, the connection test, the
// symbol's stored row, the quote asked for and its answer read and shown,
// the arrow, and what the message line and the tray say of the source.
#include "banner/banner_logic.h"

#include "app/app_state.h"
#include "banner/tray_indicator.h"
#include "store/store.h"
#include "web/scanners.h"
#include "web/text.h"

#include <QCoreApplication>
#include <algorithm>

namespace brivana {

QString TradeTimeCaption() {
    return QCoreApplication::translate("Banner", "Trade Time:");
}

std::chrono::milliseconds BannerLogic::RefreshTimeLeft() const {
    const auto left = kRefreshTimeout - std::chrono::milliseconds(refreshClock_.elapsed());
    return std::max(left, std::chrono::milliseconds(1));
}

void BannerLogic::StartRefresh(const QString& symbol) {
    const QuoteSource& src = source();
    if (pacing_.refused() && state_.sourceKey != refusedKey_)
        pacing_.reset(); // another key: the source may be asked again
    if (pacing_.refused()) {
        JobDone();
        return;
    }
    if (src.needsKey() && state_.sourceKey.isEmpty()) {
        ClearQuoteValues();
        SayOnce(QStringLiteral("%1 needs a key: no quotes until one is given").arg(src.name),
                QString());
        JobDone();
        return;
    }
    const QDateTime now = clock_();
    if (pacing_.pausedAt(now)) {
        if (TrimSpaces(symbol) != shownSymbol_)
            ClearQuoteValues(); // another symbol's values never stay on show
        ShowStaleness();
        JobDone();
        return;
    }
    if (const auto wait = pacing_.waitAt(now); wait.count() > 0) {
        Defer(symbol, wait);
        JobDone();
        return;
    }

    display_.setBusyPointer(true);
    refreshClock_.start();
    if (!src.reachabilityTest) {
        ShowStoredRowAndAsk(symbol);
        return;
    }
    const QString address = state_.siteConfig.WebsiteName;
    Begin([&] {
        return FetchPageLater(
            web_, address, RefreshTimeLeft(),
            [this, symbol](const QString& page) { ConnectionTested(symbol, page); });
    });
}

void BannerLogic::Defer(const QString& symbol, std::chrono::milliseconds wait) {
    if (TrimSpaces(symbol) != shownSymbol_)
        ClearQuoteValues();
    deferredSymbol_ = symbol;
    if (!deferred_.isActive())
        deferred_.start(wait + std::chrono::milliseconds(5));
}

void BannerLogic::ConnectionTested(const QString& symbol, const QString& page) {
    const SiteConfig& config = state_.siteConfig;
    if (!FetchedPageContains(page, config.WebsiteName, config.SrchKeyWord)) {
        ShowDisconnected();
        RefreshDone(false);
        return;
    }
    ShowStoredRowAndAsk(symbol);
}

void BannerLogic::ShowDisconnected() {
    display_.setCaption(Field::lblDataDisplay, QString());
    display_.setCaption(Field::lblWarnBottom, QString());
    display_.setCaption(Field::lblWarnTop, QString());
    display_.setCaption(Field::lblLiveQuoteValue, QString());
    display_.setCaption(Field::lblStockTime, TradeTimeCaption());
    display_.setCaption(Field::lblBidValue, QString());
    display_.setCaption(Field::lblAskValue, QString());
    display_.setCaption(Field::lblVolumeValue, QString());
    ShowDayChart(nullptr);
}

void BannerLogic::ShowStoredRowAndAsk(const QString& symbol) {
    if (!IsBlank(symbol) && state_.StockDatabase) {
        // A refused statement counts as "no row": the display stays as it is.
        const auto row = state_.StockDatabase->Stock(symbol);
        if (row.ok() && row.value) {
            const StockRow& stock = *row.value;
            rowText_ = QCoreApplication::translate("Banner", " Stock Name :  ") +
                       ValueText(stock.StockName) +
                       QCoreApplication::translate("Banner", "    Stock Market:  ") +
                       ValueText(stock.StockMarket);
            // A problem of the source stays in the message line until it is over.
            if (said_.isEmpty())
                display_.setCaption(Field::lblDataDisplay, rowText_);
            display_.setCaption(Field::lblWarnBottom, ValueText(stock.LQAlrtBottom));
            display_.setCaption(Field::lblWarnTop, ValueText(stock.LQAlrtTop));
            AskForQuote(symbol);
            return;
        }
        if (row.ok()) {
            // The symbol has no row any more (deleted in the control panel):
            // no other symbol's quote, name or thresholds stay on show.
            ClearQuoteValues();
            rowText_.clear();
            display_.setCaption(Field::lblDataDisplay, QString());
            display_.setCaption(Field::lblWarnBottom, QString());
            display_.setCaption(Field::lblWarnTop, QString());
        }
    }
    // Without the reachability test nothing was asked: the tray stays as it is.
    RefreshDone(source().reachabilityTest ? std::optional(true) : std::nullopt);
}

void BannerLogic::AskForQuote(const QString& symbol) {
    const QuoteSource& src = source();
    const QString address = src.quoteUrl(TrimSpaces(symbol), state_.sourceKey);
    pacing_.asked(clock_());
    state_.PageText.clear();
    Begin([&] {
        return FetchAnswerLater(web_, address, src.userAgent, RefreshTimeLeft(),
                                [this, symbol, address](const SourceAnswer& answer) {
                                    QuoteAnswered(symbol, address, answer);
                                });
    });
}

void BannerLogic::QuoteAnswered(const QString& symbol, const QString& address,
                                const SourceAnswer& answer) {
    state_.PageText = answer.body;
    const QuoteSource& src = source();
    const QDateTime now = clock_();
    if (!src.reachabilityTest && !answer.connected) {
        // The quote's answer is the reachability test.
        ShowDisconnected();
        RefreshDone(false);
        return;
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
        RefreshDone(true);
        return;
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
        RefreshDone(true);
        return;
    }
    pacing_.answered();

    const QuoteReading reading = ReadQuote(src, TrimSpaces(symbol), answer.status, answer.body);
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
            display_.setCaption(Field::lblDataDisplay, rowText_);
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
    RefreshDone(true);
}

void BannerLogic::ShowQuote(const QuoteReading& reading) {
    // A value is cut to a caption's length before it reaches its label; a
    // value the source does not give shows a dash.
    const auto text = [&reading](QuoteField f) {
        const auto& value = reading.value(f);
        return value ? CutToCaption(*value) : kNotGiven;
    };
    const QString last = text(QuoteField::LastTrade);
    display_.setCaption(Field::lblLiveQuoteValue, last);
    display_.setCaption(Field::lblStockTime,
                        TradeTimeCaption() + (reading.value(QuoteField::TradeTime)
                                                  ? CutToCaption(TradeTimeText(reading, clock_()))
                                                  : kNotGiven));
    display_.setCaption(Field::lblBidValue, text(QuoteField::Bid));
    display_.setCaption(Field::lblAskValue, text(QuoteField::Ask));
    display_.setCaption(Field::lblVolumeValue, text(QuoteField::Volume));
    const QString prevClose =
        CutToCaption(reading.value(QuoteField::PrevClose).value_or(QString()));

    const PortalNumberFormat& numbers = source().numbers;
    const auto previous = numbers.value(prevClose);
    const auto now = numbers.value(last);
    if (previous && now) {
        if (*previous < *now)
            display_.setArrow(Arrow::Up);
        else if (*previous > *now)
            display_.setArrow(Arrow::Down);
    } else {
        display_.setArrow(Arrow::None);
    }
}

void BannerLogic::ClearQuoteValues() {
    display_.setCaption(Field::lblLiveQuoteValue, QString());
    display_.setCaption(Field::lblStockTime, TradeTimeCaption());
    display_.setCaption(Field::lblBidValue, QString());
    display_.setCaption(Field::lblAskValue, QString());
    display_.setCaption(Field::lblVolumeValue, QString());
    display_.setArrow(Arrow::None);
    display_.setStale(false);
    ShowDayChart(nullptr);
    shownSymbol_.clear();
    quotesFrom_ = QDateTime();
}

void BannerLogic::SayOnce(const QString& text, const QString& address) {
    display_.setCaption(Field::lblDataDisplay, QLatin1Char(' ') + text);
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
        const qint64 minutes = quotesFrom_.secsTo(clock_()) / 60;
        note = QStringLiteral("Quotes from %1 min ago; ").arg(minutes) + note;
    }
    if (tray_)
        tray_->SetTrayNote(note);
}

void BannerLogic::RefreshDone(std::optional<bool> connected) {
    if (tray_ && connected)
        tray_->SetTrayState(*connected);
    display_.setBusyPointer(false);
    JobDone();
}

} // namespace brivana
