// The banner's advert panel: the advertisement of the
// product's service, downloaded and shown when it changed; else the day's
// prices, where the source gives them, or the program's logo.
#include "banner/banner_logic.h"

#include "app/app_state.h"
#include "platform/regular_file.h"
#include "web/numeric_text.h"

#include <QCryptographicHash>

namespace brivana {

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
        const QString low = quote_.low.trimmed();
        const QString high = quote_.high.trimmed();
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

void BannerLogic::StartAdvertDownload() {
    // Only the product's service has an advertisement; without it the panel
    // shows the day's prices when the source gives them, else the program's
    // logo.
    if (source().account != QuoteSource::Account::Service) {
        ShowPanelWithoutAdvert();
        JobDone();
        return;
    }
    Begin([this] {
        return DownloadLater(
            web_, AdvertUrl(), AdvertPath(), kAdvertTimeout,
            [this](const QString& result) { AdvertDownloaded(result == kFileReplaced); });
    });
}

void BannerLogic::ShowPanelWithoutAdvert() {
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
}

void BannerLogic::AdvertDownloaded(bool replaced) {
    panel_ = Panel::Advert;
    // The panel is emptied and the movie restarted together once the
    // download has ended, so the panel never stands empty while it runs.
    // The copy on show, not replaced (the server said it is unchanged, or the
    // download failed), is not even read again.
    if (replaced || !shownAdvert_)
        ShowAdvertIfChanged();
    JobDone();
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

QString BannerLogic::AdvertUrl() const {
    return state_.siteConfig.ServiceAddress + QStringLiteral("/advertise.swf");
}

QString BannerLogic::AdvertPath() const {
    return state_.paths.advert();
}

} // namespace brivana
