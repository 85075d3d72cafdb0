// Where the program's files are: the portable layout below the executable,
// the installed one with each user's files in their own home.
#include "app/app_paths.h"
#include "app/app_state.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "platform/message_box.h"
#include "support/test_database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace brivana;

namespace {

// Keeps each shown text in order and drops the title, so a test can check that startup showed
// nothing, or exactly one message and what it names.
struct RecordingMessages : MessageBox {
    QStringList shown;
    void show(const QString& text, const QString&) override { shown << text; }
};

// Sets (or, for nullptr, removes) an environment variable for one scope.
class ScopedEnv {
  public:
    // The old value is saved only when the variable is set, so the destructor can tell "unset"
    // from "set to empty" and restore exactly what was there.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (qEnvironmentVariableIsSet(name))
            old_ = qgetenv(name);
        value ? qputenv(name, value) : qunsetenv(name);
    }
    ~ScopedEnv() { old_ ? qputenv(name_, *old_) : qunsetenv(name_); }

  private:
    // Only the pointer is kept: the name must outlive the scope, as the string literals used here
    // do.
    const char* name_;
    std::optional<QByteArray> old_;
};

// Parent folders are made first, so nested paths such as Alert/1.WAV work; a failed open ends only
// this helper, not the calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The portable folder has a Data subfolder and the bin folder does not; the expectations below
// read the first as portable and the second as installed, with shared files in the sibling
// share/brivana.
TEST(AppPaths, TheExecutablesDirectoryDecidesTheLayout) {
    QTemporaryDir root;
    const QString portable = root.filePath("portable");
    QDir().mkpath(portable + "/Data");
    const QString bin = root.filePath("usr/bin");
    QDir().mkpath(bin);

    // A null environment value unsets the variable. The cases expect a relative or empty XDG value
    // to fall back to HOME, and a trailing slash not to double.
    struct Case {
        const char *home, *dataHome, *cacheHome;
        const char *data, *cache; // expected, below the temporary root
    } cases[] = {
        {"/h", nullptr, nullptr, "/h/.local/share/brivana", "/h/.cache/brivana"},
        {"/h", "/x/data", "/x/cache/", "/x/data/brivana", "/x/cache/brivana"},
        {"/h", "relative", "", "/h/.local/share/brivana", "/h/.cache/brivana"},
    };
    for (const Case& c : cases) {
        // All three variables are restored at the end of each pass, before the next case sets its
        // own.
        ScopedEnv home("HOME", c.home), data("XDG_DATA_HOME", c.dataHome),
            cache("XDG_CACHE_HOME", c.cacheHome);
        SCOPED_TRACE(c.data);

        // The portable layout gives the same paths in every case: the environment does not reach
        // it.
        const AppPaths p = AppPaths::ForExecutable(portable);
        EXPECT_FALSE(p.installed);
        EXPECT_EQ(p.database(), portable + "/Data/Brivana.mdb");
        EXPECT_EQ(p.siteConfig(), portable + "/Data/KeyData.xml");
        EXPECT_EQ(p.advert(), portable + "/Data/Adv.swf");
        EXPECT_EQ(p.alert("1.WAV"), portable + "/Alert/1.WAV");
        EXPECT_EQ(p.skin(), portable + "/Skins/V-Avaded.skn");

        // The installed layout puts user data and cache where the environment says; shipped files
        // come from the share folder beside bin.
        const AppPaths i = AppPaths::ForExecutable(bin);
        EXPECT_TRUE(i.installed);
        EXPECT_EQ(i.database(), QString(c.data) + "/Brivana.mdb");
        EXPECT_EQ(i.siteConfig(), QString(c.data) + "/KeyData.xml");
        EXPECT_EQ(i.advert(), QString(c.cache) + "/Adv.swf");
        EXPECT_EQ(i.alert("1.WAV"), root.filePath("usr/share/brivana/Alert/1.WAV"));
        EXPECT_EQ(i.skin(), root.filePath("usr/share/brivana/Skins/V-Avaded.skn"));
        EXPECT_EQ(i.databaseTemplate(), root.filePath("usr/share/brivana/Brivana.mdb"));
        EXPECT_EQ(i.defaultSiteConfig(), root.filePath("usr/share/brivana/KeyData.xml"));
    }
}

// An installed layout: the shipped files of <prefix>/share/brivana and a
// user's home.
class InstalledStart : public ::testing::Test {
  protected:
    // Its database file is moved into the shipped tree in SetUp.
    TestDatabase shippedDb; // made by the build's database maker
    QTemporaryDir home, runtime;
    // Initialised after shippedDb because members initialise in declaration order, so
    // shippedDb.dir already exists here.
    QString shipped = shippedDb.dir.filePath("share/brivana");
    AppPaths paths;
    RecordingMessages messages;

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(shipped));
        ASSERT_TRUE(QFile::rename(shippedDb.path, shipped + "/Brivana.mdb"));
        WriteFile(shipped + "/KeyData.xml", "<Website><Bid>Bid:</Bid></Website>");
        WriteFile(shipped + "/Alert/1.WAV", "RIFF");
        // Shipped files are read-only, as a package installs them for users.
        for (const QString& f : {QString("Brivana.mdb"), QString("KeyData.xml")})
            QFile::setPermissions(shipped + "/" + f, QFile::ReadOwner | QFile::ReadOther);
        // The data and cache bases are given under the temporary home, so HOME and XDG variables
        // play no part in these tests.
        paths =
            AppPaths::Installed(shipped, home.filePath(".local/share"), home.filePath(".cache"));
        // The single-instance lock and socket go into a temporary runtime folder.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }

    // Hashes the name and contents of every shipped file, so a changed, added or removed file
    // changes the digest.
    QByteArray ShippedDigest() const {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            hash.addData(f.toUtf8());
            hash.addData(ReadFile(f));
        }
        return hash.result();
    }

    // Each call makes its own SingleInstance, destroyed when Start returns, so a second start in
    // the same test finds no running copy.
    StartupOutcome Start(AppState& state, std::unique_ptr<Store>& store) {
        SingleInstance instance("app_paths_test");
        return Startup(state, paths, instance, messages, store);
    }
};

TEST_F(InstalledStart, FirstStartGivesTheUserOwnCopiesAndLeavesShippedFilesAlone) {
    const QByteArray before = ShippedDigest();
    {
        // The first start lives in its own block, so its state and store are gone before the files
        // are checked and the second start runs.
        AppState state;
        std::unique_ptr<Store> store;
        ASSERT_EQ(Start(state, store), StartupOutcome::Ready)
            << messages.shown.join("\n").toStdString();
        EXPECT_EQ(state.siteConfig.Bid, "Bid:");
        // Alerts still come from the shipped folder; only the database and site configuration are
        // copied.
        EXPECT_EQ(state.paths.alert("1.WAV"), shipped + "/Alert/1.WAV");
        // The user's database takes writes.
        EXPECT_TRUE(store->SaveSoundSetting("false", "2.WAV").ok());
    }
    EXPECT_TRUE(QFile::exists(paths.database()));
    EXPECT_TRUE(QFileInfo(paths.cache).isDir());
    // The user's data folder is closed to group and others.
    EXPECT_EQ(QFileInfo(paths.data).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    // The copy is writable although the shipped original is read-only, so copying does not carry
    // the read-only permissions over.
    EXPECT_TRUE(QFileInfo(paths.siteConfig()).permissions() & QFile::WriteOwner);

    // The next start keeps what the user changed.
    WriteFile(paths.siteConfig(), "<Website><Bid>Mine:</Bid></Website>");
    AppState state;
    std::unique_ptr<Store> store;
    ASSERT_EQ(Start(state, store), StartupOutcome::Ready);
    // The edited configuration survives, so a later start does not copy the shipped one over it.
    EXPECT_EQ(state.siteConfig.Bid, "Mine:");
    const auto sound = store->SoundSetting();
    ASSERT_TRUE(sound.ok() && sound.value);
    // The sound setting written at the first start is still there, so the user's database was kept
    // too.
    EXPECT_EQ(ValueText(sound.value->Data2), "2.WAV");

    EXPECT_EQ(ShippedDigest(), before);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The first start's copies reach the disk before their names do: a crash of
// the machine right after it leaves the whole file or none, never an empty
// database. Seen through strace, which runs this test's first start again.
TEST_F(InstalledStart, FirstStartCopiesAreOnDiskBeforeTheyAreNamed) {
    // The traced child sets up its own fixture with its own temporary home, prepares the user's
    // files and stops.
    if (qEnvironmentVariableIsSet("BRIVANA_TRACED_FIRST_START")) {
        QString error;
        ASSERT_TRUE(PrepareUserFiles(paths, error)) << error.toStdString();
        return;
    }
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed";
    QProcess traced;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BRIVANA_TRACED_FIRST_START", "1");
    // The leak checker of a sanitizer build cannot run under a tracer.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    traced.setProcessEnvironment(env);
    const QString log = runtime.filePath("trace.log");
    // The trace follows child processes, keeps only sync, rename and link calls, and reruns this
    // same test binary filtered to this one test.
    traced.start("strace",
                 {"-f", "-qq", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2,linkat", "-o",
                  log, QFile::symLinkTarget("/proc/self/exe"),
                  "--gtest_filter=*FirstStartCopiesAreOnDiskBeforeTheyAreNamed"});
    ASSERT_TRUE(traced.waitForFinished(60'000));
    ASSERT_EQ(traced.exitCode(), 0) << traced.readAll().toStdString();
    const QStringList lines = QString::fromUtf8(ReadFile(log)).split('\n');
    for (const QString& name :
         {QStringLiteral("/Brivana.mdb\""), QStringLiteral("/KeyData.xml\"")}) {
        SCOPED_TRACE(name.toStdString());
        // Ends as the last non-sync line that names the file in the user's data folder, that is,
        // the call that gives the copy its final name.
        int named = -1;
        for (int i = 0; i < lines.size(); ++i) {
            // The traced run has a home of its own.
            if (lines[i].contains(".local/share/brivana" + name) && !lines[i].contains("sync("))
                named = i;
        }
        // At least 1, so there is a line before it to check.
        ASSERT_GE(named, 1) << ReadFile(log).toStdString();
        // A sync must come just before the naming, so the contents are on disk first.
        EXPECT_TRUE(lines[named - 1].contains("sync(")) << lines[named - 1].toStdString();
        // An fsync must come right after, making the new name itself durable.
        EXPECT_TRUE(named + 1 < lines.size() && lines[named + 1].contains("fsync(")); // the folder
    }
}

TEST_F(InstalledStart, WithoutTheTemplateTheStartFailsWithAMessage) {
    ASSERT_TRUE(QFile::remove(shipped + "/Brivana.mdb"));
    AppState state;
    std::unique_ptr<Store> store;
    const StartupOutcome outcome = Start(state, store);
    EXPECT_EQ(outcome, StartupOutcome::DatabaseFailed);
    EXPECT_NE(ExitStatus(outcome), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains(paths.database())) << messages.shown[0].toStdString();
    // A failed start leaves no partial user database behind.
    EXPECT_FALSE(QFile::exists(paths.database()));
}

} // namespace
