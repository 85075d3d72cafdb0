#include "app/instance_channel.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace brivana {

namespace {

const QByteArray ShowRequest = QByteArrayLiteral("show\n");

} // namespace

InstanceChannel::InstanceChannel(const QString& executableName, QObject* parent) : QObject(parent) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    path_ = dir + QLatin1Char('/') + executableName + QStringLiteral(".socket");
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listen(std::function<void()> onShow) {
    onShow_ = std::move(onShow);
    server_ = new QLocalServer(this);
    // Only this user may ask (the runtime directory is private already; the
    // temporary directory is not).
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever holds the lock owns the name: a socket left by a copy that was
    // killed is stale.
    QLocalServer::removeServer(path_);
    if (!server_->listen(path_))
        return false;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // One short line per request; anything else is ignored.
                while (socket->canReadLine()) {
                    if (socket->readLine(64) == ShowRequest && onShow_)
                        onShow_();
                }
                if (socket->bytesAvailable() > 64)
                    socket->abort();
            });
        }
    });
    return true;
}

bool InstanceChannel::askToShow(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(ShowRequest);
    const bool sent = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return sent;
}

} // namespace brivana
