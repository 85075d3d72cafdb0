#pragma once
// What the banner does with its display fields: the quote refresh, the
// threshold alerts and their sound, the advertisement reload and the symbol
// list. No widgets here: everything goes through BannerDisplay.
#include "app/site_config.h"
#include "banner/banner_display.h"
#include "banner/source_pacing.h"
#include "platform/clock.h"
#include "store/store.h"
#include "web/numeric_text.h"
#include "web/quote_source.h"
#include "web/source_fetch.h"
#include "web/web_worker.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace brivana {

struct AlertSoundSetting;
struct AppState;
class SoundPlayer;
class TrayIndicator;

// The caption the trade time is shown after ("Trade Time:"), in the user's language.
QString TradeTimeCaption();

class BannerLogic {
  public:
    // Both pages of a refresh must arrive within this time, so that they are
    // given up before the next refresh falls due.
    static constexpr std::chrono::milliseconds kRefreshTimeout{8'000};
    static constexpr std::chrono::milliseconds kAdvertTimeout{8'000};
    // A refresh's job carries the advert under the refresh's time-out.
    static_assert(kAdvertTimeout == kRefreshTimeout);
    // The largest advert file that is looked at (and shown).
    static constexpr qint64 kMaxAdvertBytes = 16 * 1024 * 1024;

    // What a value the source does not give shows.
    static inline const QString kNotGiven = QStringLiteral("\u2013");

    // `tray` may be null (no tray window). The source's pacing, the trade
    // time's "today" and a refresh that waits for the source follow `clock`.
    BannerLogic(AppState& state, WebWorker& web, SoundPlayer& sound, BannerDisplay& display,
                TrayIndicator* tray, Clock& clock);

    // Empties the quote fields and the arrow; the sound indicator shows the
    // sound-on picture.
    void ClearQuoteDisplay();
    // Rebuilds the symbol box from the watch list when the row count differs
    // from its entry count; leaves nothing selected.
    void LoadSymbolList();

    // Connection test, the symbol's stored row, the quote page, the arrow and
    // the tray state. `symbol` is the list entry as stored: its row is read
    // with it as it is, and the quote page asked for with its blanks at the
    // ends removed. The pages are fetched off the user-interface thread and
    // what they yield is shown when they arrive. Refreshes and advert reloads
    // run one at a time: one asked for while another runs waits for it (a
    // refresh waiting for its turn takes the latest symbol asked for).
    void RefreshQuote(const QString& symbol);
    // RefreshQuote and ReloadAdvert as one round: one job on the web worker
    // asks for the test, the quote and the advert, and their answers arrive
    // together (the refresh every ten seconds).
    void RefreshQuoteAndAdvert(const QString& symbol);
    // The quote and the thresholds on show, as the logic holds them: each
    // value as its label shows it (the source's text cut to a caption's
    // length, a dash where the source gives none, empty while no quote is on
    // show), the previous close the arrow compares with, and the thresholds
    // as stored. The labels only show them; the alerts, the arrow and the
    // day's chart read them here.
    struct QuoteOnShow {
        QString lastTrade, tradeTime, bid, ask, volume, previousClose;
        QString low, high;
    };
    const QuoteOnShow& quoteOnShow() const { return quote_; }
    void ShowLastTrade(const QString& text);
    void ShowThresholds(const QString& low, const QString& high);

    // True while a refresh or an advert reload runs or waits.
    bool WebBusy() const { return running_ || !waiting_.empty(); }
    // Abandons the refresh or advert reload in flight and those waiting
    // (the banner closes); the busy pointer goes.
    void AbandonWebWork();

    // Blinks the indicators whose threshold the last trade is beyond, a step
    // each call; with `soundStep` (the refresh's check) a crossed indicator
    // also plays the alert sound. True while an indicator is crossed.
    bool CheckAlerts(bool soundStep);
    // True while the last trade is beyond a threshold; shows nothing.
    bool AlertsCrossed();
    // True when the alert sound is on; shows the matching sound picture.
    bool LoadSoundSetting();
    // The chosen sound's file name, or empty text when the sound is off.
    QString AlertSoundFile();
    // Plays `path` when a plain file of that name (letter case ignored) is
    // in its directory; true when it was started.
    bool PlayWAVSound(const QString& path);

    // Downloads the advertisement and, when the download has ended, empties
    // the advert panel and shows the local copy. Waits its turn like a refresh.
    void ReloadAdvert();
    // Where the advertisement is kept: Adv.swf in the cache folder of AppPaths.
    QString AdvertPath() const;
    // Where the product's service offers the advertisement.
    QString AdvertUrl() const;

    // Blink phase of both indicators: 0 or -1.
    int16_t BlinkPhase = 0;

  private:
    struct WebJob {
        bool refresh = false; // the quote of `symbol`
        bool advert = false;  // the advert reload
        QString symbol;
    };
    // What one refresh asks the web for, decided before it goes out.
    struct RefreshPlan {
        QString symbol;              // as stored
        std::optional<StockRow> row; // its stored row; without one no quote is asked for
        bool rowGone = false;        // the database says the symbol has no row
        bool test = false;           // the reachability test goes first
        QString quoteUrl;            // empty: no quote asked for
        bool advert = false;         // the advert is downloaded in the same job
    };
    // What came back, read on the user-interface thread.
    struct RefreshAnswers {
        bool reachable = true;              // the test found its word, or none ran
        std::optional<SourceAnswer> quote;  // the quote's answer, when it was asked for
        std::optional<bool> advertReplaced; // the advert's copy was replaced
    };
    void Enqueue(WebJob job);
    void RunNext();
    void JobDone();
    void Begin(const std::function<RequestHandle()>& start);
    // A refresh; with `advert` the advert reload follows it (in the same job
    // when the advert comes from the web).
    void StartRefresh(const QString& symbol, bool advert);
    void ReadStoredRow(RefreshPlan& plan);
    void ShowStoredRow(const RefreshPlan& plan);
    void RefreshAnswered(const RefreshPlan& plan, const RefreshAnswers& answers, bool advert);
    // Shows what the quote's answer yields; the connection state for the tray.
    bool QuoteAnswered(const QString& symbol, const QString& address, const SourceAnswer& answer);
    void ShowQuote(const QuoteReading& reading);
    void ShowDisconnected();
    void ClearQuoteValues();
    // Empties the quote's values and their labels (the arrow stays).
    void EmptyQuoteValues();
    // Says `text` in the message line; logs it once until the source answers well.
    void SayOnce(const QString& text, const QString& address);
    void ShowStaleness();
    // Refreshes that must wait for the source: the latest symbol is asked
    // for when the wait is over.
    void Defer(const QString& symbol, std::chrono::milliseconds wait);
    // True when the advert panel shows the day's prices instead of an
    // advertisement: a source without the product's service that names the
    // day's prices.
    bool GivesDayChart();
    // The day's prices of `reading` (none: an empty chart) go to the advert panel.
    void ShowDayChart(const QuoteReading* reading);
    void StartAdvertDownload();
    // The panel without the product's service: the day's prices or the logo.
    void ShowPanelWithoutAdvert();
    void AdvertDownloaded(bool replaced);
    void ShowAdvertIfChanged();
    void AlertSoundStep();
    struct Crossing {
        bool numeric = false; // the last trade on show is a number
        bool low = false, high = false;
    };
    Crossing ReadCrossing();
    // Reads the sound row and shows the matching sound picture.
    AlertSoundSetting ShowSoundSetting();
    // The quote source of the site configuration (made again when it changed).
    const QuoteSource& source();

    AppState& state_;
    WebWorker& web_;
    SoundPlayer& sound_;
    BannerDisplay& display_;
    TrayIndicator* tray_;
    Clock& clock_;
    std::optional<SiteConfig> sourceConfig_; // the configuration source_ was made from
    QuoteSource source_;
    SourcePacing pacing_;
    QString refusedKey_;   // the key the source refused
    QString said_;         // the message line's last problem, logged once
    QString rowText_;      // the stored name and market of the symbol
    QStringList listed_;   // the symbols the symbol box offers
    QDateTime quotesFrom_; // when the values on show arrived
    QString shownSymbol_;  // the symbol whose values are on show
    // Runs while a refresh waits for the source.
    std::unique_ptr<Clock::Timer> deferred_;
    QString deferredSymbol_;
    // What the advert panel shows: not decided yet (a new load), the
    // advertisement, the logo or the day's prices.
    enum class Panel { Unknown, Advert, Logo, Chart };
    Panel panel_ = Panel::Unknown;
    DayChart dayChart_;                     // the day's prices of the values on show
    std::optional<QByteArray> shownAdvert_; // digest of the advert on show

    QuoteOnShow quote_;
    // Keeps `text` as the value in `slot` and shows it in `field`.
    void ShowValue(Field field, QString& slot, const QString& text);

    bool running_ = false;
    std::deque<WebJob> waiting_;
    RequestHandle request_;
    unsigned requestSerial_ = 0;
};

// The file in `directory` whose name equals `name` ignoring letter case: a
// plain, visible file, not a directory. The exact spelling wins when several
// match. Empty text when there is none.
QString FindFileIgnoringCase(const QString& directory, const QString& name);

} // namespace brivana
