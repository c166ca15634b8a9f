#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class QLocalServer;

namespace TamsioMac {

// Lets a second launch of the app hand its request to the one already running. A message is one
// JSON object on one line with a "command" ("activate" brings the main window back); commands the
// receiver does not know are ignored, so new ones can be added without breaking older instances.
class InstanceChannel final : public QObject {
    Q_OBJECT

public:
    // The socket in the user's private runtime folder.
    static QString defaultServerName();

    explicit InstanceChannel(QString serverName, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Hands `message` to a running instance; false when none answers within `timeoutMs`.
    bool sendToRunningInstance(const QJsonObject& message, int timeoutMs = 2000) const;
    // Starts taking messages; false when another instance already does.
    bool listen();

signals:
    void messageReceived(const QJsonObject& message);

private:
    void acceptConnections();

    QString serverName_;
    QLocalServer* server_ = nullptr;
};

} // namespace TamsioMac
