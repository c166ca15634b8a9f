#include "TamsioMac/Services/InstanceChannel.h"

#include "TamsioMac/App/PrivateTemporaryFolder.h"
#include "VideoCore/Platform/System/SystemCall.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>

namespace TamsioMac {
namespace {

// A request is a few dozen bytes; a peer that sends more than this without a line end is cut off.
constexpr qint64 maxMessageBytes = 64 * 1024;

// Held from before a launch asks for a running instance until it listens itself, so no other
// launch asks in between. The kernel lets go of a flock however its holder ends, so a crash
// leaves no lock behind. Without a lock file (a folder we cannot write to) the launch goes on
// unlocked, as it would have anyway.
VideoCore::FileDescriptor lockBeside(const QString& serverName) {
    const QByteArray path = QFile::encodeName(serverName + QStringLiteral(".lock"));
    VideoCore::FileDescriptor lock(VideoCore::retryingOnInterrupt(
        [&] { return ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600); }));
    if (lock.isOpen()) VideoCore::retryingOnInterrupt([&] { return ::flock(lock.get(), LOCK_EX); });
    return lock;
}

} // namespace

QString InstanceChannel::defaultServerName(const std::filesystem::path& privateFolder) {
    const std::filesystem::path runtime(qgetenv("XDG_RUNTIME_DIR").toStdString());
    const auto folder = instanceChannelFolder(runtime, privateFolder);
    return QFile::decodeName(QByteArray::fromStdString((folder / "tamsio.socket").native()));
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

bool InstanceChannel::handOverOrListen(const QJsonObject& message) {
    const VideoCore::FileDescriptor lock = lockBeside(serverName_);
    if (sendToRunningInstance(message)) return true;
    listen();
    return false;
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
