#pragma once

#include <QString>
#include <QtGlobal>

namespace TamsioMac {

// A file size as the app shows it everywhere: decimal units (1 KB = 1000 bytes), KB, MB or GB
// only; whole kilobytes, megabytes to one place and gigabytes to two, trailing zeros dropped; a
// count below 1 reads "Zero KB", and a nonzero count below half a kilobyte "1 KB", so a small
// file never reads as empty.
QString formatFileByteCount(qint64 bytes);

} // namespace TamsioMac
