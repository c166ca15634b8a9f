/*
 * Decides whether one path lies in a folder by comparing resolved path components rather than
 * text. It also gives the engine's temporary directory as a QString.
 */
#include "TamsioMac/App/PathContainment.h"

#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <algorithm>

namespace TamsioMac {

namespace fs = std::filesystem;

bool isInsideFolder(const fs::path& path, const fs::path& folder) {
    if (path.empty() || folder.empty()) return false;
    std::error_code error;
    const fs::path resolvedPath = fs::weakly_canonical(path, error);
    if (error) return false;
    const fs::path resolvedFolder = fs::weakly_canonical(folder, error);
    if (error) return false;
    // Only components count; a trailing separator leaves an empty last one.
    auto folderEnd = resolvedFolder.end();
    // Example: "/tmp/" iterates as "/", "tmp", "". Dropping the empty last component lets "/tmp/x"
    // match on "/" and "tmp".
    if (!resolvedFolder.has_filename() && folderEnd != resolvedFolder.begin()) --folderEnd;
    const auto [folderStop, pathStop] =
        std::mismatch(resolvedFolder.begin(), folderEnd, resolvedPath.begin(), resolvedPath.end());
    // Contained when every component of the folder matched, including when both paths are equal.
    return folderStop == folderEnd;
}

QString appTemporaryDirectory() { return QString::fromStdString(VideoCore::temporaryDirectory().string()); }

} // namespace TamsioMac
