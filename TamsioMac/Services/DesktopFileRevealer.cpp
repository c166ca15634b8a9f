/*
 * Shows a file selected in the desktop's file manager through the D-Bus FileManager1 ShowItems
 * call, and opens its containing folder instead when that call fails.
 */
#include "TamsioMac/Services/DesktopFileRevealer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace TamsioMac {

void DesktopFileRevealer::reveal(const QUrl& fileURL) {
    // Asked without waiting: a file manager that is slow to answer must not hold the GUI thread.
    constexpr int callTimeoutMs = 5000;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup identifier; the empty string passes none.
    message << QStringList{fileURL.toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, callTimeoutMs));
    // An error, including no service answering within 5 s, falls back to the parent folder. The
    // watcher has no parent, so it deletes itself here.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [fileURL](QDBusPendingCallWatcher* finished) {
        if (finished->isError())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileURL.toLocalFile()).absolutePath()));
        finished->deleteLater();
    });
}

} // namespace TamsioMac
