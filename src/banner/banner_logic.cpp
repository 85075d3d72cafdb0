#include "banner/banner_logic.h"

#include "app/app_state.h"
#include "banner/numeric_text.h"
#include "banner/tray_indicator.h"
#include "platform/regular_file.h"
#include "platform/sound_player.h"
#include "store/store.h"
#include "web/page_fetch.h"
#include "web/portal_address.h"
#include "web/scanners.h"
#include "web/text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace brivana {

namespace {

const QString kOpen = QStringLiteral(">");
const QString kClose = QStringLiteral("<");
const QString kTradeTime = QStringLiteral("Trade Time:");

// A refused statement reads like a missing row: the alerts go on.
AlertSoundSetting ReadAlertSound(Store* store) {
    return store ? store->AlertSound().value : AlertSoundSetting{};
}

} // namespace

BannerLogic::BannerLogic(AppState& state, WebWorker& web, SoundPlayer& sound,
                         BannerDisplay& display, TrayIndicator* tray)
    : state_(state), web_(web), sound_(sound), display_(display), tray_(tray) {}

void BannerLogic::ClearQuoteDisplay() {
    shownAdvert_.reset(); // the window starts afresh: the next reload shows the advert
    for (Field f : {Field::lblStockTime, Field::lblDataDisplay, Field::lblLiveQuoteValue,
                    Field::lblBidValue, Field::lblAskValue, Field::lblVolumeValue,
                    Field::lblWarnBottom, Field::lblWarnTop, Field::Lbdata})
        display_.setCaption(f, QString());
    display_.setArrow(Arrow::None);
    display_.setSoundPicture(true);
}

void BannerLogic::LoadSymbolList() {
    Store* store = state_.StockDatabase;
    if (!store)
        return;
    // A refused statement leaves the list as it is; the next drop-down tries again.
    const auto count = store->CountStocks();
    if (!count.ok() || count.value == display_.symbolCount())
        return;
    const auto rows = store->Stocks();
    if (!rows.ok())
        return;
    display_.clearSymbols();
    for (const StockRow& row : rows.value)
        display_.addSymbol(row.StockID);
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
    display_.setBusyPointer(true);
    refreshClock_.start();
    const QString address = state_.siteConfig.WebsiteName;
    Begin([&] {
        return FetchPageLater(
            web_, address, RefreshTimeLeft(),
            [this, symbol](const QString& page) { ConnectionTested(symbol, page); });
    });
}

void BannerLogic::ConnectionTested(const QString& symbol, const QString& page) {
    const SiteConfig& config = state_.siteConfig;
    if (!FetchedPageContains(page, config.WebsiteName, config.SrchKeyWord)) {
        display_.setCaption(Field::lblDataDisplay, QString());
        display_.setCaption(Field::lblWarnBottom, QString());
        display_.setCaption(Field::lblWarnTop, QString());
        display_.setCaption(Field::lblLiveQuoteValue, QString());
        display_.setCaption(Field::lblStockTime, kTradeTime);
        display_.setCaption(Field::lblBidValue, QString());
        display_.setCaption(Field::lblAskValue, QString());
        display_.setCaption(Field::lblVolumeValue, QString());
        RefreshDone(false);
        return;
    }

    if (!IsBlank(symbol) && state_.StockDatabase) {
        // A refused statement counts as "no row": the display stays as it is.
        const auto row = state_.StockDatabase->Stock(symbol);
        if (row.ok() && row.value) {
            const StockRow& stock = *row.value;
            display_.setCaption(Field::lblDataDisplay, QStringLiteral(" Stock Name :  ") +
                                                           ValueText(stock.StockName) +
                                                           QStringLiteral("    Stock Market:  ") +
                                                           ValueText(stock.StockMarket));
            display_.setCaption(Field::lblWarnBottom, ValueText(stock.LQAlrtBottom));
            display_.setCaption(Field::lblWarnTop, ValueText(stock.LQAlrtTop));

            state_.PageText.clear();
            Begin([&] {
                return FetchPageLater(
                    web_, PortalAddress(config.QuotePagePrefix, TrimSpaces(symbol)),
                    RefreshTimeLeft(), [this](const QString& quote) { QuotePageArrived(quote); });
            });
            return;
        }
    }
    RefreshDone(true);
}

void BannerLogic::QuotePageArrived(const QString& quotePage) {
    const SiteConfig& config = state_.siteConfig;
    state_.PageText = quotePage;
    const QString& page = state_.PageText;
    // A value is cut to a caption's length before it reaches its label.
    const auto value = [&page](const QString& keyword) {
        return CutToCaption(ExtractAfter(page, keyword, kOpen, kClose));
    };
    display_.setCaption(Field::lblLiveQuoteValue, value(config.LastTrade));
    display_.setCaption(Field::lblStockTime, kTradeTime + value(config.TradeTime));
    display_.setCaption(Field::lblBidValue, value(config.Bid));
    display_.setCaption(Field::lblAskValue, value(config.Ask));
    display_.setCaption(Field::lblVolumeValue, value(config.Volume));
    const QString prevClose = value(config.PrevClose);

    const PortalNumberFormat& numbers = portalNumbers();
    const auto previous = numbers.value(prevClose);
    const auto last = numbers.value(display_.caption(Field::lblLiveQuoteValue));
    if (previous && last) {
        if (*previous < *last)
            display_.setArrow(Arrow::Up);
        else if (*previous > *last)
            display_.setArrow(Arrow::Down);
    } else {
        display_.setArrow(Arrow::None);
    }
    RefreshDone(true);
}

void BannerLogic::RefreshDone(bool connected) {
    if (tray_)
        tray_->SetTrayState(connected);
    display_.setBusyPointer(false);
    JobDone();
}

void BannerLogic::CheckAlerts(int16_t count) {
    const auto last = portalNumbers().value(display_.caption(Field::lblLiveQuoteValue));
    if (!last) {
        display_.setBackColour(Field::lblWarnBottom, BackColour::Red);
        display_.setBackColour(Field::lblWarnTop, BackColour::Green);
        return;
    }

    // An indicator past its threshold blinks in its colour, sharing the
    // blink phase with the other, and may sound the alert.
    const auto indicate = [&](Field indicator, BackColour colour, bool crossed) {
        if (!crossed) {
            display_.setBackColour(indicator, colour);
            return;
        }
        display_.setBackColour(indicator, BlinkPhase ? colour : BackColour::WindowBackground);
        BlinkPhase = BlinkPhase ? 0 : -1;
        AlertSoundStep(count);
    };
    const auto low = ThresholdValue(display_.caption(Field::lblWarnBottom));
    indicate(Field::lblWarnBottom, BackColour::Red, low && *last < *low);
    const auto high = ThresholdValue(display_.caption(Field::lblWarnTop));
    indicate(Field::lblWarnTop, BackColour::Green, high && *last > *high);
}

const PortalNumberFormat& BannerLogic::portalNumbers() {
    // The configuration is read once at start-up; the format follows it.
    if (numbers_.localeName() != state_.siteConfig.NumberFormat)
        numbers_ = PortalNumberFormat(state_.siteConfig.NumberFormat);
    return numbers_;
}

void BannerLogic::AlertSoundStep(int16_t count) {
    if (count % 50 != 0)
        return;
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
    // The panel is emptied and the movie restarted together once the
    // download has ended, so the panel never stands empty while it runs.
    Begin([this] {
        return DownloadLater(web_,
                             state_.siteConfig.ServiceAddress + QStringLiteral("/advertise.swf"),
                             AdvertPath(), kAdvertTimeout, [this](const QString&) {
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
