// The real program at a second start that cannot go the ordinary way: the
// running copy cannot be reached, or the runtime folder is not the user's
// own. Either is said (in a message box, and on standard error, which is what
// is read here), never a silent end.
#include "support/test_database.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace brivana;

namespace {

class SecondStart : public ::testing::Test {
  protected:
    TestDatabase db;
    QTemporaryDir runtime, temp;
    QString program = db.dir.filePath("brivana");
    std::vector<std::unique_ptr<QProcess>> started;

    void SetUp() override {
        ASSERT_TRUE(QFile::copy(BRIVANA_APP_DIR "/brivana", program));
        QFile::setPermissions(program, QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override {
        for (auto& p : started) {
            p->kill();
            p->waitForFinished();
        }
    }

    // With XDG_RUNTIME_DIR set to `runtimeDir`, or unset when it is empty.
    QProcess& start(const QString& runtimeDir) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (runtimeDir.isEmpty())
            env.remove("XDG_RUNTIME_DIR");
        else
            env.insert("XDG_RUNTIME_DIR", runtimeDir);
        env.insert("TMPDIR", temp.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        p->setProcessEnvironment(env);
        p->start(program, {});
        EXPECT_TRUE(p->waitForStarted());
        started.push_back(std::move(p));
        return *started.back();
    }

    static bool WaitFor(const std::function<bool()>& done) {
        const QDeadlineTimer deadline(30'000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // What `p` wrote to standard error, once it holds `text` (or its end, or 30 s).
    static QString ErrorsUntil(QProcess& p, const QString& text) {
        QString errors;
        WaitFor([&] {
            p.waitForReadyRead(20);
            errors += QString::fromLocal8Bit(p.readAllStandardError());
            return errors.contains(text) || p.state() == QProcess::NotRunning;
        });
        return errors + QString::fromLocal8Bit(p.readAllStandardError());
    }

    static bool IsSocket(const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
    }
};

TEST_F(SecondStart, ARunningCopyThatCannotBeReachedIsToldAndTheStatusIsNotZero) {
    QProcess& first = start(runtime.path());
    const QString socket = runtime.filePath("brivana.socket");
    ASSERT_TRUE(WaitFor([&] { return IsSocket(socket); }));
    // The hand-over socket is gone, a plain file in its place: the lock still
    // says a copy runs.
    ASSERT_TRUE(QFile::remove(socket));
    QFile plain(socket);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    QProcess& second = start(runtime.path());
    const QString errors = ErrorsUntil(second, "could not be reached");
    EXPECT_TRUE(errors.contains("is already running, but it could not be reached"))
        << errors.toStdString();
    // Waiting for the user to close the message, or ended with a failure.
    EXPECT_FALSE(second.state() == QProcess::NotRunning && second.exitCode() == 0);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(SecondStart, ARuntimeFolderThatIsALinkStopsTheStart) {
    const QString own = temp.filePath(QStringLiteral("brivana-%1").arg(::getuid()));
    ASSERT_EQ(::symlink(QFile::encodeName(runtime.path()).constData(),
                        QFile::encodeName(own).constData()),
              0);

    QProcess& p = start(QString());
    const QString errors = ErrorsUntil(p, "is a link");
    EXPECT_TRUE(errors.contains(own + ", where it keeps its lock, is a link"))
        << errors.toStdString();
    EXPECT_FALSE(p.state() == QProcess::NotRunning && p.exitCode() == 0);
    EXPECT_TRUE(QDir(runtime.path()).isEmpty());
}

} // namespace
