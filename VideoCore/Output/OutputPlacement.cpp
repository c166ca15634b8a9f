/*
 * Names and places the engine's output files. createOutputFile makes a run's file in the temporary
 * directory. Once finished, that file goes either into a folder under the first free name from
 * placedOutputName, or over a chosen destination. Both moves take their permissions from the
 * source through permissionsOf, and isOutputName recognises names that carry the marker.
 */
#include "VideoCore/Output/OutputPlacement.h"

#include "VideoCore/Platform/System/FileMove.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

namespace VideoCore {

namespace {

constexpr std::string_view outputNameMarker = "_vesk";
constexpr std::size_t outputNameUUIDCharacters = 6;

// Falls back to owner read and write alone when the source cannot be queried or no longer exists.
// std::filesystem::status follows a symbolic link, so for a link the target's permissions are
// used.
std::filesystem::perms permissionsOf(const std::filesystem::path& source) {
    std::error_code error;
    const auto status = std::filesystem::status(source, error);
    if (error || !std::filesystem::exists(status))
        return std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    return status.permissions();
}

} // namespace

std::filesystem::path createOutputFile(const std::filesystem::path& source, std::string_view extension) {
    // For the source clip.mov this prefix is "clip_vesk_"; createUniqueFile then adds six
    // characters and the extension.
    std::string prefix = source.stem().string();
    prefix += outputNameMarker;
    prefix += '_';
    return createUniqueFile(temporaryDirectory(), prefix, outputNameUUIDCharacters, extension);
}

std::string placedOutputName(std::string_view base, std::uint64_t counter, std::string_view extension) {
    std::string name(base);
    name += outputNameMarker;
    // Counter 1 gives "clip_vesk.mp4" and counter 2 gives "clip_vesk_2.mp4". A counter of 0 would
    // also get a suffix, "_0".
    if (counter != 1) {
        name += '_';
        name += std::to_string(counter);
    }
    name += extension;
    return name;
}

// Matches the marker anywhere in the name, not only where the naming rule puts it.
bool isOutputName(std::string_view fileName) { return fileName.find(outputNameMarker) != std::string_view::npos; }

std::optional<std::filesystem::path> moveOutputWithVeskName(const std::filesystem::path& output,
                                                            const std::filesystem::path& folder,
                                                            std::string_view base,
                                                            const std::filesystem::path& source) {
    const std::string extension = output.extension().string(); // with its dot, or empty
    const auto permissions = permissionsOf(source);
    // The loop has no upper bound. It ends only when a move succeeds or fails outright; each name
    // already taken sends it on to the next counter.
    for (std::uint64_t counter = 1;; ++counter) {
        auto destination = folder / placedOutputName(base, counter, extension);
        switch (moveFileWithoutReplacing(output, destination, permissions)) {
        case MoveOutcome::moved: return destination;
        case MoveOutcome::destinationExists: continue; // taken, maybe by a run at the same moment
        case MoveOutcome::failed: return std::nullopt;
        }
    }
}

std::optional<std::filesystem::path> moveOutputReplacing(const std::filesystem::path& output,
                                                         const std::filesystem::path& destination,
                                                         const std::filesystem::path& source) {
    // Any outcome other than moved, destinationExists included, is treated as a failure.
    if (moveFileReplacing(output, destination, permissionsOf(source)) != MoveOutcome::moved) return std::nullopt;
    return destination;
}

} // namespace VideoCore
