#pragma once

#include "TamsioMac/Models/OutputSaveStrategy.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace TamsioMac {

// Where finished outputs may go, read on the GUI thread when the item starts.
struct PlacementFolders {
    OutputSaveStrategy strategy = OutputSaveStrategy::besideSource;
    // The system's temporary folder, where the engine leaves its outputs.
    std::filesystem::path temporaryFolder;
    // The user's Downloads folder; none when the desktop names none.
    std::optional<std::filesystem::path> downloadsFolder;
};

struct PlacedOutput {
    std::filesystem::path location;
    // False when the output was to be moved and stayed in the temporary folder instead.
    bool stayedInTemporaryFolder = false;
};

// Moves an engine output beside its source under the "_vesk" naming rule; into "Tamsio" in the
// Downloads folder when the source folder is not writable or lies in the temporary folder. Never
// replaces a file. Runs off the GUI thread: a move to another filesystem copies the whole file.
PlacedOutput persistOutput(const std::filesystem::path& tempURL, const std::filesystem::path& sourceURL,
                           const PlacementFolders& folders);

// Whether a file is one of our outputs by its name (see VideoCore::isOutputName): never taken in.
bool isOutputFileName(const QString& fileName);

} // namespace TamsioMac
