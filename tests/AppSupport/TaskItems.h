#pragma once

#include "TamsioMac/Models/CompressionTaskItem.h"

namespace TamsioTest {

// A queued item of a 2 MB file `name` under /media, never processed.
inline TamsioMac::CompressionTaskItem namedItem(const QString& name) {
    TamsioMac::CompressionTaskItem item;
    item.fileName = name;
    item.sourceURL = QUrl::fromLocalFile(QStringLiteral("/media/") + name);
    item.originalSizeBytes = 2'000'000;
    return item;
}

} // namespace TamsioTest
