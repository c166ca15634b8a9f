#include "TamsioMac/App/OutputPlacement.h"

#include "VideoCore/Engine/VeskOutputPlacement.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace TamsioMac {

namespace fs = std::filesystem;

bool isInsideFolder(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    const fs::path resolvedPath = fs::weakly_canonical(path, error);
    if (error) return false;
    const fs::path resolvedFolder = fs::weakly_canonical(folder, error);
    if (error) return false;
    // Only components count; a trailing separator leaves an empty last one.
    auto folderEnd = resolvedFolder.end();
    if (resolvedFolder.has_filename() == false && folderEnd != resolvedFolder.begin()) --folderEnd;
    const auto [folderStop, pathStop] = std::mismatch(resolvedFolder.begin(), folderEnd, resolvedPath.begin(), resolvedPath.end());
    return folderStop == folderEnd;
}

PlacedOutput persistOutput(const fs::path& tempURL, const fs::path& sourceURL, const PlacementFolders& folders) {
    if (folders.strategy == OutputSaveStrategy::stagingOnly) return {tempURL, false};
    const fs::path sourceFolder = sourceURL.parent_path();
    fs::path destination = sourceFolder;
    const bool writable = QFileInfo(QFile::decodeName(QByteArray::fromStdString(sourceFolder.string()))).isWritable();
    if (!writable || isInsideFolder(sourceFolder, folders.temporaryFolder)) {
        destination = folders.downloadsFolder.value_or(folders.temporaryFolder) / "Tamsio";
        std::error_code ignored; // a folder that cannot be made fails the move below
        fs::create_directories(destination, ignored);
    }
    if (auto placed = VideoCore::moveOutputWithVeskName(tempURL, destination, sourceURL.stem().string()))
        return {*placed, false};
    return {tempURL, true};
}

} // namespace TamsioMac
