#pragma once

#include <QList>
#include <QUrl>

class QMimeData;

namespace TamsioMac {

// The local files and folders a drop carries, in the drop's order. URLs of anything else (web
// addresses, remote locations) are left out before the intake sees them.
QList<QUrl> droppedFileURLs(const QMimeData& data);

} // namespace TamsioMac
