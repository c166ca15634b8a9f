/*
 * Moves a finished engine output out of the temporary folder to where the save strategy says, and
 * tells whether it had to stay behind. It also answers whether a file name is one of the app's
 * outputs, so intake can skip it.
 */
#include "TamsioMac/App/OutputPlacement.h"

#include "TamsioMac/App/PathContainment.h"
#include "VideoCore/Output/OutputPlacement.h"

#include <QFile>
#include <QFileInfo>

namespace TamsioMac {

namespace fs = std::filesystem;

PlacedOutput persistOutput(const fs::path& tempURL, const fs::path& sourceURL, const PlacementFolders& folders) {
    // Staging-only means no move was wanted, so staying put is not reported as a failure.
    if (folders.strategy == OutputSaveStrategy::stagingOnly) return {tempURL, false};
    const fs::path sourceFolder = sourceURL.parent_path();
    fs::path destination = sourceFolder;
    const bool writable = QFileInfo(QFile::decodeName(QByteArray::fromStdString(sourceFolder.string()))).isWritable();
    // An unwritable source folder, or a source that is itself in the temporary folder, sends the
    // output to "Tamsio" in Downloads. Without Downloads it goes to "Tamsio" in the temporary
    // folder.
    if (!writable || isInsideFolder(sourceFolder, folders.temporaryFolder)) {
        destination = folders.downloadsFolder.value_or(folders.temporaryFolder) / "Tamsio";
        std::error_code ignored; // a folder that cannot be made fails the move below
        fs::create_directories(destination, ignored);
    }
    if (auto placed = VideoCore::moveOutputWithVeskName(tempURL, destination, sourceURL.stem().string(), sourceURL))
        return {*placed, false};
    // A failed move leaves the file where the engine put it and flags this, so the caller can show
    // a notice.
    return {tempURL, true};
}

bool isOutputFileName(const QString& fileName) { return VideoCore::isOutputName(fileName.toStdString()); }

} // namespace TamsioMac
