#include "banner/banner_logic.h"

#include "app/app_state.h"
#include "banner/numeric_text.h"
#include "banner/tray_indicator.h"
#include "platform/sound_player.h"
#include "store/store.h"
#include "web/page_fetch.h"
#include "web/portal_address.h"
#include "web/scanners.h"
#include "web/text.h"

#include <QDir>
#include <QFileInfo>

namespace brivana {

namespace {

const QString kOpen = QStringLiteral(">");
const QString kClose = QStringLiteral("<");
const QString kTradeTime = QStringLiteral("Trade Time:");

// A stored value as a caption: text as it is, numbers in plain decimal form.
QString StoredText(const DbValue& value) {
    return ValueText(NullToDefault(value));
}

// The sound row's Data1 and Data2 as text. A refused statement reads like a
// missing row: the alerts go on.
struct SoundChoice {
    QString data1, data2;
};
SoundChoice ReadSoundChoice(Store* store) {
    SoundChoice choice;
    if (!store)
        return choice;
    const auto row = store->SoundSetting();
    if (row.ok() && row.value) {
        choice.data1 = ValueText(NullToDefault(row.value->Data1));
        choice.data2 = ValueText(NullToDefault(row.value->Data2));
    }
    return choice;
}

const QString kSoundOff = QStringLiteral("false");

} // namespace

BannerLogic::BannerLogic(AppState& state, HttpClient& http, SoundPlayer& sound,
                         BannerDisplay& display, TrayIndicator* tray)
    : state_(state), http_(http), sound_(sound), display_(display), tray_(tray) {}

void BannerLogic::ClearQuoteDisplay() {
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
    const SiteConfig& config = state_.siteConfig;
    display_.setBusyPointer(true);

    if (!PageContains(http_, config.WebsiteName, config.SrchKeyWord)) {
        display_.setCaption(Field::lblDataDisplay, QString());
        display_.setCaption(Field::lblWarnBottom, QString());
        display_.setCaption(Field::lblWarnTop, QString());
        display_.setCaption(Field::lblLiveQuoteValue, QString());
        display_.setCaption(Field::lblStockTime, kTradeTime);
        display_.setCaption(Field::lblBidValue, QString());
        display_.setCaption(Field::lblAskValue, QString());
        display_.setCaption(Field::lblVolumeValue, QString());
        if (tray_)
            tray_->SetTrayState(false);
        display_.setBusyPointer(false);
        return;
    }

    if (!IsBlank(symbol) && state_.StockDatabase) {
        // A refused statement counts as "no row": the display stays as it is.
        const auto row = state_.StockDatabase->Stock(symbol);
        if (row.ok() && row.value) {
            const StockRow& stock = *row.value;
            display_.setCaption(Field::lblDataDisplay, QStringLiteral(" Stock Name :  ") +
                                                           StoredText(stock.StockName) +
                                                           QStringLiteral("    Stock Market:  ") +
                                                           StoredText(stock.StockMarket));
            display_.setCaption(Field::lblWarnBottom, StoredText(stock.LQAlrtBottom));
            display_.setCaption(Field::lblWarnTop, StoredText(stock.LQAlrtTop));

            state_.PageText.clear();
            state_.PageText =
                FetchPage(http_, PortalAddress(config.QuotePagePrefix, TrimSpaces(symbol)));
            const QString& page = state_.PageText;
            display_.setCaption(Field::lblLiveQuoteValue,
                                ExtractAfter(page, config.LastTrade, kOpen, kClose));
            display_.setCaption(Field::lblStockTime,
                                kTradeTime + ExtractAfter(page, config.TradeTime, kOpen, kClose));
            display_.setCaption(Field::lblBidValue, ExtractAfter(page, config.Bid, kOpen, kClose));
            display_.setCaption(Field::lblAskValue, ExtractAfter(page, config.Ask, kOpen, kClose));
            display_.setCaption(Field::lblVolumeValue,
                                ExtractAfter(page, config.Volume, kOpen, kClose));
            const QString prevClose = ExtractAfter(page, config.PrevClose, kOpen, kClose);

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
        }
    }

    if (tray_)
        tray_->SetTrayState(true);
    display_.setBusyPointer(false);
}

void BannerLogic::CheckAlerts(int16_t count) {
    const auto last = portalNumbers().value(display_.caption(Field::lblLiveQuoteValue));
    if (!last) {
        display_.setBackColour(Field::lblWarnBottom, BackColour::Red);
        display_.setBackColour(Field::lblWarnTop, BackColour::Green);
        return;
    }

    const auto low = ThresholdValue(display_.caption(Field::lblWarnBottom));
    if (low && *last < *low) {
        display_.setBackColour(Field::lblWarnBottom,
                               BlinkPhase ? BackColour::Red : BackColour::WindowBackground);
        BlinkPhase = BlinkPhase ? 0 : -1;
        AlertSoundStep(count);
    } else {
        display_.setBackColour(Field::lblWarnBottom, BackColour::Red);
    }

    const auto high = ThresholdValue(display_.caption(Field::lblWarnTop));
    if (high && *last > *high) {
        display_.setBackColour(Field::lblWarnTop,
                               BlinkPhase ? BackColour::Green : BackColour::WindowBackground);
        BlinkPhase = BlinkPhase ? 0 : -1;
        AlertSoundStep(count);
    } else {
        display_.setBackColour(Field::lblWarnTop, BackColour::Green);
    }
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
    if (LoadSoundSetting())
        PlayWAVSound(state_.paths.alert(AlertSoundFile()));
}

bool BannerLogic::LoadSoundSetting() {
    const bool on = ReadSoundChoice(state_.StockDatabase).data1 != kSoundOff;
    display_.setSoundPicture(on);
    return on;
}

QString BannerLogic::AlertSoundFile() {
    const SoundChoice choice = ReadSoundChoice(state_.StockDatabase);
    return choice.data1 == kSoundOff ? QString() : choice.data2;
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

void BannerLogic::ReloadAdvert() {
    display_.setAdvertMovie(QStringLiteral("aa"));
    DownloadToFile(http_, state_.siteConfig.ServiceAddress + QStringLiteral("/advertise.swf"),
                   AdvertPath());
    display_.setAdvertMovie(AdvertPath());
}

QString BannerLogic::AdvertPath() const {
    return state_.paths.advert();
}

} // namespace brivana
