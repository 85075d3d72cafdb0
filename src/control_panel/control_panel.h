#pragma once
// What the control panel does, apart from its widgets: the choice of quote
// source, market selection, symbol look-up, watch-list maintenance and the
// alert-sound setting. The window (ControlPanelWindow) implements ControlPanelView
// and forwards its events here; tests drive the same logic through a plain
// fake view.
#include "app/source_catalog.h"
#include "platform/db_value.h"
#include "web/quote_source.h"
#include "web/web_worker.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace brivana {

struct AppState;
class MessageBox;
class Store;

// What the user is told when a look-up finds no symbol, and when the watch
// list is full (source texts: shown through ControlPanel's translation).
inline constexpr const char* kSymbolNotFound =
    QT_TRANSLATE_NOOP("ControlPanel", "Stock Symbol Not Found. ");
inline constexpr const char* kWatchListFull =
    QT_TRANSLATE_NOOP("ControlPanel", "You just have 20 stock symbols access right.");
inline constexpr int kMaxWatchedSymbols = 20;

// Market and company name as a look-up page shows them: the market is the
// first letters-only text between "(" and ":" after "<small><b>"; the name is
// the nearest non-blank text between two tags before the last "(market:".
struct LookupFindings {
    QString market;
    QString name;
};
LookupFindings ReadLookupPage(const QString& page);

// Threshold texts that may be stored: plain decimal numbers ("." as the
// point, optional sign and exponent) whose value is finite.
bool IsThresholdNumber(const QString& text);
// A stored threshold as the user's desktop writes numbers ("12,5" in German,
// "12.5" in English; no group separators): empty for none (null or blank),
// a text that is no number as it is stored.
QString ThresholdText(const DbValue& stored, const QLocale& locale);
// A threshold typed in the user's number format, group separators allowed
// ("1.234,5" in German): the plain decimal text the store takes, or empty
// text for an empty box (no threshold); no value for anything that is not a
// finite number in that format.
std::optional<QString> ReadThreshold(const QString& typed, const QLocale& locale);

// The alert files offered, in order.
const QStringList& SoundChoices();
// The entry equal to `file` (exact comparison, the last equal one wins), or
// the first entry.
int SoundChoiceIndex(const QStringList& choices, const QString& file);

// The entry of a source in the choice of quote sources: its name and what
// the user needs for it ("Chart service – no account").
QString SourceChoiceText(const QuoteSource& source);
// The one-line note under the choice: the source's terms and limits.
QString SourceNote(const QuoteSource& source);

// One watch-list row as shown: symbol, then four columns of text.
struct WatchEntry {
    QString symbol, name, market, bottom, top;
    // The name of the quote source that did not know the symbol when it was
    // last asked; empty when it did, or was not asked. Shown, never stored.
    QString unknownTo{};
    bool operator==(const WatchEntry&) const = default;
};

// The controls the logic reads and writes.
class ControlPanelView {
  public:
    virtual ~ControlPanelView() = default;

    // Find Symbol frame.
    virtual void addCountries(const QStringList& countries) = 0; // appended
    virtual int countryCount() const = 0;
    virtual void selectCountry(int index) = 0; // raises no event
    virtual QString countryText() const = 0;
    virtual void setExchanges(const QStringList& exchanges) = 0; // replaces; first selected
    virtual QString exchangeText() const = 0;
    virtual QString typedSymbol() const = 0;
    // Puts a symbol found by its name where the user typed.
    virtual void setTypedSymbol(const QString& symbol) = 0;
    virtual void setLookedUpMarket(const QString& market) = 0;
    virtual void setLookedUpName(const QString& name) = 0;
    virtual QString lookedUpName() const = 0;
    virtual QString lookedUpMarket() const = 0;
    virtual void setBusy(bool busy) = 0;

    // Quote source.
    virtual void setSourceChoices(const QStringList& entries) = 0; // replaces
    virtual void selectSource(int index) = 0;                      // raises no event
    virtual void setSourceNote(const QString& note) = 0;

    // Watch list and details. The list replaced, entry `selected` selected
    // (-1 for none, when the list is empty); raises no event.
    virtual void setWatchList(const std::vector<WatchEntry>& entries, int selected) = 0;
    virtual std::optional<QString> selectedEntry() const = 0; // none when empty
    virtual void showDetails(const WatchEntry& details) = 0;
    virtual QString shownSymbol() const = 0;
    virtual QString bottomText() const = 0;
    virtual QString topText() const = 0;
    // How the user writes numbers: the thresholds are shown and read in it.
    virtual QLocale numberLocale() const = 0;

    // Alert sound.
    virtual void setSoundChoices(const QStringList& files) = 0; // replaces
    virtual void setSoundOn(bool on) = 0; // option buttons and the list's enabled state
    virtual bool soundOn() const = 0;
    virtual void selectSound(int index) = 0;
    virtual QString soundText() const = 0;
};

class ControlPanel {
    Q_DECLARE_TR_FUNCTIONS(ControlPanel)

  public:
    // Each page of a look-up may take this long; the window stays usable.
    static constexpr std::chrono::milliseconds kLookupTimeout{60'000};

    // `state.StockDatabase` must be open.
    ControlPanel(AppState& state, WebWorker& web, MessageBox& messages, ControlPanelView& view);
    ~ControlPanel();

    // The opening sequence after the skin: the quote sources, countries
    // (with their first country's exchanges), exchanges again, the watch
    // list, the selected entry's details, the sound setting. A refused query
    // is reported once, after the sequence (so are the refusals of an add, a
    // delete, a save or a change of source).
    void Open();

    // The quote sources offered: the user's own KeyData.xml first, then every
    // source file by display name; the stored choice selected, its note shown.
    void LoadSourceChoices();
    // The user chose entry `index` of that list. It takes effect at once: the
    // choice is stored, the site configuration replaced, the key forgotten
    // and the application told; then every watch-list symbol is checked
    // against the new source, one request at a time.
    void ChooseSource(int index);
    // The check of the watch list against a newly chosen source is running.
    bool RecheckPending() const { return recheck_ != nullptr; }

    void LoadCountries();
    void LoadExchanges();
    // The symbol for the typed text on the chosen exchange: the quote
    // source's own suffix for the exchange, else the market table's; no value
    // (after a message) when the store refused the query.
    std::optional<QString> ComposeSymbol();
    // Looks the symbol up on the web, off the user-interface thread, and
    // shows its market and name; `then` learns whether it was found. A source
    // that answers in data and does not know the symbol is searched for the
    // typed text as a name: its first result is taken, and its symbol shown
    // where the user typed. While a look-up is pending, another (or an add)
    // starts nothing.
    void LookUpSymbol(std::function<void(bool found)> then = {});
    bool LookUpPending() const { return lookup_ != nullptr; }

    // Fills the list anew. The symbol whose details are shown stays
    // selected; when it is not listed, the first entry is selected and its
    // details shown (none shown when the list is empty). So the selected
    // entry is always the one whose details are shown.
    void FillWatchList();
    void ShowSymbolDetails(const QString& symbol);
    void AddStock();     // "Add Stock": the added symbol selected and shown
    void DeleteSymbol(); // "Delete Symbol"
    // Stores the thresholds typed for the shown symbol; true when stored.
    // A box that holds no number in the user's format is refused, with a
    // message that says which and why, and nothing is stored.
    bool SaveThresholds();
    void Save(); // "Save": thresholds, sound setting, watch list

    void LoadSoundChoices();
    void SaveSoundSetting();

  private:
    class OneReport;
    // A chain of requests: the one in flight, abandoned with the chain.
    struct Chain {
        RequestHandle request;
        quint64 serial = 0; // of the request in flight
    };
    // What a source's quote answer says of a symbol.
    enum class QuoteCheck {
        Known,   // a quote came
        Unknown, // the source does not know the symbol
        Unclear, // no answer, or one of another shape
        Refused, // the key was refused, or too many requests
    };
    using QuoteChecked = std::function<void(QuoteCheck)>;
    using FactsRead = std::function<void(const SymbolFacts&)>;
    using NameSearched = std::function<void(const QString& symbol, const SymbolFacts&)>;

    // Shows a refusal of the store, or keeps the first one of the current
    // action of the user for its end.
    void Report(const QString& error);
    void LookUpFinished(bool found);
    void SymbolNotFound();
    void AbandonLookUp();
    void ShowFacts(const SymbolFacts& facts);
    QuoteSource SourceAt(int index) const;

    // The steps of a look-up, each a request of `chain` (`done` may run
    // before the step returns). Asks the quote address about `symbol`.
    template <class Flow>
    void AskQuote(std::unique_ptr<Flow>& chain, const SiteConfig& site, const QuoteSource& source,
                  const QString& symbol, QuoteChecked done);
    // Reads the name and market of a known symbol: from the look-up answer
    // when the source's look-up gives markets, else from its profile, else
    // from its look-up (html: the look-up page).
    template <class Flow>
    void ReadFacts(std::unique_ptr<Flow>& chain, const SiteConfig& site, const QuoteSource& source,
                   const QString& symbol, FactsRead done);
    // Searches the source's look-up for `query` as a name: the first
    // result's symbol (empty when there is none) and its name and market.
    template <class Flow>
    void SearchByName(std::unique_ptr<Flow>& chain, const SiteConfig& site,
                      const QuoteSource& source, const QString& query, NameSearched done);
    // Keeps the handle of the request `start` makes unless its answer already
    // came and moved the chain on.
    template <class Flow>
    void Keep(std::unique_ptr<Flow>& chain, const std::function<RequestHandle()>& start);

    void RecheckWatchList();
    void RecheckNext();
    void RecheckFinished();

    AppState& state_;
    Store& store_;
    WebWorker& web_;
    MessageBox& messages_;
    ControlPanelView& view_;
    bool reporting_ = false;
    QString pendingError_;
    quint64 serial_ = 0; // of the last request started
    // The look-up in flight: its request, the symbol it settled on and what
    // follows it.
    struct Lookup : Chain {
        QString symbol;
        std::function<void(bool)> then;
    };
    std::unique_ptr<Lookup> lookup_;
    QString lookedUpSymbol_; // of the last look-up that found its symbol
    // The sources offered after the user's own file, and the entry chosen.
    std::vector<SourceEntry> sources_;
    int chosen_ = 0;
    // The check of the watch list against a newly chosen source.
    struct Recheck : Chain {
        SiteConfig site;
        QuoteSource source;
        QStringList symbols; // still to check, in order
        QString refusal;     // the store's first, shown at the end
    };
    std::unique_ptr<Recheck> recheck_;
    // The symbols the source named by `unknownTo_` did not know at its check.
    QSet<QString> notKnown_;
    QString unknownTo_;
};

} // namespace brivana
