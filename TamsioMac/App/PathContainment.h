#pragma once

#include <QString>

namespace TamsioMac {

// Whether `path` lies in `folder` or one of its subfolders, comparing the canonical paths (links
// and "..", "." resolved) folder by folder: "/tmp/x" lies in "/tmp" but "/tmpfiles/x" does not,
// and a link into the folder counts as inside. Neither needs to exist; the longest existing part
// of each is resolved.
bool pathLiesInFolder(const QString& path, const QString& folder);

// The folder of the files the app makes itself (clipboard images, samples, staged outputs): the
// system temporary directory the engine writes to.
QString appTemporaryDirectory();

} // namespace TamsioMac
