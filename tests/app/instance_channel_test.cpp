// The hand-over between copies: a later start asks the running copy, over a
// local socket in the runtime folder, to bring its banner back.
#include "app/instance_channel.h"
#include "platform/message_box.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace brivana;
using namespace std::chrono_literals;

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
    // The running copy's idle limit and rests pass only when the test says.
    test::ManualClock clock;
};

using test::WaitUntil;

// The later start waits for the running copy's answer, which this thread's
// event loop gives: it asks from a thread of its own.
template <typename Ask> auto AskAside(Ask ask) {
    auto asked = std::async(std::launch::async, ask);
    while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    return asked.get();
}

bool AskAside(const InstanceChannel& later, int timeoutMs = 5000) {
    return AskAside([&] { return later.askToShow(timeoutMs); });
}

int Connect(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// Connections that send nothing, as a stuck or hostile local program keeps them.
struct IdlePeers {
    std::vector<int> fds;
    ~IdlePeers() {
        for (int fd : fds)
            ::close(fd);
    }
    // Each one waits its turn in the backlog while the running copy's event
    // loop takes them in.
    void open(const QString& path, int count) {
        for (int tries = 0; int(fds.size()) < count && tries < 5000; ++tries) {
            const int fd = Connect(path);
            if (fd >= 0)
                fds.push_back(fd);
            else
                QTest::qWait(2);
        }
        ASSERT_EQ(int(fds.size()), count);
    }
    // Those the running copy has closed.
    int closed() const {
        int n = 0;
        for (int fd : fds) {
            pollfd p{fd, POLLIN, 0};
            char c;
            if (::poll(&p, 1, 0) > 0 && ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
                ++n;
        }
        return n;
    }
};

struct RecordingMessages : MessageBox {
    QStringList shown;
    void show(const QString& text, const QString&) override { shown << text; }
};

TEST_F(InstanceChannelTest, ALaterStartReachesTheRunningCopy) {
    InstanceChannel running("brivana", clock);
    EXPECT_EQ(running.path(), runtime.filePath("brivana.socket"));
    int shown = 0;
    ASSERT_TRUE(running.listen([&] { ++shown; }));

    InstanceChannel later("brivana", clock);
    EXPECT_TRUE(AskAside(later));
    EXPECT_TRUE(AskAside(later));
    EXPECT_TRUE(WaitUntil([&] { return shown == 2; }, 5000));
    EXPECT_EQ(running.peerCount(), 0u);
}

TEST_F(InstanceChannelTest, ALaterStartAsksForTheBannerOrTheControlPanel) {
    InstanceChannel running("brivana", clock);
    std::vector<HandOver> asked;
    ASSERT_TRUE(running.listen([&](HandOver request) { asked.push_back(request); }));

    InstanceChannel later("brivana", clock);
    EXPECT_TRUE(AskAside([&] { return later.ask(HandOver::OpenControlPanel); }));
    EXPECT_TRUE(WaitUntil([&] { return asked.size() == 1; }, 5000));
    EXPECT_TRUE(AskAside(later));
    EXPECT_TRUE(WaitUntil([&] { return asked.size() == 2; }, 5000));
    EXPECT_EQ(asked, (std::vector<HandOver>{HandOver::OpenControlPanel, HandOver::ShowBanner}));
}

TEST_F(InstanceChannelTest, NobodyListeningIsReportedAndAStaleSocketIsTakenOver) {
    InstanceChannel later("brivana", clock);
    EXPECT_FALSE(later.askToShow(200));

    // The socket file of a copy that was killed stays behind: the next copy
    // that holds the lock listens in its place.
    QFile stale(runtime.filePath("brivana.socket"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    InstanceChannel running("brivana", clock);
    int shown = 0;
    ASSERT_TRUE(running.listen([&] { ++shown; }));
    EXPECT_TRUE(AskAside(later));
    EXPECT_TRUE(WaitUntil([&] { return shown == 1; }, 5000));
}

TEST_F(InstanceChannelTest, AnythingButTheRequestIsIgnored) {
    InstanceChannel running("brivana", clock);
    int shown = 0;
    ASSERT_TRUE(running.listen([&] { ++shown; }));
    QLocalSocket socket;
    socket.connectToServer(running.path());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(QByteArray(200, 'x') + "\nshow please\n");
    socket.waitForBytesWritten(2000);
    // The running copy closes the connection; a request it took would be
    // served in the next turn of its event loop.
    EXPECT_TRUE(WaitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 0);
}

// Fifty connections that say nothing: a few are kept for the idle limit, the
// rest closed at once, and none of them keeps a later start waiting.
TEST_F(InstanceChannelTest, IdleConnectionsHoldAFewPlacesForAShortWhile) {
    InstanceChannel running("brivana", clock);
    int shown = 0;
    ASSERT_TRUE(running.listen([&] { ++shown; }));
    IdlePeers idle;
    idle.open(running.path(), 50);
    EXPECT_LE(running.peerCount(), InstanceChannel::kMaxPeers);
    const int kept = int(InstanceChannel::kMaxPeers);
    EXPECT_TRUE(WaitUntil([&] { return idle.closed() == 50 - kept; }, 5000));
    clock.advance(InstanceChannel::kIdleLimit - 1ms);
    EXPECT_EQ(idle.closed(), 50 - kept);
    clock.advance(1ms);
    EXPECT_EQ(idle.closed(), 50);
    EXPECT_EQ(running.peerCount(), 0u);

    // Places held for as long as the test takes (its clock stands still): a
    // request is served all the same, and the idle ones keep theirs.
    IdlePeers holding;
    holding.open(running.path(), 50);
    EXPECT_TRUE(
        WaitUntil([&] { return holding.closed() == 50 - int(InstanceChannel::kMaxPeers); }, 10000));
    EXPECT_EQ(running.peerCount(), InstanceChannel::kMaxPeers);
    EXPECT_TRUE(AskAside(InstanceChannel("brivana", clock)));
    EXPECT_TRUE(WaitUntil([&] { return shown == 1; }, 5000));
    EXPECT_EQ(running.peerCount(), InstanceChannel::kMaxPeers);
    EXPECT_EQ(holding.closed(), 50 - int(InstanceChannel::kMaxPeers));
}

// Out of descriptors, the listener rests instead of being called again at
// once; a request that waited in the backlog is served once there are some.
TEST_F(InstanceChannelTest, AcceptingRestsWhileDescriptorsRunOut) {
    InstanceChannel running("brivana", clock);
    int shown = 0;
    ASSERT_TRUE(running.listen([&] { ++shown; }));
    const int later = Connect(running.path());
    ASSERT_GE(later, 0);
    ASSERT_EQ(::send(later, "show\n", 5, MSG_NOSIGNAL), 5);

    struct Exhausted {
        rlimit saved{};
        std::vector<int> spare;
        explicit Exhausted(int fd) {
            ::getrlimit(RLIMIT_NOFILE, &saved);
            rlimit low = saved;
            low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256); // few to fill
            ::setrlimit(RLIMIT_NOFILE, &low);
            for (int copy; (copy = ::dup(fd)) >= 0;)
                spare.push_back(copy);
        }
        void release() {
            for (int fd : spare)
                ::close(fd);
            spare.clear();
            ::setrlimit(RLIMIT_NOFILE, &saved);
        }
        ~Exhausted() { release(); }
    } exhausted(later);
    ASSERT_EQ(errno, EMFILE);

    EXPECT_TRUE(WaitUntil([&] { return !running.accepting(); }, 5000));
    clock.advance(300ms); // a rest, and another after it: the descriptors are still out
    EXPECT_EQ(shown, 0);
    exhausted.release();
    clock.advance(InstanceChannel::kAcceptPause);
    EXPECT_TRUE(WaitUntil([&] { return shown == 1; }, 5000));
    EXPECT_TRUE(running.accepting());
    char answer[16] = {};
    pollfd p{later, POLLIN, 5000};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_EQ(QByteArray(answer, int(::recv(later, answer, sizeof answer, 0))), "shown\n");
    ::close(later);
}

// A later start that finds the lock taken but nobody answering says so and
// ends with a non-zero status, whatever lies where the socket should be.
TEST_F(InstanceChannelTest, ARunningCopyThatCannotBeReachedIsToldAbout) {
    const QString path = runtime.filePath("brivana.socket");
    // Each plants what lies at the socket's path; a descriptor to close after.
    const std::vector<std::pair<const char*, std::function<int()>>> cases = {
        {"nothing", [] { return -1; }},
        {"regular file",
         [&] {
             QFile file(path);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             return -1;
         }},
        {"fifo",
         [&] {
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
             return -1;
         }},
        {"socket nobody serves",
         [&] {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strcpy(address.sun_path, QFile::encodeName(path).constData());
             EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             EXPECT_EQ(::listen(fd, 4), 0);
             return fd;
         }},
    };
    for (const auto& [what, plant] : cases) {
        QFile::remove(path);
        const int planted = plant();
        RecordingMessages messages;
        EXPECT_EQ(HandOverToRunningCopy(InstanceChannel("brivana", clock), messages, 300), 1)
            << what;
        ASSERT_EQ(messages.shown.size(), 1) << what;
        EXPECT_TRUE(messages.shown[0].contains("could not be reached")) << what;
        if (planted >= 0)
            ::close(planted);
    }

    QFile::remove(path);
    InstanceChannel running("brivana", clock);
    ASSERT_TRUE(running.listen([] {}));
    RecordingMessages messages;
    EXPECT_EQ(AskAside([&] {
                  return HandOverToRunningCopy(InstanceChannel("brivana", clock), messages);
              }),
              0);
    EXPECT_TRUE(messages.shown.isEmpty());
}

} // namespace
