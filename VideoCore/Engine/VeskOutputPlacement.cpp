/*
 * Moves an output into a folder under the first free name in the order base_vesk, base_vesk_2,
 * base_vesk_3 and so on, stopping at the first move that succeeds or fails outright.
 */
#include "VideoCore/Engine/VeskOutputPlacement.h"

#include "VideoCore/Platform/FileMove.h"

#include <cstdint>

namespace VideoCore {

std::optional<std::filesystem::path> moveOutputWithVeskName(const std::filesystem::path& output,
                                                            const std::filesystem::path& folder,
                                                            const std::string& base) {
    const std::string extension = output.extension().string(); // with its dot, or empty
    for (std::uint64_t counter = 1;; ++counter) {
        // Example: with base "clip" and extension ".mp4", counter 1 gives "clip_vesk.mp4" and
        // counter 3 gives "clip_vesk_3.mp4".
        std::string name = base + (counter == 1 ? "_vesk" : "_vesk_" + std::to_string(counter)) + extension;
        auto destination = folder / name;
        switch (moveFileWithoutReplacing(output, destination)) {
        case MoveOutcome::moved: return destination;
        // Only a taken name advances the counter; any other failure ends the search.
        case MoveOutcome::destinationExists: continue; // taken, maybe by a run at the same moment
        case MoveOutcome::failed: return std::nullopt;
        }
    }
}

} // namespace VideoCore
