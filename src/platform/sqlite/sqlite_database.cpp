/*
 * Wraps one SQLite connection. Open checks the file once. Query and Execute each prepare a
 * statement through Prepare, which binds DbValue parameters by position, then step it to the end
 * and finalize it. Column values map back to DbValue by storage class. Result codes are sorted
 * into SqlFailure kinds, so a caller can tell a lock from a damaged file.
 */
#include "platform/sqlite/sqlite_database.h"

#include <sqlite3.h>

namespace brivana {

namespace {

// How long a statement waits for another process's lock before giving up.
constexpr int kBusyTimeoutMs = 1500;

QString EngineError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

SqlFailure FailureOf(int rc) {
    // Extended codes keep the primary code in the low byte, so for example SQLITE_IOERR_READ maps
    // like SQLITE_IOERR, to Other.
    switch (rc & 0xff) { // the primary code of an extended one
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return SqlFailure::None;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return SqlFailure::CannotOpen;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SqlFailure::Busy;
    case SQLITE_NOTADB:
        return SqlFailure::NotADatabase;
    case SQLITE_CORRUPT:
        return SqlFailure::Corrupt;
    default:
        return SqlFailure::Other;
    }
}

int Bind(sqlite3_stmt* stmt, int index, const DbValue& value) {
    if (const auto* text = std::get_if<QString>(&value)) {
        const QByteArray utf8 = text->toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // when Bind returns.
        return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    if (const auto* i = std::get_if<qint64>(&value))
        return sqlite3_bind_int64(stmt, index, *i);
    if (const auto* d = std::get_if<double>(&value))
        return sqlite3_bind_double(stmt, index, *d);
    // Any alternative not matched above, such as std::monostate, binds NULL.
    return sqlite3_bind_null(stmt, index);
}

DbValue ColumnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_NULL:
        return std::monostate{};
    // Text and blobs both come back as QString; the byte count is read after sqlite3_column_text,
    // so it is the length of that text.
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, i));
    }
    }
}

// Prepares `sql` and binds `params`; on failure returns null and sets error
// (and its kind, when asked).
sqlite3_stmt* Prepare(sqlite3* db, const char* sql, std::initializer_list<DbValue> params,
                      QString& error, SqlFailure* failure = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    int index = 1;
    // Binding stops at the first failure; for example, more params than placeholders gives
    // SQLITE_RANGE.
    for (auto p = params.begin(); rc == SQLITE_OK && p != params.end(); ++p)
        rc = Bind(stmt, index++, *p);
    if (rc == SQLITE_OK)
        return stmt;
    error = EngineError(db);
    if (failure)
        *failure = FailureOf(sqlite3_extended_errcode(db));
    // sqlite3_finalize accepts null, which covers a prepare that failed without making a
    // statement.
    sqlite3_finalize(stmt);
    return nullptr;
}

} // namespace

int SqlRows::column(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::Open(const QString& path, QString& error,
                                                     SqlFailure* failure) {
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // When opening fails before any handle exists, sqlite3_errstr gives the text for the code
        // alone; a handle that was returned is still closed.
        error = db ? EngineError(db) : QString::fromUtf8(sqlite3_errstr(rc));
        if (failure)
            *failure = FailureOf(rc);
        sqlite3_close(db);
        return nullptr;
    }
    // Each later statement retries for up to 1.5 s while another connection holds a lock, before
    // reporting Busy.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    std::unique_ptr<SqliteDatabase> result(new SqliteDatabase(db));
    // SQLite opens lazily: read the schema now so that a file that is no
    // database (or is unreadable) is refused here, not at the first statement.
    SqlRows probe = result->Query("SELECT count(*) FROM sqlite_master");
    if (!probe.ok()) {
        error = probe.error;
        if (failure)
            *failure = probe.failure;
        // Returning here destroys result, whose destructor closes the handle.
        return nullptr;
    }
    return result;
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close(db_);
}

SqlRows SqliteDatabase::Query(const char* sql, std::initializer_list<DbValue> params,
                              size_t maxRows) {
    SqlRows out;
    sqlite3_stmt* stmt = Prepare(db_, sql, params, out.error, &out.failure);
    if (!stmt)
        return out;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i)
        out.columns << QString::fromUtf8(sqlite3_column_name(stmt, i));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<DbValue> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.push_back(ColumnValue(stmt, i));
        out.rows.push_back(std::move(row));
        // Once maxRows rows are read, rc is set to DONE so that stopping early is not reported as
        // an error.
        if (maxRows && out.rows.size() >= maxRows) {
            rc = SQLITE_DONE;
            break;
        }
    }
    if (rc != SQLITE_DONE) {
        out.error = EngineError(db_);
        out.failure = FailureOf(sqlite3_extended_errcode(db_));
        // On a step error the rows read so far are dropped, so a failed result never carries
        // partial data.
        out.rows.clear();
    }
    sqlite3_finalize(stmt);
    return out;
}

QString SqliteDatabase::Execute(const char* sql, std::initializer_list<DbValue> params) {
    QString error;
    sqlite3_stmt* stmt = Prepare(db_, sql, params, error);
    if (!stmt)
        return error;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    // Only the text is reported here; Execute sets no SqlFailure.
    if (rc != SQLITE_DONE)
        error = EngineError(db_);
    sqlite3_finalize(stmt);
    return error;
}

} // namespace brivana
