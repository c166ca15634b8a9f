// Placing an engine output: beside its source under the "_vesk" naming rule, or at an explicit path.
#include "TamsioCLI/TamsioCLI.h"

#include "VideoCore/Platform/FileMove.h"

namespace Tamsio {

using VideoCore::MoveOutcome;

std::filesystem::path TamsioCLI::moveOutput(const std::filesystem::path& output, const std::filesystem::path& near,
                                            const std::optional<std::string>& explicitOut) {
    if (explicitOut) {
        // The file already there is replaced only once the new one is complete, and a folder is
        // never touched: the move fails and the output stays where it is.
        auto destination = resolvePath(*explicitOut);
        return VideoCore::moveFileReplacing(output, destination) == MoveOutcome::moved ? destination : output;
    }

    const auto folder = near.parent_path();
    const std::string base = near.stem().string();
    const std::string extension = output.extension().string(); // with its dot, or empty
    for (std::uint64_t counter = 1;; ++counter) {
        std::string name = base + (counter == 1 ? "_vesk" : "_vesk_" + std::to_string(counter)) + extension;
        auto destination = folder / name;
        switch (VideoCore::moveFileWithoutReplacing(output, destination)) {
        case MoveOutcome::moved: return destination;
        case MoveOutcome::destinationExists: continue; // taken, maybe by a run at the same moment
        case MoveOutcome::failed: return output;
        }
    }
}

} // namespace Tamsio
