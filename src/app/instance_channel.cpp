#include "app/instance_channel.h"

#include "app/single_instance.h"
#include "platform/message_box.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace brivana {

namespace {

using Steady = std::chrono::steady_clock; // a later start waits by it
using std::chrono::milliseconds;

const QByteArray ShowRequest = QByteArrayLiteral("show\n");
const QByteArray PanelRequest = QByteArrayLiteral("panel\n");

const QByteArray& RequestLine(HandOver request) {
    return request == HandOver::OpenControlPanel ? PanelRequest : ShowRequest;
}
const QByteArray ShownAnswer = QByteArrayLiteral("shown\n");
// Longest line a request may be; a longer one ends the connection.
constexpr qsizetype kMaxLine = 64;
// Connections taken from the backlog per wake-up, and reads per wake-up of a
// connection: a flood waits for the next turn of the event loop.
constexpr int kAcceptsPerTurn = 16;
constexpr int kReadsPerTurn = 4;
// Between tries of a later start whose running copy is not listening yet.
constexpr milliseconds kRetryPause{50};

// The socket's address; false when the path does not fit in one.
bool Address(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

// True when the process at the other end runs as this user.
bool SameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

int MillisecondsLeft(Steady::time_point deadline) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Steady::now()).count();
    return left > 0 ? int(left) : 0;
}

enum class Attempt {
    Shown,    // the running copy answered
    TryAgain, // no listener yet, no room, or closed before answering
    GiveUp,   // something that waiting does not mend
};

// One connection to the running copy: the request, then its answer.
Attempt AskOnce(const sockaddr_un& address, const QByteArray& line, Steady::time_point deadline) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Attempt::GiveUp;
    Attempt result = Attempt::TryAgain;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // No socket yet, or nothing listening on it (a copy still starting
        // up; or a file that is no socket), or a backlog that is full.
        if (errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN && errno != EINTR)
            result = Attempt::GiveUp;
    } else if (!SameUser(fd)) {
        result = Attempt::GiveUp; // a listener of another user is not asked
    } else if (::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) == line.size()) {
        QByteArray answer;
        pollfd readable{fd, POLLIN, 0};
        while (answer.size() < ShownAnswer.size() &&
               ::poll(&readable, 1, MillisecondsLeft(deadline)) > 0) {
            char buffer[16];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR)))
                break; // closed without an answer: no room for us then
            if (n > 0)
                answer.append(buffer, qsizetype(n));
        }
        if (answer == ShownAnswer)
            result = Attempt::Shown;
    }
    ::close(fd);
    return result;
}

} // namespace

// One connection from a later start, for as long as its request takes to
// arrive, at most the idle limit.
struct InstanceChannel::Peer {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> readable;
    std::unique_ptr<Clock::Timer> idle;
    QByteArray pending;
};

InstanceChannel::InstanceChannel(const QString& executableName, Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {
    const RuntimeFolder folder = UserRuntimeFolder();
    if (folder.usable())
        path_ = folder.path + QLatin1Char('/') + executableName + QStringLiteral(".socket");
}

InstanceChannel::InstanceChannel(const QString& executableName, const QString& directory,
                                 Clock& clock, QObject* parent)
    : QObject(parent),
      path_(directory + QLatin1Char('/') + executableName + QStringLiteral(".socket")),
      clock_(clock) {}

InstanceChannel::~InstanceChannel() {
    for (auto& peer : peers_)
        ::close(peer->fd);
    if (listener_ >= 0) {
        delete incoming_;
        ::close(listener_);
        ::unlink(QFile::encodeName(path_).constData());
    }
}

bool InstanceChannel::listen(std::function<void(HandOver)> onRequest) {
    onRequest_ = std::move(onRequest);
    sockaddr_un address;
    if (!Address(path_, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Whoever holds the lock owns the name: a socket left by a copy that was
    // killed is stale.
    ::unlink(address.sun_path);
    // Only this user may ask: the socket is the user's alone, in a folder of
    // the user's own, and each peer is checked as well.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    listener_ = fd;
    incoming_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(incoming_, &QSocketNotifier::activated, this, [this] { accept(); });
    // Precise, as Qt makes a single shot this short.
    acceptPause_ = clock_.timer([this] { incoming_->setEnabled(true); }, Qt::PreciseTimer);
    return true;
}

bool InstanceChannel::accepting() const {
    return incoming_ && incoming_->isEnabled();
}

void InstanceChannel::accept() {
    for (int turn = 0; turn < kAcceptsPerTurn; ++turn) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors or memory (or worse): the connection stays
            // in the backlog, and the listener, still readable, would call
            // again at once. It rests a moment instead.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                pauseAccepting();
            return;
        }
        if (!SameUser(fd)) {
            ::close(fd);
            continue;
        }
        auto owned = std::make_unique<Peer>();
        Peer* peer = owned.get();
        peer->fd = fd;
        peers_.push_back(std::move(owned));
        // A later start writes its request as soon as it is connected: it is
        // usually here already, and is served even when every place is taken.
        if (!read(peer))
            continue;
        if (peers_.size() > kMaxPeers) {
            drop(peer);
            continue;
        }
        peer->readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(peer->readable.get(), &QSocketNotifier::activated, this,
                [this, peer] { read(peer); });
        peer->idle = clock_.timer([this, peer] { drop(peer); }, Qt::CoarseTimer);
        peer->idle->startOnce(kIdleLimit);
    }
}

void InstanceChannel::pauseAccepting() {
    incoming_->setEnabled(false);
    acceptPause_->startOnce(kAcceptPause);
}

bool InstanceChannel::read(Peer* peer) {
    char buffer[256];
    for (int turn = 0; turn < kReadsPerTurn; ++turn) {
        const ssize_t n = ::read(peer->fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true; // the rest of the line later
        if (n > 0) {
            peer->pending.append(buffer, qsizetype(n));
            const qsizetype end = peer->pending.indexOf('\n');
            if (end < 0 && peer->pending.size() <= kMaxLine)
                continue;
            // One short line, the request; anything else ends the connection.
            const QByteArray line = peer->pending.first(end + 1);
            if (line == ShowRequest || line == PanelRequest) {
                ::send(peer->fd, ShownAnswer.constData(), size_t(ShownAnswer.size()),
                       MSG_NOSIGNAL | MSG_DONTWAIT);
                // Done from the event loop, once this connection is done with.
                const HandOver request =
                    line == PanelRequest ? HandOver::OpenControlPanel : HandOver::ShowBanner;
                if (onRequest_)
                    QTimer::singleShot(0, this, [this, request] { onRequest_(request); });
            }
        }
        drop(peer); // answered, refused, closed by the peer, or failed
        return false;
    }
    return true; // more next turn of the event loop
}

void InstanceChannel::drop(Peer* peer) {
    ::close(peer->fd);
    const auto it = std::find_if(peers_.begin(), peers_.end(),
                                 [peer](const auto& p) { return p.get() == peer; });
    std::unique_ptr<Peer> owned = std::move(*it);
    peers_.erase(it);
    if (!owned->readable)
        return; // dropped as it was accepted: nothing of it called
    // Not deleted here: the notifier or timer that called may be on the stack.
    owned->readable->setEnabled(false);
    owned->idle->stop();
    if (dropped_.empty())
        QMetaObject::invokeMethod(
            this, [this] { dropped_.clear(); }, Qt::QueuedConnection);
    dropped_.push_back(std::move(owned));
}

bool InstanceChannel::ask(HandOver request, int timeoutMs) const {
    sockaddr_un address;
    if (!Address(path_, address))
        return false;
    const Steady::time_point deadline = Steady::now() + milliseconds(timeoutMs);
    for (;;) {
        const Attempt attempt = AskOnce(address, RequestLine(request), deadline);
        if (attempt != Attempt::TryAgain)
            return attempt == Attempt::Shown;
        const int left = MillisecondsLeft(deadline);
        if (left == 0)
            return false;
        std::this_thread::sleep_for(std::min(kRetryPause, milliseconds(left)));
    }
}

int HandOverToRunningCopy(const InstanceChannel& channel, MessageBox& messages, int timeoutMs,
                          HandOver request) {
    if (channel.ask(request, timeoutMs))
        return 0;
    const QString text =
        QCoreApplication::translate("Startup",
                                    "%1 is already running, but it could not be reached to bring "
                                    "its banner back (through %2). If it does not respond, end it "
                                    "and start %3 again.")
            .arg(kAppTitle,
                 channel.path().isEmpty() ? QCoreApplication::translate("Startup", "no socket")
                                          : channel.path(),
                 kAppTitle);
    qWarning("%s", qPrintable(text));
    messages.show(text);
    return 1;
}

} // namespace brivana
