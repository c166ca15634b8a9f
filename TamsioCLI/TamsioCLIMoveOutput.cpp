// Placing an engine output: beside its source under the "_vesk" naming rule, or at an explicit path.
#include "TamsioCLI/TamsioCLI.h"

#include "VideoCore/Engine/VeskOutputPlacement.h"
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

    return VideoCore::moveOutputWithVeskName(output, near.parent_path(), near.stem().string()).value_or(output);
}

} // namespace Tamsio
