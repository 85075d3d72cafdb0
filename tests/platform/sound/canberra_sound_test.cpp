// The alert player on a private PulseAudio server with a null sink: what
// reaches the sink is recorded from its monitor and measured.
#include "platform/sound/canberra_sound_player.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace brivana {
namespace {

const QString kAlerts = QStringLiteral(BRIVANA_SOURCE_DIR "/data/Alert/");

// Polls `done` until it holds or 20 s have passed.
bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20'000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

class PulseServer : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"pulseaudio", "pactl", "parecord", "sox"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        ASSERT_TRUE(dir.isValid());
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.insert("HOME", dir.path());
        QProcess daemon;
        daemon.setProcessEnvironment(env);
        daemon.start("pulseaudio",
                     {"--daemonize=yes", "-n", "--exit-idle-time=-1", "--use-pid-file=yes",
                      "--load=module-native-protocol-unix auth-anonymous=1",
                      "--load=module-null-sink sink_name=t rate=44100"});
        ASSERT_TRUE(daemon.waitForFinished(20'000));
        ASSERT_EQ(daemon.exitCode(), 0) << daemon.readAllStandardError().toStdString();
        const QString socket = dir.filePath("pulse/native");
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(socket); }));
        started = true;
        // The player and the tools talk to this server only.
        env.insert("PULSE_SERVER", "unix:" + socket);
        setenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        unsetenv("PULSE_SERVER");
        if (recorder.state() != QProcess::NotRunning) {
            recorder.terminate();
            recorder.waitForFinished(5'000);
        }
        if (started)
            pactl({"exit"});
    }

    QString pactl(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("pactl", args);
        p.waitForFinished(10'000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    int count(const QString& what) {
        return int(pactl({"list", "short", what}).split('\n', Qt::SkipEmptyParts).size());
    }

    // Records the null sink's monitor into a WAV file until stopRecording().
    void startRecording() {
        recorder.setProcessEnvironment(env);
        recorder.start("parecord", {"--device=t.monitor", "--file-format=wav", "--latency-msec=20",
                                    dir.filePath("cap.wav")});
        ASSERT_TRUE(recorder.waitForStarted());
        ASSERT_TRUE(WaitFor([&] { return count("source-outputs") == 1; }));
    }
    // The largest sample recorded, 0 for silence.
    double stopRecording() {
        recorder.terminate();
        recorder.waitForFinished(5'000);
        QProcess sox;
        sox.start("sox", {dir.filePath("cap.wav"), "-n", "stat"});
        sox.waitForFinished(10'000);
        const QString stat = QString::fromLocal8Bit(sox.readAllStandardError());
        const auto m = QRegularExpression(R"(Maximum amplitude:\s*([-0-9.e]+))").match(stat);
        EXPECT_TRUE(m.hasMatch()) << stat.toStdString();
        return m.captured(1).toDouble();
    }

    QTemporaryDir dir;
    QProcessEnvironment env;
    QProcess recorder;
    bool started = false;
};

TEST_F(PulseServer, AlertReachesTheSink) {
    startRecording();
    CanberraSoundPlayer player;
    player.play(kAlerts + "1.WAV");
    ASSERT_TRUE(WaitFor([&] { return count("sink-inputs") == 0; })); // played to its end
    EXPECT_GT(stopRecording(), 0.01);
}

// After its first play an alert is kept in the server and played from
// there; a file that changed is another sound.
TEST_F(PulseServer, RepeatedAlertsArePlayedFromTheServersCacheAndStillHeard) {
    const QString file = dir.filePath("alert.WAV");
    ASSERT_TRUE(QFile::copy(kAlerts + "1.WAV", file));
    CanberraSoundPlayer player;
    player.play(file);
    ASSERT_TRUE(WaitFor([&] { return count("sink-inputs") == 0; }));
    EXPECT_EQ(count("samples"), 1);

    startRecording();
    player.play(file);
    ASSERT_TRUE(WaitFor([&] { return count("sink-inputs") == 0; }));
    EXPECT_GT(stopRecording(), 0.01);
    EXPECT_EQ(count("samples"), 1);

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::copy(kAlerts + "male.WAV", file));
    player.play(file);
    ASSERT_TRUE(WaitFor([&] { return count("sink-inputs") == 0; }));
    EXPECT_EQ(count("samples"), 2);
}

TEST_F(PulseServer, NewAlertCutsOffTheOneStillPlaying) {
    CanberraSoundPlayer player;
    player.play(kAlerts + "female.WAV"); // about 1.2 s
    EXPECT_EQ(count("sink-inputs"), 1);
    player.play(kAlerts + "male.WAV");
    EXPECT_EQ(count("sink-inputs"), 1);
}

TEST_F(PulseServer, FileThatIsNoSoundIsSilent) {
    QFile bogus(dir.filePath("bogus.WAV"));
    ASSERT_TRUE(bogus.open(QIODevice::WriteOnly));
    bogus.write("this is not a wave file");
    bogus.close();

    startRecording();
    CanberraSoundPlayer player;
    player.play(bogus.fileName());
    player.play(dir.filePath("missing.WAV"));
    // Nothing is started: no stream, no default sound in its place.
    EXPECT_EQ(count("sink-inputs"), 0);
    EXPECT_EQ(stopRecording(), 0);
}

TEST_F(PulseServer, AServerMissingAtTheFirstAlertIsNotAskedAgainAtOnce) {
    const QByteArray server = env.value("PULSE_SERVER").toLocal8Bit();
    setenv("PULSE_SERVER", "unix:/nonexistent/pulse/native", 1);
    CanberraSoundPlayer player;
    player.play(kAlerts + "1.WAV"); // nothing to play to: silence
    // The server is there now, but the next alert comes well within the wait.
    setenv("PULSE_SERVER", server.constData(), 1);
    player.play(kAlerts + "female.WAV"); // about 1.2 s
    EXPECT_EQ(count("sink-inputs"), 0);
    // A player that has not failed yet reaches the same server at once.
    CanberraSoundPlayer fresh;
    fresh.play(kAlerts + "female.WAV");
    EXPECT_EQ(count("sink-inputs"), 1);
}

} // namespace
} // namespace brivana
