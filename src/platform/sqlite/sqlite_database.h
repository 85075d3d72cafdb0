#pragma once
// A thin wrapper over the SQLite C API: statements with bound parameters,
// results read into plain rows, errors returned as the engine's text.
#include "platform/db_value.h"
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <vector>

struct sqlite3;

namespace brivana {

// The kind of a failure, from the engine's result code.
enum class SqlFailure {
    None,
    CannotOpen,   // no such file, no access to it, or not a file
    Busy,         // another connection holds a lock
    NotADatabase, // the file is of another kind
    Corrupt,      // the engine found damaged pages
    Other,        // anything else: a statement the engine refuses, a disk error
};

struct SqlRows {
    QStringList columns;
    std::vector<std::vector<DbValue>> rows;
    QString error;
    SqlFailure failure = SqlFailure::None;
    bool ok() const { return error.isEmpty(); }
    // Index of a column, matched without regard to letter case; -1 if absent.
    int column(const QString& name) const;
};

class SqliteDatabase {
  public:
    // Opens an existing file read-write (never creates one) and checks that
    // it is a database. Returns nullptr and the engine's text on failure, and
    // its kind in `failure` when one is given.
    static std::unique_ptr<SqliteDatabase> Open(const QString& path, QString& error,
                                                SqlFailure* failure = nullptr);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs one statement with `params` bound to its ?1, ?2... placeholders.
    // Rows are read only as far as `maxRows` (0 = all).
    SqlRows Query(const char* sql, std::initializer_list<DbValue> params = {}, size_t maxRows = 0);
    // Runs one statement that returns no rows; empty text on success.
    QString Execute(const char* sql, std::initializer_list<DbValue> params = {});

  private:
    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

} // namespace brivana
