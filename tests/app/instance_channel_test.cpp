// The hand-over between copies: a later start asks the running copy, over a
// local socket in the runtime directory, to bring its banner back.
#include "app/instance_channel.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace brivana;

namespace {

class InstanceChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    int argc = 1;
    char name[16] = "channel_test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir runtime;
};

TEST_F(InstanceChannelTest, ALaterStartReachesTheRunningCopy) {
    InstanceChannel running("brivana");
    EXPECT_EQ(running.path(), runtime.filePath("brivana.socket"));
    int shown = 0;
    ASSERT_TRUE(running.listen([&] { ++shown; }));

    InstanceChannel later("brivana");
    EXPECT_TRUE(later.askToShow());
    EXPECT_TRUE(later.askToShow());
    QTRY_COMPARE_WITH_TIMEOUT(shown, 2, 5000);
}

TEST_F(InstanceChannelTest, NobodyListeningIsReportedAndAStaleSocketIsTakenOver) {
    InstanceChannel later("brivana");
    EXPECT_FALSE(later.askToShow(200));

    // The socket file of a copy that was killed stays behind: the next copy
    // that holds the lock listens in its place.
    QFile stale(runtime.filePath("brivana.socket"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    InstanceChannel running("brivana");
    int shown = 0;
    ASSERT_TRUE(running.listen([&] { ++shown; }));
    EXPECT_TRUE(later.askToShow());
    QTRY_COMPARE_WITH_TIMEOUT(shown, 1, 5000);
}

TEST_F(InstanceChannelTest, AnythingButTheRequestIsIgnored) {
    InstanceChannel running("brivana");
    int shown = 0;
    ASSERT_TRUE(running.listen([&] { ++shown; }));
    QLocalSocket socket;
    socket.connectToServer(running.path());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(QByteArray(200, 'x') + "\nshow please\n");
    socket.waitForBytesWritten(2000);
    QTest::qWait(200);
    EXPECT_EQ(shown, 0);
}

} // namespace
