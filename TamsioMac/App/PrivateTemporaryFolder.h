#pragma once

#include <QDir>
#include <QString>

#include <optional>

namespace TamsioMac {

// The app's own temporary folder, `<base>/tamsio-<uid>`, for the files it makes for the user
// alone (clipboard pictures, previews, staged outputs): the system's temporary folder is shared
// by every user. Made 0700 when missing; an existing one is used only when it is a real folder
// (not a link) of this user, and is closed to others again. Nothing when no such folder can be had.
std::optional<QString> privateTemporaryFolder(const QString& base = QDir::tempPath());

} // namespace TamsioMac
