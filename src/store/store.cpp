/*
 * Opens and checks the program's SQLite store and reads and writes its three tables of stocks,
 * system settings and markets. Store::Open sorts an open or check failure into a StoreFault and
 * hands out a Store only for a file that passed; every read returns a StoreResult carrying the
 * engine's error text beside whatever value could be built. Values are read by column name through
 * TextOf and ValueOf, and a two-statement change runs inside Transaction so it applies whole or
 * not at all. NumberText, ValueText and IsPlainDecimal turn stored values into text and test text
 * before it is stored as a number.
 */
#include "store/store.h"

#include "platform/sqlite/sqlite_database.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>

#include <QCoreApplication>

namespace brivana {

QString NumberText(double value) {
    if (value == 0) // and -0
        return QStringLiteral("0");
    // The shortest digits that read back as the same double, written out in
    // full: no exponent, so 0.00001 stays 0.00001 and big values keep their digits.
    char buffer[400];
    // The fixed text of any double fits the buffer: the longest, the negative smallest subnormal,
    // is under 330 characters; 1e-5 gives "0.00001" and 0.1 gives "0.1".
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        return QString::number(value, 'g', 17);
    return QString::fromLatin1(buffer, end - buffer);
}

QString ValueText(const DbValue& value) {
    // A string, an integer or a double is turned into text; any other held alternative gives empty
    // text.
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* i = std::get_if<qint64>(&value))
        return QString::number(*i);
    if (const auto* d = std::get_if<double>(&value))
        return NumberText(*d);
    return QString();
}

bool IsPlainDecimal(const QString& text) {
    // Anchored at both ends, so "12", "12.", ".5" and "+3e-2" match while "", ".", "1,5", " 1" and
    // "inf" do not.
    static const QRegularExpression plain(
        QStringLiteral(R"(\A[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\z)"));
    return plain.match(text).hasMatch();
}

namespace {

QString TextOf(const SqlRows& r, const std::vector<DbValue>& row, const char* column) {
    // A missing column gives empty text, or a default DbValue below, instead of reading past the
    // row.
    const int i = r.column(QString::fromLatin1(column));
    return i < 0 ? QString() : ValueText(row[size_t(i)]);
}

DbValue ValueOf(const SqlRows& r, const std::vector<DbValue>& row, const char* column) {
    const int i = r.column(QString::fromLatin1(column));
    return i < 0 ? DbValue{} : row[size_t(i)];
}

StockRow ToStockRow(const SqlRows& r, const std::vector<DbValue>& row) {
    return StockRow{TextOf(r, row, "StockID"), ValueOf(r, row, "StockName"),
                    ValueOf(r, row, "StockMarket"), ValueOf(r, row, "LQAlrtBottom"),
                    ValueOf(r, row, "LQAlrtTop")};
}

StoreResult<std::optional<SettingRow>> FirstSetting(SqlRows r) {
    StoreResult<std::optional<SettingRow>> out;
    out.error = r.error;
    if (r.ok() && !r.rows.empty())
        out.value = SettingRow{ValueOf(r, r.rows[0], "Data1"), ValueOf(r, r.rows[0], "Data2")};
    return out;
}

StoreResult<QStringList> Column(SqlRows r, const char* column) {
    StoreResult<QStringList> out;
    out.error = r.error;
    for (const auto& row : r.rows)
        out.value << TextOf(r, row, column);
    return out;
}

} // namespace

namespace {

// What an engine's failure says of the file; `otherwise` for a statement the
// engine refused as such.
StoreFault FaultOf(SqlFailure failure, StoreFault otherwise) {
    switch (failure) {
    case SqlFailure::None:
        return StoreFault::None;
    case SqlFailure::CannotOpen:
        return StoreFault::NoAccess;
    case SqlFailure::Busy:
        return StoreFault::InUse;
    case SqlFailure::NotADatabase:
        return StoreFault::NotADatabase;
    case SqlFailure::Corrupt:
        return StoreFault::Damaged;
    case SqlFailure::Other:
        break;
    }
    return otherwise;
}

// The engine's objection to the file as the program's store, or empty text:
// the three tables with every column a statement names, and a file that
// passes the engine's quick check (a page damaged anywhere, not only the first).
QString CheckStoreFile(SqliteDatabase& db, StoreFault& fault) {
    // LIMIT 0 makes the engine resolve every table and column name without reading any row.
    static const char* const kTables[] = {
        "SELECT StockID, StockName, StockMarket, LQAlrtBottom, LQAlrtTop FROM tblStockData "
        "LIMIT 0",
        "SELECT RecFunction, Data1, Data2 FROM tblSystemInfo LIMIT 0",
        "SELECT CNum, Country, Exchange, Suffix FROM tblStockMarket LIMIT 0"};
    for (const char* sql : kTables) {
        const SqlRows r = db.Query(sql);
        if (!r.ok()) {
            // "no such table", "no such column": another program's database.
            fault = FaultOf(r.failure, StoreFault::Foreign);
            return r.error;
        }
    }
    // quick_check(5) reports at most five problems, and a single row of "ok" when it finds none.
    const SqlRows check = db.Query("PRAGMA quick_check(5)");
    if (!check.ok()) {
        fault = FaultOf(check.failure, StoreFault::Damaged);
        return check.error;
    }
    QStringList problems;
    for (const auto& row : check.rows)
        problems << ValueText(row.empty() ? DbValue{} : row[0]);
    // Anything but exactly one "ok" row, such as a first row that is null, counts as damage; the
    // problems become the error text, one per line.
    if (problems != QStringList{QStringLiteral("ok")}) {
        fault = StoreFault::Damaged;
        return problems.join(QLatin1Char('\n'));
    }
    return QString();
}

} // namespace

std::unique_ptr<Store> Store::Open(const QString& path, QString& error, StoreFault* fault) {
    StoreFault found = StoreFault::None;
    SqlFailure failure = SqlFailure::None;
    auto db = SqliteDatabase::Open(path, error, &failure);
    if (!db) {
        found = FaultOf(failure, StoreFault::Other);
        // The engine reports a path that does not exist as a failure to open; the file's absence
        // makes it Missing.
        if (found == StoreFault::NoAccess && !QFileInfo::exists(path))
            found = StoreFault::Missing;
    } else {
        error = CheckStoreFile(*db, found);
        // The engine takes a file of no bytes for an empty database.
        if (!error.isEmpty() && QFileInfo(path).size() == 0)
            found = StoreFault::Empty;
    }
    if (fault)
        *fault = found;
    // No Store is made whenever error text is set, even though the fault was written above.
    if (!error.isEmpty())
        return nullptr;
    return std::unique_ptr<Store>(new Store(std::move(db)));
}

Store::Store(std::unique_ptr<SqliteDatabase> db) : db_(std::move(db)) {}
Store::~Store() = default;

StoreResult<QStringList> Store::Countries() {
    // DISTINCT works on the CNum and Country pair, so a country listed under two CNum values
    // appears twice.
    return Column(db_->Query("SELECT DISTINCT CNum, Country FROM tblStockMarket ORDER BY CNum"),
                  "Country");
}

StoreResult<QStringList> Store::Exchanges(const QString& country) {
    return Column(db_->Query("SELECT * FROM tblStockMarket WHERE Country = ?1", {country}),
                  "Exchange");
}

StoreResult<std::optional<QString>> Store::ExchangeSuffix(const QString& exchange) {
    // Only the first row returned is looked at; with several rows for the same exchange, which
    // suffix comes back depends on the engine's order.
    SqlRows r = db_->Query("SELECT * FROM tblStockMarket WHERE Exchange = ?1", {exchange}, 1);
    StoreResult<std::optional<QString>> out;
    out.error = r.error;
    if (r.ok() && !r.rows.empty())
        out.value = TextOf(r, r.rows[0], "Suffix");
    return out;
}

StoreResult<int16_t> Store::CountStocks() {
    SqlRows r = db_->Query("SELECT count(*) FROM tblStockData");
    StoreResult<int16_t> out;
    out.error = r.error;
    if (r.ok() && !r.rows.empty()) {
        // A first cell that is not an integer counts as 0.
        const auto* n = std::get_if<qint64>(&r.rows[0][0]);
        const qint64 count = n ? *n : 0;
        // The count is capped at the largest int16_t: 40000 rows come back as 32767.
        out.value = int16_t(std::min<qint64>(count, std::numeric_limits<int16_t>::max()));
    }
    return out;
}

StoreResult<std::vector<StockRow>> Store::Stocks() {
    SqlRows r = db_->Query("SELECT * FROM tblStockData ORDER BY StockID");
    StoreResult<std::vector<StockRow>> out;
    out.error = r.error;
    for (const auto& row : r.rows)
        out.value.push_back(ToStockRow(r, row));
    return out;
}

StoreResult<QStringList> Store::StockSymbols() {
    // Built on Stocks, so the symbols come ordered by StockID and the error text is passed through
    // unchanged.
    const auto rows = Stocks();
    StoreResult<QStringList> out;
    out.error = rows.error;
    for (const StockRow& row : rows.value)
        out.value << row.StockID;
    return out;
}

StoreResult<std::optional<StockRow>> Store::Stock(const QString& symbol) {
    SqlRows r = db_->Query("SELECT * FROM tblStockData WHERE StockID = ?1", {symbol}, 1);
    StoreResult<std::optional<StockRow>> out;
    out.error = r.error;
    if (r.ok() && !r.rows.empty())
        out.value = ToStockRow(r, r.rows[0]);
    return out;
}

StoreResult<std::optional<SettingRow>> Store::SoundSetting() {
    return FirstSetting(
        db_->Query("SELECT * FROM tblSystemInfo WHERE RecFunction = 'sound'", {}, 1));
}

StoreResult<AlertSoundSetting> Store::AlertSound() {
    const auto row = SoundSetting();
    StoreResult<AlertSoundSetting> out;
    out.error = row.error;
    // Without a 'sound' row the value stays default-built; Data1 and Data2 are the switch and the
    // file that SaveSoundSetting writes.
    if (row.value)
        out.value = {ValueText(row.value->Data1), ValueText(row.value->Data2)};
    return out;
}

StoreResult<std::optional<SettingRow>> Store::LoginSetting() {
    return FirstSetting(
        db_->Query("SELECT * FROM tblSystemInfo WHERE RecFunction = 'login'", {}, 1));
}

StoreResult<QString> Store::QuoteSourceChoice() {
    const auto row =
        FirstSetting(db_->Query("SELECT * FROM tblSystemInfo WHERE RecFunction = 'source'", {}, 1));
    StoreResult<QString> out;
    out.error = row.error;
    // Data1 of the 'source' row holds the choice; without such a row the value stays empty.
    if (row.value)
        out.value = ValueText(row.value->Data1);
    return out;
}

StoreStatus Store::SaveQuoteSourceChoice(const QString& source) {
    return Transaction([&] {
        // Every 'source' row is deleted before one is inserted, so a successful save leaves
        // exactly one.
        QString error = db_->Execute("DELETE FROM tblSystemInfo WHERE RecFunction = 'source'");
        if (error.isEmpty())
            error = db_->Execute(
                "INSERT INTO tblSystemInfo (RecFunction, Data1, Data2) VALUES ('source', ?1, '')",
                {source});
        return error;
    });
}

StoreStatus Store::Transaction(const std::function<QString()>& steps) {
    // The steps form one change: a failure leaves the rows as they were.
    if (QString e = db_->Execute("BEGIN IMMEDIATE"); !e.isEmpty())
        return {e};
    QString error = steps();
    if (error.isEmpty())
        error = db_->Execute("COMMIT");
    if (!error.isEmpty())
        db_->Execute("ROLLBACK");
    return {error};
}

StoreStatus Store::ReplaceStock(const QString& symbol, const QString& name, const QString& market) {
    // The delete and the insert form one change: a failure leaves the old row.
    return Transaction([&] {
        QString error = db_->Execute("DELETE FROM tblStockData WHERE StockID = ?1", {symbol});
        // The new row starts with both thresholds null, whatever the old row held.
        if (error.isEmpty())
            error = db_->Execute("INSERT INTO tblStockData "
                                 "(StockID, StockName, StockMarket, LQAlrtBottom, LQAlrtTop) "
                                 "VALUES (?1, ?2, ?3, NULL, NULL)",
                                 {symbol, name, market});
        return error;
    });
}

StoreStatus Store::DeleteStock(const QString& symbol) {
    // Deleting a symbol that has no row changes nothing and returns no error.
    return {db_->Execute("DELETE FROM tblStockData WHERE StockID = ?1", {symbol})};
}

StoreStatus Store::SaveThresholds(const QString& bottom, const QString& top,
                                  const QString& symbol) {
    // Empty text: no threshold, a null. Anything else a finite plain number.
    DbValue values[2];
    const QString* texts[2] = {&bottom, &top};
    for (int i = 0; i < 2; ++i) {
        if (texts[i]->isEmpty())
            continue;
        // A bad bottom returns before the update, so neither threshold of the row changes.
        if (!IsPlainDecimal(*texts[i]))
            return {
                QCoreApplication::translate("Store", "A threshold is not a plain decimal number.")};
        const double value = texts[i]->toDouble();
        if (!std::isfinite(value))
            return {QCoreApplication::translate("Store", "A threshold is out of range.")};
        // Stored as a double, so "12" is written as the real 12.0 and read back through NumberText
        // as "12".
        values[i] = value;
    }
    // An update naming a symbol with no row changes nothing and reports no error.
    return {
        db_->Execute("UPDATE tblStockData SET LQAlrtBottom = ?1, LQAlrtTop = ?2 WHERE StockID = ?3",
                     {values[0], values[1], symbol})};
}

StoreStatus Store::SaveNameAndMarket(const QString& name, const QString& market,
                                     const QString& symbol) {
    return {
        db_->Execute("UPDATE tblStockData SET StockName = ?1, StockMarket = ?2 WHERE StockID = ?3",
                     {name, market, symbol})};
}

StoreStatus Store::SaveSoundSetting(const QString& soundSwitch, const QString& file) {
    // Only an existing 'sound' row is changed; when there is none, nothing is written and no error
    // comes back.
    return {
        db_->Execute("UPDATE tblSystemInfo SET Data1 = ?1, Data2 = ?2 WHERE RecFunction = 'sound'",
                     {soundSwitch, file})};
}

StoreStatus Store::SaveLogin(const QString& name, const QString& password) {
    // As with the sound setting, only an existing 'login' row is changed and none is created.
    return {
        db_->Execute("UPDATE tblSystemInfo SET Data1 = ?1, Data2 = ?2 WHERE RecFunction = 'login'",
                     {name, password})};
}

} // namespace brivana
