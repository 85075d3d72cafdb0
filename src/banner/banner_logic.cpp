#include "banner/banner_logic.h"

#include "app/app_state.h"
#include "app/quote_source_config.h"
#include "banner/tray_indicator.h"
#include "platform/regular_file.h"
#include "platform/sound_player.h"
#include "store/store.h"
#include "web/numeric_text.h"
#include "web/page_fetch.h"
#include "web/portal_address.h"
#include "web/scanners.h"
#include "web/text.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace brivana {

QString TradeTimeCaption() {
    return QCoreApplication::translate("Banner", "Trade Time:");
}

namespace {

// A refused statement reads like a missing row: the alerts go on.
AlertSoundSetting ReadAlertSound(Store* store) {
    return store ? store->AlertSound().value : AlertSoundSetting{};
}

} // namespace

BannerLogic::BannerLogic(AppState& state, WebWorker& web, SoundPlayer& sound,
                         BannerDisplay& display, TrayIndicator* tray, Clock clock)
    : state_(state), web_(web), sound_(sound), display_(display), tray_(tray),
      clock_(std::move(clock)) {
    deferred_.setSingleShot(true);
    QObject::connect(&deferred_, &QTimer::timeout, [this] { RefreshQuote(deferredSymbol_); });
}

void BannerLogic::ClearQuoteDisplay() {
    shownAdvert_.reset(); // the window starts afresh: the next reload shows the advert
    for (Field f : {Field::lblStockTime, Field::lblDataDisplay, Field::lblLiveQuoteValue,
                    Field::lblBidValue, Field::lblAskValue, Field::lblVolumeValue,
                    Field::lblWarnBottom, Field::lblWarnTop, Field::Lbdata})
        display_.setCaption(f, QString());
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
    Enqueue({true, symbol});
}

void BannerLogic::ReloadAdvert() {
    Enqueue({false, QString()});
}

void BannerLogic::Enqueue(WebJob job) {
    // One refresh and one advert reload may wait; a refresh asked for again
    // takes the newer symbol.
    for (WebJob& queued : waiting_) {
        if (queued.refresh == job.refresh) {
            queued.symbol = job.symbol;
            return;
        }
    }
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
            StartRefresh(job.symbol);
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
    deferred_.stop();
    waiting_.clear();
    request_.reset();
    if (running_)
        display_.setBusyPointer(false);
    running_ = false;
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

bool BannerLogic::GivesDayChart() {
    const QuoteSource& src = source();
    return src.account != QuoteSource::Account::Service && !src.intradayTimes.isEmpty() &&
           !src.intradayPrices.isEmpty();
}

void BannerLogic::ShowDayChart(const QuoteReading* reading) {
    if (!GivesDayChart())
        return;
    DayChart chart;
    if (reading) {
        chart.points = reading->day;
        const QString prevClose = reading->value(QuoteField::PrevClose).value_or(QString());
        chart.previousClose = source().numbers.value(prevClose);
        const QString low = display_.caption(Field::lblWarnBottom).trimmed();
        const QString high = display_.caption(Field::lblWarnTop).trimmed();
        chart.low = ThresholdValue(low);
        chart.high = ThresholdValue(high);

        // In words, with the numbers as the source and the watch list wrote them.
        QStringList prices;
        for (const DayPoint& point : chart.points) {
            if (point.price)
                prices << PlainNumberText(*point.price);
        }
        chart.summary = prices.isEmpty() ? QStringLiteral("Today's prices: none yet")
                                         : QStringLiteral("Today's prices: from %1 to %2")
                                               .arg(prices.front(), prices.back());
        if (chart.previousClose)
            chart.summary += QStringLiteral(", previous close ") + prevClose.trimmed();
        if (chart.low)
            chart.summary += QStringLiteral(", low ") + low;
        if (chart.high)
            chart.summary += QStringLiteral(", high ") + high;
    }
    dayChart_ = std::move(chart);
    panel_ = Panel::Chart;
    shownAdvert_.reset();
    display_.showDayChart(dayChart_);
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

BannerLogic::Crossing BannerLogic::ReadCrossing() {
    Crossing c;
    const auto last = source().numbers.value(display_.caption(Field::lblLiveQuoteValue));
    if (!last)
        return c;
    c.numeric = true;
    const auto low = ThresholdValue(display_.caption(Field::lblWarnBottom));
    c.low = low && *last < *low;
    const auto high = ThresholdValue(display_.caption(Field::lblWarnTop));
    c.high = high && *last > *high;
    return c;
}

bool BannerLogic::AlertsCrossed() {
    const Crossing c = ReadCrossing();
    return c.low || c.high;
}

bool BannerLogic::CheckAlerts(bool soundStep) {
    const Crossing c = ReadCrossing();
    if (!c.numeric) {
        display_.setBackColour(Field::lblWarnBottom, BackColour::Red);
        display_.setBackColour(Field::lblWarnTop, BackColour::Green);
        display_.setCrossed(Field::lblWarnBottom, false);
        display_.setCrossed(Field::lblWarnTop, false);
        return false;
    }

    // An indicator past its threshold blinks in its colour, sharing the
    // blink phase with the other, and may sound the alert.
    const auto indicate = [&](Field indicator, BackColour colour, bool crossed) {
        display_.setCrossed(indicator, crossed);
        if (!crossed) {
            display_.setBackColour(indicator, colour);
            return;
        }
        display_.setBackColour(indicator, BlinkPhase ? colour : BackColour::WindowBackground);
        BlinkPhase = BlinkPhase ? 0 : -1;
        if (soundStep)
            AlertSoundStep();
    };
    indicate(Field::lblWarnBottom, BackColour::Red, c.low);
    indicate(Field::lblWarnTop, BackColour::Green, c.high);
    return c.low || c.high;
}

void BannerLogic::AlertSoundStep() {
    // One read of the sound row gives both the switch and the file.
    const AlertSoundSetting setting = ShowSoundSetting();
    if (setting.playsAlerts())
        PlayWAVSound(state_.paths.alert(setting.file));
}

bool BannerLogic::LoadSoundSetting() {
    return ShowSoundSetting().playsAlerts();
}

AlertSoundSetting BannerLogic::ShowSoundSetting() {
    const AlertSoundSetting setting = ReadAlertSound(state_.StockDatabase);
    display_.setSoundPicture(setting.playsAlerts());
    return setting;
}

QString BannerLogic::AlertSoundFile() {
    const AlertSoundSetting setting = ReadAlertSound(state_.StockDatabase);
    return setting.playsAlerts() ? setting.file : QString();
}

bool BannerLogic::PlayWAVSound(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const QString directory = slash < 0 ? QStringLiteral(".") : path.left(slash);
    const QString found = FindFileIgnoringCase(directory, name);
    if (found.isEmpty() || found.toUpper() != name.toUpper())
        return false;
    sound_.play(QDir(directory).filePath(found));
    return true;
}

QString FindFileIgnoringCase(const QString& directory, const QString& name) {
    if (name.isEmpty() || directory.isEmpty())
        return QString();
    const QDir dir(directory);
    if (QFileInfo(dir.filePath(name)).isFile() && !name.startsWith(QLatin1Char('.')))
        return name;
    const QStringList files = dir.entryList(QDir::Files); // no hidden entries, no directories
    for (const QString& file : files) {
        if (file.toUpper() == name.toUpper())
            return file;
    }
    return QString();
}

void BannerLogic::StartAdvertDownload() {
    // Only the product's service has an advertisement; without it the panel
    // shows the day's prices when the source gives them, else the program's
    // logo.
    if (source().account != QuoteSource::Account::Service) {
        if (GivesDayChart()) {
            if (panel_ != Panel::Chart) {
                panel_ = Panel::Chart;
                shownAdvert_.reset();
                display_.showDayChart(dayChart_);
            }
        } else if (panel_ != Panel::Logo) {
            panel_ = Panel::Logo;
            shownAdvert_.reset();
            display_.showProgramLogo();
        }
        JobDone();
        return;
    }
    panel_ = Panel::Advert;
    // The panel is emptied and the movie restarted together once the
    // download has ended, so the panel never stands empty while it runs.
    Begin([this] {
        return DownloadLater(web_,
                             state_.siteConfig.ServiceAddress + QStringLiteral("/advertise.swf"),
                             AdvertPath(), kAdvertTimeout, [this](const QString& result) {
                                 // The copy on show, not replaced (the server
                                 // said it is unchanged, or the download
                                 // failed): not even read again.
                                 if (result == kFileReplaced || !shownAdvert_)
                                     ShowAdvertIfChanged();
                                 JobDone();
                             });
    });
}

void BannerLogic::ShowAdvertIfChanged() {
    // The same bytes as the advert on show: it goes on playing, undisturbed
    // and without being decoded again.
    QByteArray bytes;
    ReadRegularFile(AdvertPath(), kMaxAdvertBytes, bytes);
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    if (shownAdvert_ == digest)
        return;
    shownAdvert_ = digest;
    display_.setAdvertMovie(QStringLiteral("aa"));
    display_.setAdvertMovie(AdvertPath());
}

QString BannerLogic::AdvertPath() const {
    return state_.paths.advert();
}

} // namespace brivana
