#pragma once
// What the control panel does, apart from its widgets: market selection,
// symbol look-up, watch-list maintenance and the alert-sound setting. The
// window (frmMngStock) implements ControlPanelView and forwards its events
// here; tests drive the same logic through a plain fake view.
#include "web/web_worker.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace brivana {

struct AppState;
struct QuoteSource;
class MessageBox;
class Store;

inline const QString kSymbolNotFound = QStringLiteral("Stock Symbol Not Found. ");
inline const QString kWatchListFull =
    QStringLiteral("You just have 20 stock symbols access right.");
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

// The alert files offered, in order.
const QStringList& SoundChoices();
// The entry equal to `file` (exact comparison, the last equal one wins), or
// the first entry.
int SoundChoiceIndex(const QStringList& choices, const QString& file);

// One watch-list row as shown: symbol, then four columns of text.
struct WatchEntry {
    QString symbol, name, market, bottom, top;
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
    virtual void setLookedUpMarket(const QString& market) = 0;
    virtual void setLookedUpName(const QString& name) = 0;
    virtual QString lookedUpName() const = 0;
    virtual QString lookedUpMarket() const = 0;
    virtual void setBusy(bool busy) = 0;

    // Watch list and details.
    virtual void setWatchList(const std::vector<WatchEntry>& entries) = 0; // first selected
    virtual std::optional<QString> selectedEntry() const = 0;              // none when empty
    virtual void showDetails(const WatchEntry& details) = 0;
    virtual QString shownSymbol() const = 0;
    virtual QString bottomText() const = 0;
    virtual QString topText() const = 0;

    // Alert sound.
    virtual void setSoundChoices(const QStringList& files) = 0; // replaces
    virtual void setSoundOn(bool on) = 0; // option buttons and the list's enabled state
    virtual bool soundOn() const = 0;
    virtual void selectSound(int index) = 0;
    virtual QString soundText() const = 0;
};

class ControlPanel {
  public:
    // Each page of a look-up may take this long; the window stays usable.
    static constexpr std::chrono::milliseconds kLookupTimeout{60'000};

    // `state.StockDatabase` must be open.
    ControlPanel(AppState& state, WebWorker& web, MessageBox& messages, ControlPanelView& view);
    ~ControlPanel();

    // The opening sequence after the skin: countries (with their first
    // country's exchanges), exchanges again, the watch list, the selected
    // entry's details, the sound setting. A refused query is reported once,
    // after the sequence (so are the refusals of an add, a delete or a save).
    void Open();

    void LoadCountries();
    void LoadExchanges();
    // The symbol for the typed text on the chosen exchange; no value (after
    // a message) when the store refused the query.
    std::optional<QString> ComposeSymbol();
    // Looks the symbol up on the web, off the user-interface thread, and
    // shows its market and name; `then` learns whether it was found. While a
    // look-up is pending, another (or an add) starts nothing.
    void LookUpSymbol(std::function<void(bool found)> then = {});
    bool LookUpPending() const { return lookup_ != nullptr; }

    void FillWatchList();
    void ShowSymbolDetails(const QString& symbol);
    void AddStock();     // "Add Stock"
    void DeleteSymbol(); // "Delete Symbol"
    void SaveThresholds();
    void Save(); // "Save": thresholds, sound setting, watch list

    void LoadSoundChoices();
    void SaveSoundSetting();

  private:
    class OneReport;
    // Shows a refusal of the store, or keeps the first one of the current
    // action of the user for its end.
    void Report(const QString& error);
    void LookUpFinished(bool found);
    void SymbolNotFound();
    void LookUpInSource(const QuoteSource& source, const QString& symbol);

    AppState& state_;
    Store& store_;
    WebWorker& web_;
    MessageBox& messages_;
    ControlPanelView& view_;
    bool reporting_ = false;
    QString pendingError_;
    // The look-up in flight: its request and what follows it.
    struct Lookup {
        RequestHandle request;
        std::function<void(bool)> then;
    };
    std::unique_ptr<Lookup> lookup_;
};

} // namespace brivana
