#include "app/instance_channel.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace brivana {

namespace {

const QByteArray ShowRequest = QByteArrayLiteral("show\n");
// Longest line a request may be; a longer one ends the connection.
constexpr qsizetype kMaxLine = 64;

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

} // namespace

// One connection from a later start: its bytes are read as they come, one
// short line per request.
struct InstanceChannel::Peer {
    int fd = -1;
    QSocketNotifier* readable = nullptr;
    QByteArray pending;
};

InstanceChannel::InstanceChannel(const QString& executableName, QObject* parent) : QObject(parent) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    path_ = dir + QLatin1Char('/') + executableName + QStringLiteral(".socket");
}

InstanceChannel::~InstanceChannel() {
    for (auto& peer : peers_) {
        delete peer->readable;
        ::close(peer->fd);
    }
    if (listener_ >= 0) {
        delete incoming_;
        ::close(listener_);
        ::unlink(QFile::encodeName(path_).constData());
    }
}

bool InstanceChannel::listen(std::function<void()> onShow) {
    onShow_ = std::move(onShow);
    sockaddr_un address;
    if (!Address(path_, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Whoever holds the lock owns the name: a socket left by a copy that was
    // killed is stale.
    ::unlink(address.sun_path);
    // Only this user may ask: the socket is the user's alone, and each peer
    // is checked as well (the runtime directory is private already; the
    // temporary directory is not).
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    listener_ = fd;
    incoming_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(incoming_, &QSocketNotifier::activated, this, [this] { accept(); });
    return true;
}

void InstanceChannel::accept() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        auto p = std::make_unique<Peer>();
        p->fd = fd;
        p->readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        Peer* raw = p.get();
        connect(p->readable, &QSocketNotifier::activated, this, [this, raw] { read(raw); });
        peers_.push_back(std::move(p));
    }
}

void InstanceChannel::read(Peer* peer) {
    char buffer[256];
    bool open = true;
    for (;;) {
        const ssize_t n = ::read(peer->fd, buffer, sizeof buffer);
        if (n > 0) {
            peer->pending.append(buffer, qsizetype(n));
            continue;
        }
        open = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        break;
    }
    // One short line per request; anything else is ignored.
    qsizetype end;
    bool asked = false;
    while ((end = peer->pending.indexOf('\n')) >= 0) {
        asked = asked || peer->pending.left(end + 1) == ShowRequest;
        peer->pending.remove(0, end + 1);
    }
    if (peer->pending.size() > kMaxLine)
        open = false;
    if (!open) {
        // Not deleted here: the notifier that called may still be on the stack.
        peer->readable->setEnabled(false);
        peer->readable->deleteLater();
        ::close(peer->fd);
        std::erase_if(peers_, [peer](const auto& p) { return p.get() == peer; });
    }
    if (asked && onShow_)
        onShow_();
}

bool InstanceChannel::askToShow(int timeoutMs) const {
    sockaddr_un address;
    if (!Address(path_, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The wait for a busy listener and for room to write, both bounded.
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    bool sent = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const ssize_t n =
            ::send(fd, ShowRequest.constData(), size_t(ShowRequest.size()), MSG_NOSIGNAL);
        sent = n == ShowRequest.size();
    }
    ::close(fd);
    return sent;
}

} // namespace brivana
