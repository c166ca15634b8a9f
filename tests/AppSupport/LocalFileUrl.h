#pragma once

#include <QString>
#include <QUrl>

#include <filesystem>

namespace TamsioTest {

// The file URL of a local path, as a drop or a file dialog hands it to the app.
inline QUrl urlOf(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

} // namespace TamsioTest
