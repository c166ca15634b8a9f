#pragma once

#include <QString>

#include <filesystem>

namespace TamsioMac {

// True when `path` is `folder` or lies below it, comparing canonical paths (links, "." and ".."
// resolved; the missing rest of a path kept as written) component by component: "/tmp/x" lies
// in "/tmp" but "/tmpx/a" does not, and a link into the folder counts as inside. An empty path
// or folder contains nothing.
bool isInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// The folder of the files the app makes itself (clipboard images, samples, staged outputs): the
// system temporary directory the engine writes to.
QString appTemporaryDirectory();

} // namespace TamsioMac
