// The runtime folder: the session's own when XDG_RUNTIME_DIR names one;
// without it, a folder of the user's own below the temporary folder, never
// the shared temporary folder itself.
#include "app/instance_channel.h"
#include "app/single_instance.h"
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

using namespace brivana;

namespace {

class RuntimeFolderTest : public ::testing::Test {
  protected:
    int argc = 1;
    char name[20] = "runtime_folder_test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};

    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", temp.path().toUtf8());
    }
    QTemporaryDir temp;
    QString own = temp.filePath(QStringLiteral("brivana-%1").arg(::getuid()));

    static struct stat Stat(const QString& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st;
    }
};

TEST_F(RuntimeFolderTest, WithoutTheSessionsFolderLockAndSocketGoToAFolderOfTheUsersOwn) {
    for (const char* runtime : {"", "run/user"}) { // unset, empty, not absolute
        if (*runtime)
            qputenv("XDG_RUNTIME_DIR", runtime);
        const RuntimeFolder folder = UserRuntimeFolder();
        EXPECT_TRUE(folder.usable()) << folder.problem.toStdString();
        EXPECT_EQ(folder.path, own);
        const struct stat st = Stat(own);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_EQ(st.st_mode & 07777, 0700u);

        SingleInstance instance("brivana");
        EXPECT_EQ(instance.directory(), own);
        ASSERT_TRUE(instance.acquire()) << runtime;
        EXPECT_TRUE(QFile::exists(own + "/brivana.lock"));
        test::ManualClock clock;
        InstanceChannel channel("brivana", clock);
        EXPECT_EQ(channel.path(), own + "/brivana.socket");
        ASSERT_TRUE(channel.listen([] {}));
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(own).fileName()});
    }

    // A folder of that name the user made open to others is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0777), 0);
    EXPECT_TRUE(UserRuntimeFolder().usable());
    EXPECT_EQ(Stat(own).st_mode & 07777, 0700u);

    // The session's folder is used as it is.
    qputenv("XDG_RUNTIME_DIR", temp.path().toUtf8());
    EXPECT_EQ(UserRuntimeFolder().path, temp.path());
    EXPECT_EQ(SingleInstance("brivana").directory(), temp.path());
}

// What another user (or anyone) could have put at the folder's name: refused
// with a message, and nothing is read or written there. A lock planted in it
// is no reason to believe another copy runs.
TEST_F(RuntimeFolderTest, AFolderThatIsNotTheUsersOwnIsRefused) {
    QTemporaryDir elsewhere;
    const QByteArray path = QFile::encodeName(own);
    struct Case {
        const char* what;
        std::function<bool()> plant; // false: not possible for this user
    };
    const std::vector<Case> cases = {
        {"is a link",
         [&] { return ::symlink(QFile::encodeName(elsewhere.path()).constData(), path) == 0; }},
        {"is not a folder",
         [&] {
             QFile file(own);
             return file.open(QIODevice::WriteOnly);
         }},
        {"belongs to another user",
         [&] {
             // Only root can hand a folder to someone else.
             return ::getuid() == 0 && ::mkdir(path, 0777) == 0 && ::chmod(path, 0777) == 0 &&
                    ::chown(path, 65534, 65534) == 0 &&
                    QFile(own + "/brivana.lock").open(QIODevice::WriteOnly);
         }},
    };
    for (const Case& c : cases) {
        QFile::remove(own);
        QDir(own).removeRecursively();
        if (!c.plant()) {
            std::cout << "not tried (needs root): " << c.what << "\n";
            continue;
        }
        const struct stat before = Stat(own);
        const RuntimeFolder folder = UserRuntimeFolder();
        EXPECT_FALSE(folder.usable()) << c.what;
        EXPECT_TRUE(folder.problem.contains(own)) << folder.problem.toStdString();
        EXPECT_TRUE(folder.problem.contains(c.what)) << folder.problem.toStdString();

        SingleInstance instance("brivana");
        EXPECT_FALSE(instance.acquire()) << c.what;
        EXPECT_TRUE(instance.cannotCreate()) << c.what;
        test::ManualClock clock;
        InstanceChannel channel("brivana", clock);
        EXPECT_FALSE(channel.listen([] {})) << c.what;
        EXPECT_FALSE(channel.askToShow(100)) << c.what;
        EXPECT_EQ(Stat(own).st_mode, before.st_mode) << c.what;
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << c.what;
    }
}

} // namespace
