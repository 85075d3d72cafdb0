#pragma once
// The local store: every statement the program sends to Data/Brivana.mdb,
// one named operation each. Values always travel as bound parameters, so the
// stored text equals the typed text (apostrophes included) and no value can
// change what a statement does. A statement the engine refuses comes back as
// an error carrying the engine's text; nothing throws.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db_value.h"

namespace brivana {

class SqliteDatabase;

// The value as display text: numbers in plain decimal form ("12.5", "0"),
// null as the empty text.
QString ValueText(const DbValue& value);
// The text of a number: plain decimal, "." as the point, no exponent, the
// fewest digits that give back the same value ("12.5", "0.00001", "0").
QString NumberText(double value);
// True for a plain decimal number: optional sign, digits with at most one
// ".", optional exponent; nothing else (no blanks, separators or letters).
bool IsPlainDecimal(const QString& text);

template <class T> struct StoreResult {
    T value{};
    QString error; // the engine's text when the statement was refused
    bool ok() const { return error.isEmpty(); }
};
struct StoreStatus {
    QString error;
    bool ok() const { return error.isEmpty(); }
};

struct StockRow {
    QString StockID;
    DbValue StockName, StockMarket, LQAlrtBottom, LQAlrtTop;
};

struct SettingRow {
    DbValue Data1, Data2;
};

// The alert sound setting as text: the switch, which the program writes as
// "true" or "false", and the alert file's name.
struct AlertSoundSetting {
    QString soundSwitch, file;

    // The alerts play unless the switch is exactly "false" (letter case
    // matters): "FALSE" plays.
    bool playsAlerts() const { return soundSwitch != QLatin1String("false"); }
    // The control panel reads the switch as a truth value: "false" in any
    // letter case shows the sound off, anything else on. So "FALSE" shows
    // off in the panel while the alerts still play.
    bool shownOn() const {
        return soundSwitch.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
};

// Why Open refused a file.
enum class StoreFault {
    None,
    Missing,      // there is no file at the path
    NoAccess,     // there, but the user may not read and write it, or it is no file
    InUse,        // another program holds it locked
    Empty,        // a file of zero bytes
    NotADatabase, // a file of another kind
    Foreign,      // a database, but without the program's tables and columns
    Damaged,      // the program's, with parts the engine cannot read
    Other,        // anything else the engine reports (a disk error, memory)
};

class Store {
  public:
    // Opens an existing database file read-write; never creates one. The
    // file must hold the three tables with their columns and pass the
    // engine's quick check. On failure returns nullptr, sets `error` to the
    // engine's text and, when given, `fault` to what is wrong with the file.
    static std::unique_ptr<Store> Open(const QString& path, QString& error,
                                       StoreFault* fault = nullptr);
    ~Store();

    // Countries, distinct (number, name) pairs in ascending number order.
    StoreResult<QStringList> Countries();
    // The exchanges of one country, in stored order.
    StoreResult<QStringList> Exchanges(const QString& country);
    // The suffix of the first row for the exchange (null reads as empty);
    // no value when the exchange has no row.
    StoreResult<std::optional<QString>> ExchangeSuffix(const QString& exchange);
    // Number of watch-list rows (16-bit count).
    StoreResult<int16_t> CountStocks();
    // The watch list in ascending StockID order.
    StoreResult<std::vector<StockRow>> Stocks();
    // The watch list's symbols, in the same order.
    StoreResult<QStringList> StockSymbols();
    // The first row whose StockID equals `symbol`.
    StoreResult<std::optional<StockRow>> Stock(const QString& symbol);
    StoreResult<std::optional<SettingRow>> SoundSetting();
    // The sound row as text; no row, or a refused statement, reads as two
    // empty texts (the switch then counts as on).
    StoreResult<AlertSoundSetting> AlertSound();
    StoreResult<std::optional<SettingRow>> LoginSetting();
    // The quote source the user chose: the name of a shipped source file
    // (without ".xml"), or empty text for the user's own KeyData.xml (also
    // when there is no such row).
    StoreResult<QString> QuoteSourceChoice();

    // Deletes every row of `symbol` and inserts it anew without thresholds
    // (both null, which raises no alert), in one transaction.
    StoreStatus ReplaceStock(const QString& symbol, const QString& name, const QString& market);
    StoreStatus DeleteStock(const QString& symbol);
    // Each text is a plain decimal number, or empty for no threshold (stored
    // as null); anything else is refused before it reaches the engine.
    StoreStatus SaveThresholds(const QString& bottom, const QString& top, const QString& symbol);
    // The name and market of the rows of `symbol`, as a quote source gives
    // them; the thresholds stay.
    StoreStatus SaveNameAndMarket(const QString& name, const QString& market,
                                  const QString& symbol);
    StoreStatus SaveSoundSetting(const QString& soundSwitch, const QString& file);
    StoreStatus SaveLogin(const QString& name, const QString& password);
    // Keeps the choice in the "source" settings row (made when missing).
    StoreStatus SaveQuoteSourceChoice(const QString& source);

  private:
    explicit Store(std::unique_ptr<SqliteDatabase> db);
    // Runs `steps` (the first error, or empty text) in one transaction.
    StoreStatus Transaction(const std::function<QString()>& steps);
    std::unique_ptr<SqliteDatabase> db_;
};

} // namespace brivana
