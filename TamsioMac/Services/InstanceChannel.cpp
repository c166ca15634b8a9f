#include "TamsioMac/Services/InstanceChannel.h"

#include <QDir>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace TamsioMac {
namespace {

// A request is a few dozen bytes; a peer that sends more than this without a line end is cut off.
constexpr qint64 maxMessageBytes = 64 * 1024;

} // namespace

QString InstanceChannel::defaultServerName() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("tamsio.socket"));
}

InstanceChannel::InstanceChannel(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::sendToRunningInstance(const QJsonObject& message, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    socket.disconnectFromServer();
    return true;
}

bool InstanceChannel::listen() {
    // Qt puts a private socket in place by renaming it over the path, which would silently take
    // the name from a running instance: ask first. A socket file that answers nobody was left by
    // an instance that crashed.
    if (sendToRunningInstance({}, 500)) return false;
    QLocalServer::removeServer(serverName_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_)) return false;
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnections);
    return true;
}

void InstanceChannel::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const auto document = QJsonDocument::fromJson(socket->readLine());
                if (document.isObject()) emit messageReceived(document.object());
            }
            if (socket->bytesAvailable() > maxMessageBytes) socket->abort();
        });
    }
}

} // namespace TamsioMac
