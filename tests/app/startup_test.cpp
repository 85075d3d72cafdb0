// Start-up: one copy per user, the database opened, or what is wrong with it
// said and a fresh one offered.
#include "app/app_state.h"
#include "app/database_rescue.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "platform/message_box.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>

using namespace brivana;

namespace {

// Keeps every message as "title: text" instead of showing it. ask always returns answer, which is
// false unless a test sets it, so by default the start hears No.
struct RecordingMessages : MessageBox {
    QStringList shown, asked;
    bool answer = false;
    void show(const QString& text, const QString& title) override { shown << title + ": " + text; }
    bool ask(const QString& text, const QString& title) override {
        asked << title + ": " + text;
        return answer;
    }
};

// An unopenable path, such as the folder case, reads as "(unreadable)". Before-and-after
// comparisons then still work instead of failing on the open.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The files of a folder put aside, by name.
QStringList PutAsideIn(const QString& dir) {
    // AllEntries, Hidden and System make a folder, a dot file or a special file put aside still
    // count. A test that expects none therefore sees every kind of entry.
    return QDir(dir).entryList({"*.damaged-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

TEST(Startup, MissingDatabaseIsNamedWithWhatToDoAndFails) {
    QTemporaryDir dir;
    // Pointing XDG_RUNTIME_DIR at the temporary folder puts the single-instance lock there. Each
    // test then has a lock of its own, and concurrent runs do not meet.
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    SingleInstance instance("startup_test_missing");
    RecordingMessages messages;
    AppState state;
    std::unique_ptr<Store> store;
    const auto outcome = Startup(state, AppPaths::Portable(dir.path()), instance, messages, store);
    EXPECT_EQ(outcome, StartupOutcome::DatabaseFailed);
    // Only nonzero is required here. The unusable-file test below pins the status to exactly 1.
    EXPECT_NE(ExitStatus(outcome), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0],
              "Brivanet: The database " + dir.filePath("Data/Brivana.mdb") +
                  " is missing.\n\nTo start, build the program again, which makes a fresh "
                  "database there, or put a copy of a working Brivana.mdb in its place.\n\n(The "
                  "database engine said: unable to open database file)");
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_FALSE(store);
    EXPECT_FALSE(QFile::exists(dir.filePath("Data/Brivana.mdb")));
}

// Files that are no usable store: the message names the file and says what
// is wrong in plain words, the engine's own text after it. Without a
// template it says what to do; with one it offers a fresh database, except
// for a file another program holds. Either way No, or no offer, ends the
// start with status 1 and leaves the file as it was.
TEST(Startup, UnusableDatabaseFilesAreNamedWithWhatIsWrong) {
    // Each case spoils a good test database in one way and names the plain-words wording and the
    // engine text the message must contain.
    struct Case {
        const char* name;
        // Spoils the file; a connection returned is held during the start.
        std::function<std::unique_ptr<SqliteDatabase>(const QString& path)> spoil;
        const char* wrong;  // what the message says of the file
        const char* engine; // in the engine's text
    };
    // Execute returns "" on success and the error text otherwise. When the open itself failed, the
    // open error is compared instead, so it shows up in the failure. The connection is returned so
    // a caller can keep it, and its lock, alive.
    const auto sql = [](const QString& path, const char* statement) {
        QString error;
        auto db = SqliteDatabase::Open(path, error);
        EXPECT_TRUE(db) << error.toStdString();
        EXPECT_EQ(db ? db->Execute(statement) : error, "") << statement;
        return db;
    };
    // Truncate matters: the file already holds a working database, and every byte of it must go.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const std::vector<Case> cases = {
        {"zero bytes",
         [&](const QString& path) {
             // The engine opens a zero-byte file as an empty database, so the first query fails on
             // the missing table rather than on the file.
             write(path, "");
             return nullptr;
         },
         "is empty: the file holds no bytes at all.", "no such table: tblStockData"},
        {"no tables",
         [&](const QString& path) {
             // Emptying the file first and then creating an unrelated table yields a valid
             // database that lacks every table of the program.
             write(path, "");
             sql(path, "CREATE TABLE other (x)");
             return nullptr;
         },
         "is a database, but not one of this program", "no such table: tblStockData"},
        {"column missing",
         [&](const QString& path) {
             // The table stays and only one column goes, so the failure comes from a query naming
             // that column.
             sql(path, "ALTER TABLE tblStockMarket DROP COLUMN Suffix");
             return nullptr;
         },
         "is a database, but not one of this program", "no such column: Suffix"},
        {"damaged page",
         [&](const QString& path) {
             sql(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 3000) INSERT INTO tblStockMarket "
                       "SELECT i, 'Country ' || i, 'Exchange ' || i, '.S' FROM n");
             QFile file(path);
             EXPECT_TRUE(file.open(QIODevice::ReadWrite));
             EXPECT_GT(file.size(), 40000);
             file.seek(file.size() - 20000); // a page far from the first
             // A whole 4096-byte run of one filler byte spoils that page's contents. The integrity
             // check then reports problems "in database main" instead of refusing the file.
             file.write(QByteArray(4096, '\xA5'));
             return nullptr;
         },
         "is damaged: parts of it cannot be read.", "*** in database main ***"},
        {"text",
         [&](const QString& path) {
             // About two kilobytes of text fill more than a header's worth of bytes, so the engine
             // rejects the file as not a database at all.
             write(path, QByteArray("watch list: ACW, ZED\n").repeated(100));
             return nullptr;
         },
         "is not a database: it holds something else", "file is not a database"},
        {"folder",
         [&](const QString& path) {
             // A folder at the database's path gives the "no file" wording and an open failure
             // from the engine.
             QFile::remove(path);
             QDir().mkpath(path);
             return nullptr;
         },
         "cannot be opened: it is no file", "unable to open database file"},
        {"locked by another program",
         [&](const QString& path) { return sql(path, "BEGIN EXCLUSIVE"); },
         "is in use: another program holds it locked.", "database is locked"},
    };
    // Every case runs twice. Without a template the message only says what to do. With one, a
    // fresh database is offered, except for a locked file.
    for (const bool withTemplate : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withTemplate ? ", with a template" : ""));
            TestDatabase db;
            if (withTemplate) {
                // The template is copied before spoiling, so it is always a working database
                // beside the program's folder.
                ASSERT_TRUE(QFile::copy(db.path, db.dir.filePath("Brivana.mdb")));
            }
            const auto holder = c.spoil(db.path);
            const QByteArray before = Contents(db.path);
            qputenv("XDG_RUNTIME_DIR", db.dir.path().toUtf8());
            SingleInstance instance("startup_test_broken");
            RecordingMessages messages;
            AppState state;
            std::unique_ptr<Store> store;
            const auto outcome =
                Startup(state, AppPaths::Portable(db.dir.path()), instance, messages, store);
            EXPECT_EQ(outcome, StartupOutcome::DatabaseFailed);
            EXPECT_EQ(ExitStatus(outcome), 1);
            EXPECT_FALSE(store);

            // Only the locked case returns a connection. A non-null holder is therefore how the
            // loop tells "in use" apart.
            const bool inUse = holder != nullptr;
            const bool offered = withTemplate && !inUse;
            const QStringList said = offered ? messages.asked : messages.shown;
            ASSERT_EQ(said.size(), 1);
            EXPECT_EQ(messages.shown.size() + messages.asked.size(), 1);
            const QString text = said[0];
            EXPECT_TRUE(text.startsWith("Brivanet: ")) << text.toStdString();
            // The path and the wording must be joined by exactly one space, for example "<path> is
            // empty: the file holds no bytes at all."
            EXPECT_TRUE(text.contains(db.path + " " + c.wrong)) << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String("(The database engine said: ") + c.engine))
                << text.toStdString();
            // There are three endings: a locked file asks the user to close the other program, an
            // offer names the aside file, and otherwise the user is told to rename the file.
            const char* next = inUse     ? "Close that program, then start Brivanet again."
                               : offered ? "Put it aside as Brivana.mdb.damaged-"
                                         : "To start with a fresh database, rename that file";
            EXPECT_TRUE(text.contains(QLatin1String(next))) << text.toStdString();

            EXPECT_EQ(Contents(db.path), before);
            // The answer is No, so nothing may have been put aside in the Data folder.
            EXPECT_TRUE(PutAsideIn(db.dir.filePath("Data")).isEmpty());
        }
    }
}

// Yes puts the file aside beside itself and the start goes on with a fresh
// copy of the template: the installed program's, or one beside a portable
// program (which also stands in for a database that is missing).
TEST(Startup, YesPutsTheFileAsideAndStartsWithAFreshCopyOfTheTemplate) {
    struct Case {
        const char* label;
        bool installed, missing;
    };
    // The installed layout keeps the template under shipped and the database under data. The
    // portable one keeps both under one folder. The missing case writes no database file.
    for (const Case& c : {Case{"installed", true, false}, Case{"portable", false, false},
                          Case{"portable, missing", false, true}}) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        // The template's single row FROM.TEMPLATE lets the test recognise a store that came from a
        // copy of it.
        TestDatabase made; // the template: a fresh database with one row of its own
        ASSERT_TRUE(made.open()->ReplaceStock("FROM.TEMPLATE", "Template", "NYSE").ok());
        const AppPaths paths =
            c.installed ? AppPaths::Installed(dir.filePath("share"), dir.filePath("data"),
                                              dir.filePath("cache"))
                        : AppPaths::Portable(dir.filePath("app"));
        ASSERT_TRUE(QDir().mkpath(paths.shipped) && QDir().mkpath(paths.data));
        ASSERT_TRUE(QFile::copy(made.path, paths.databaseTemplate()));
        // Text repeated 50 times is no database, so the start must ask before replacing it.
        const QByteArray damaged = QByteArray("no database at all\n").repeated(50);
        if (!c.missing) {
            QFile file(paths.database());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
        RecordingMessages messages;
        // The answer is Yes, so the start puts the file aside and goes on.
        messages.answer = true;
        AppState state;
        std::unique_ptr<Store> store;
        {
            SingleInstance instance("startup_test_fresh");
            ASSERT_EQ(Startup(state, paths, instance, messages, store), StartupOutcome::Ready);
        }
        ASSERT_TRUE(store);
        EXPECT_EQ(state.StockDatabase, store.get());
        ASSERT_EQ(store->Stocks().value.size(), 1u);
        EXPECT_EQ(store->Stocks().value[0].StockID, "FROM.TEMPLATE");
        EXPECT_TRUE(store->SaveThresholds("1", "2", "FROM.TEMPLATE").ok()); // a copy, writable
        EXPECT_EQ(Contents(paths.databaseTemplate()), Contents(made.path));
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
        ASSERT_EQ(messages.asked.size(), 1);

        const QStringList aside = PutAsideIn(paths.data);
        // With no file there is nothing to put aside. The question instead names the template the
        // fresh copy comes from.
        if (c.missing) {
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_TRUE(messages.asked[0].contains(" is missing.\n\nStart with a fresh database, "
                                                   "copied from " +
                                                   paths.databaseTemplate() + "?"))
                << messages.asked[0].toStdString();
            continue;
        }
        ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
        const QString name = aside[0];
        // The aside name is the database's name, ".damaged-", eight digits, a dash and six digits,
        // built from the time by AsideName.
        EXPECT_TRUE(
            QRegularExpression("^Brivana\\.mdb\\.damaged-\\d{8}-\\d{6}$").match(name).hasMatch())
            << name.toStdString();
        EXPECT_EQ(Contents(paths.data + "/" + name), damaged);
        EXPECT_TRUE(messages.asked[0].contains("Put it aside as " + name +
                                               " and start with a fresh database?"))
            << messages.asked[0].toStdString();
    }
}

// The name a file is put aside under is one no file has: an earlier one of
// the same second, or its journal, is never replaced. The engine's journal
// files go with the file, so that none is taken for the fresh file's.
TEST(Startup, FilesPutAsideAreNeverReplacedAndTakeTheirJournals) {
    // AsideName must avoid any taken name, whether a file or its journal. PutAside must refuse to
    // overwrite, and must move the journals along with the file.
    QTemporaryDir dir;
    const QString path = dir.filePath("Brivana.mdb");
    const QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5));
    const QString first = path + ".damaged-20240102-030405";
    // A fixed time makes the expected name exact. With nothing taken, the plain timestamped name
    // is free.
    EXPECT_EQ(AsideName(path, when), first);
    // The plain name is taken, and the "-2" name is taken only through its journal. AsideName
    // therefore skips both: first is taken, -2 has a journal, so -3.
    for (const QString& taken : {first, first + "-2-journal"}) {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    EXPECT_EQ(AsideName(path, when), first + "-3");

    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("damaged");
    damaged.close();
    QString error;
    EXPECT_FALSE(PutAside(path, first, error));
    EXPECT_TRUE(error.contains(first)) << error.toStdString();
    EXPECT_EQ(Contents(first), "earlier");
    EXPECT_EQ(Contents(path), "damaged");

    // These are the engine's journal files beside the database. They must travel with it so that
    // none is mistaken for the fresh file's journal.
    for (const char* journal : {"-journal", "-wal"}) {
        QFile f(path + journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(journal);
    }
    const QString free = AsideName(path, when);
    // The main file and both journals arrive under the free name with their own suffixes.
    ASSERT_TRUE(PutAside(path, free, error)) << error.toStdString();
    EXPECT_EQ(Contents(free), "damaged");
    EXPECT_EQ(Contents(free + "-journal"), "-journal");
    EXPECT_EQ(Contents(free + "-wal"), "-wal");
    // The regex accepts only the database name or that name followed by "-". It matches no
    // ".damaged-" file, so any match is a file left behind.
    EXPECT_EQ(QDir(dir.path())
                  .entryList({"Brivana.mdb*"}, QDir::Files)
                  .filter(QRegularExpression("^Brivana\\.mdb(-.*)?$")),
              QStringList());
}

// This is the normal start: the store is opened, the configuration is loaded from
// Data/KeyData.xml, and portable paths are kept in the state.
TEST(Startup, OpensTheDatabaseAndLoadsTheConfiguration) {
    TestDatabase db;
    QFile xml(db.dir.filePath("Data/KeyData.xml"));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write("<Website><Bid>Bid:</Bid></Website>");
    xml.close();
    qputenv("XDG_RUNTIME_DIR", db.dir.path().toUtf8());
    SingleInstance instance("startup_test_ok");
    RecordingMessages messages;
    AppState state;
    std::unique_ptr<Store> store;
    EXPECT_EQ(Startup(state, AppPaths::Portable(db.dir.path()), instance, messages, store),
              StartupOutcome::Ready);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(state.StockDatabase, store.get());
    EXPECT_EQ(state.siteConfig.Bid, "Bid:");
    // In the portable layout, alert sounds live in an Alert folder beside Data.
    EXPECT_EQ(state.paths.alert("1.WAV"), db.dir.path() + "/Alert/1.WAV");

    // The first instance still holds the lock under the same name, so this start stops with
    // AlreadyRunning and opens no store.
    SingleInstance second("startup_test_ok");
    AppState other;
    std::unique_ptr<Store> otherStore;
    EXPECT_EQ(Startup(other, AppPaths::Portable(db.dir.path()), second, messages, otherStore),
              StartupOutcome::AlreadyRunning);
    EXPECT_FALSE(otherStore);
}

// Because the lock folder's path runs through a regular file, it can never be created. The start
// must report that as LockFailed and not as another running copy.
TEST(Startup, LockThatCannotBeCreatedIsToldAndIsNotAnotherCopy) {
    TestDatabase db;
    // A folder that cannot hold the lock, even for root: its path runs
    // through a regular file.
    QFile plain(db.dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString lockDir = db.dir.filePath("plain/run");
    SingleInstance instance("startup_test_lock", lockDir);
    RecordingMessages messages;
    AppState state;
    std::unique_ptr<Store> store;
    const auto outcome =
        Startup(state, AppPaths::Portable(db.dir.path()), instance, messages, store);
    EXPECT_EQ(outcome, StartupOutcome::LockFailed);
    EXPECT_NE(ExitStatus(outcome), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    // The message names the folder that could not hold the lock.
    EXPECT_TRUE(messages.shown[0].contains(lockDir)) << messages.shown[0].toStdString();
    EXPECT_FALSE(store);
}

// KeyData.xml is replaced by a FIFO. Opening a FIFO for reading waits for a writer, so the start
// returning at all shows it did not read it. The start reports the path and goes on with an empty
// configuration.
TEST(Startup, ConfigurationThatIsNoRegularFileIsToldAndStartUpGoesOn) {
    TestDatabase db;
    const QString xml = db.dir.filePath("Data/KeyData.xml");
    QFile::remove(xml);
    ASSERT_EQ(::mkfifo(QFile::encodeName(xml).constData(), 0600), 0);
    SingleInstance instance("startup_test_fifo", db.dir.path());
    RecordingMessages messages;
    AppState state;
    std::unique_ptr<Store> store;
    EXPECT_EQ(Startup(state, AppPaths::Portable(db.dir.path()), instance, messages, store),
              StartupOutcome::Ready);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains(xml)) << messages.shown[0].toStdString();
    EXPECT_TRUE(state.siteConfig.WebsiteName.isEmpty());
}

// The real program, copied into an application directory of its own.
class ProgramInstances : public ::testing::Test {
  protected:
    // Being a member, the database's folder becomes the copied program's own application folder,
    // so its Data folder is the one the program finds.
    TestDatabase db;
    QTemporaryDir runtime;
    // This is the program's path inside that folder, so the portable layout resolves beside it.
    QString program = db.dir.filePath("brivana");

    void SetUp() override {
        // BRIVANA_APP_DIR is pasted onto the literal at compile time to locate the built program.
        ASSERT_TRUE(QFile::copy(BRIVANA_APP_DIR "/brivana", program));
        // The copy gets owner-only read, write and execute so it can be started.
        QFile::setPermissions(program, QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    }
    QString lockPath() const { return runtime.filePath("brivana.lock"); }

    // The offscreen platform lets the program start with no display. The disabled session bus
    // keeps it from reaching a desktop bus.
    std::unique_ptr<QProcess> start() {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        p->setProcessEnvironment(env);
        p->start(program, {});
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    // The lock file names its holder's process id on its first line.
    bool waitForLockHolder(qint64 pid) {
        // The loop polls up to 500 times at 20 ms, about ten seconds, until the lock file's first
        // line holds the given process id.
        for (int i = 0; i < 500; ++i) {
            QFile lock(lockPath());
            if (lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toLongLong() == pid)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
};

// A second copy must exit at once with status 0 while the first keeps running. After the first is
// killed, a third copy must take the lock.
TEST_F(ProgramInstances, SecondCopyEndsAtOnceAndAKilledCopyDoesNotBlock) {
    auto first = start();
    ASSERT_TRUE(waitForLockHolder(first->processId()));

    auto second = start();
    // Exit code 0 makes a second copy a normal end, not an error.
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    ::kill(pid_t(first->processId()), SIGKILL);
    // The killed copy never cleans up its lock file, yet the third copy still becomes the holder,
    // so a stale file does not block.
    ASSERT_TRUE(first->waitForFinished(10000));

    auto third = start();
    EXPECT_TRUE(waitForLockHolder(third->processId()));
    EXPECT_EQ(third->state(), QProcess::Running);
    // The third copy is killed so no program outlives the test.
    third->kill();
    third->waitForFinished();
}

} // namespace
