// Start-up: one copy per user, the database opened or the engine's error shown.
#include "app/app_state.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "platform/message_box.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>

using namespace brivana;

namespace {

struct RecordingMessages : MessageBox {
    QStringList shown;
    void show(const QString& text, const QString& title) override { shown << title + ": " + text; }
};

TEST(Startup, MissingDatabaseShowsTheEngineErrorAndFails) {
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    SingleInstance instance("startup_test_missing");
    RecordingMessages messages;
    AppState state;
    std::unique_ptr<Store> store;
    const auto outcome = Startup(state, AppPaths::Portable(dir.path()), instance, messages, store);
    EXPECT_EQ(outcome, StartupOutcome::DatabaseFailed);
    EXPECT_NE(ExitStatus(outcome), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], "Brivanet: unable to open database file");
    EXPECT_FALSE(store);
    EXPECT_FALSE(QFile::exists(dir.filePath("Data/Brivana.mdb")));
}

// Files that open but are no usable store: the engine's objection is shown
// and start-up ends with status 1, as for a missing file.
TEST(Startup, BrokenDatabaseFilesShowTheEngineErrorAndFail) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> spoil;
        const char* message;
    };
    const auto sql = [](const QString& path, const char* statement) {
        QString error;
        auto db = SqliteDatabase::Open(path, error);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_EQ(db->Execute(statement), "") << statement;
    };
    const std::vector<Case> cases = {
        {"zero bytes", [](const QString& path) { QFile(path).resize(0); },
         "no such table: tblStockData"},
        {"no tables",
         [&](const QString& path) {
             QFile(path).resize(0);
             sql(path, "CREATE TABLE other (x)");
         },
         "no such table: tblStockData"},
        {"column missing",
         [&](const QString& path) { sql(path, "ALTER TABLE tblStockMarket DROP COLUMN Suffix"); },
         "no such column: Suffix"},
        {"damaged page",
         [&](const QString& path) {
             sql(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 3000) INSERT INTO tblStockMarket "
                       "SELECT i, 'Country ' || i, 'Exchange ' || i, '.S' FROM n");
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_GT(file.size(), 40000);
             file.seek(file.size() - 20000); // a page far from the first
             file.write(QByteArray(4096, '\xA5'));
         },
         "*** in database main ***"},
    };
    for (const Case& c : cases) {
        TestDatabase db;
        c.spoil(db.path);
        qputenv("XDG_RUNTIME_DIR", db.dir.path().toUtf8());
        SingleInstance instance("startup_test_broken");
        RecordingMessages messages;
        AppState state;
        std::unique_ptr<Store> store;
        const auto outcome =
            Startup(state, AppPaths::Portable(db.dir.path()), instance, messages, store);
        EXPECT_EQ(outcome, StartupOutcome::DatabaseFailed) << c.name;
        EXPECT_EQ(ExitStatus(outcome), 1);
        EXPECT_FALSE(store);
        ASSERT_EQ(messages.shown.size(), 1) << c.name;
        EXPECT_TRUE(messages.shown[0].startsWith("Brivanet: ")) << messages.shown[0].toStdString();
        EXPECT_TRUE(messages.shown[0].contains(QLatin1String(c.message)))
            << c.name << ": " << messages.shown[0].toStdString();
    }
}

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
    EXPECT_EQ(state.paths.alert("1.WAV"), db.dir.path() + "/Alert/1.WAV");

    SingleInstance second("startup_test_ok");
    AppState other;
    std::unique_ptr<Store> otherStore;
    EXPECT_EQ(Startup(other, AppPaths::Portable(db.dir.path()), second, messages, otherStore),
              StartupOutcome::AlreadyRunning);
    EXPECT_FALSE(otherStore);
}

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
    const auto outcome = Startup(state, AppPaths::Portable(db.dir.path()), instance, messages, store);
    EXPECT_EQ(outcome, StartupOutcome::LockFailed);
    EXPECT_NE(ExitStatus(outcome), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains(lockDir)) << messages.shown[0].toStdString();
    EXPECT_FALSE(store);
}

TEST(Startup, ConfigurationThatIsNoRegularFileIsToldAndStartUpGoesOn) {
    TestDatabase db;
    const QString xml = db.dir.filePath("Data/KeyData.xml");
    QFile::remove(xml);
    ASSERT_EQ(::mkfifo(QFile::encodeName(xml).constData(), 0600), 0);
    SingleInstance instance("startup_test_fifo", db.dir.path());
    RecordingMessages messages;
    AppState state;
    std::unique_ptr<Store> store;
    EXPECT_EQ(Startup(state, AppPaths::Portable(db.dir.path()), instance, messages, store), StartupOutcome::Ready);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains(xml)) << messages.shown[0].toStdString();
    EXPECT_TRUE(state.siteConfig.WebsiteName.isEmpty());
}

// The real program, copied into an application directory of its own.
class ProgramInstances : public ::testing::Test {
  protected:
    TestDatabase db;
    QTemporaryDir runtime;
    QString program = db.dir.filePath("brivana");

    void SetUp() override {
        ASSERT_TRUE(QFile::copy(BRIVANA_APP_DIR "/brivana", program));
        QFile::setPermissions(program, QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    }
    QString lockPath() const { return runtime.filePath("brivana.lock"); }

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
        for (int i = 0; i < 500; ++i) {
            QFile lock(lockPath());
            if (lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toLongLong() == pid)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
};

TEST_F(ProgramInstances, SecondCopyEndsAtOnceAndAKilledCopyDoesNotBlock) {
    auto first = start();
    ASSERT_TRUE(waitForLockHolder(first->processId()));

    auto second = start();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    ::kill(pid_t(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(10000));

    auto third = start();
    EXPECT_TRUE(waitForLockHolder(third->processId()));
    EXPECT_EQ(third->state(), QProcess::Running);
    third->kill();
    third->waitForFinished();
}

} // namespace
