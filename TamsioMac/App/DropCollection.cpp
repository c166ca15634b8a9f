/*
 * Keeps only a drop's local-file URLs with a non-empty path, in the drop's order.
 */
#include "TamsioMac/App/DropCollection.h"

#include <QMimeData>

namespace TamsioMac {

QList<QUrl> droppedFileURLs(const QMimeData& data) {
    QList<QUrl> urls;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) urls.append(url);
    }
    return urls;
}

} // namespace TamsioMac
