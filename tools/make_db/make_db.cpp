// Creates the shipped database: make_db <target.mdb> <file.sql>...
// An existing target is left alone, so a rebuild never replaces the user's
// watch list and settings.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_db <target> <file.sql>...\n");
        return 2;
    }
    const std::filesystem::path target = argv[1];
    // An existing target is kept and counts as success.
    if (std::filesystem::exists(target))
        return 0;
    std::filesystem::create_directories(target.parent_path());
    const std::filesystem::path temp = target.string() + ".new";
    // A leftover file from a failed run is removed, since sqlite3_open would open it and run the
    // scripts on top of its tables.
    std::filesystem::remove(temp);

    sqlite3* db = nullptr;
    if (sqlite3_open(temp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "make_db: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    // Scripts run in argument order; `!in` catches a file that could not be opened, which leaves
    // `error` null.
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i]);
        std::stringstream sql;
        sql << in.rdbuf();
        char* error = nullptr;
        if (!in || sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "make_db: %s: %s\n", argv[i], error ? error : "cannot read");
            sqlite3_free(error);
            sqlite3_close(db);
            std::filesystem::remove(temp);
            return 1;
        }
    }
    sqlite3_close(db);
    // Building under ".new" and renaming only after every script succeeds means a half-built file
    // never takes the target's name, which the exists check would otherwise keep for good.
    std::filesystem::rename(temp, target);
    return 0;
}
