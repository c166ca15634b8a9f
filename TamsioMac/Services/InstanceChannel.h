#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <filesystem>

class QLocalServer;

namespace TamsioMac {

// Lets a second launch of the app hand its request to the one already running. A message is one
// JSON object on one line with a "command" ("activate" brings the main window back); commands the
// receiver does not know are ignored, so new ones can be added without breaking older instances.
class InstanceChannel final : public QObject {
    Q_OBJECT

public:
    // The socket in the user's runtime folder when that is private, else in `privateFolder` (see
    // instanceChannelFolder).
    static QString defaultServerName(const std::filesystem::path& privateFolder);

    explicit InstanceChannel(QString serverName, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Hands `message` to a running instance; false when none answers within `timeoutMs`.
    bool sendToRunningInstance(const QJsonObject& message, int timeoutMs = 2000) const;
    // Starts taking messages; false when another instance already does.
    bool listen();
    // What a launch does: hands `message` to the running instance and answers true, or, with none
    // running, starts taking messages itself and answers false. Launches at the same moment each
    // find no instance; deciding under a lock file beside the socket leaves one of them listening.
    bool handOverOrListen(const QJsonObject& message);

signals:
    void messageReceived(const QJsonObject& message);

private:
    void acceptConnections();

    QString serverName_;
    QLocalServer* server_ = nullptr;
};

} // namespace TamsioMac
