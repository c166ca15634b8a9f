// Placing an engine output: beside its source under the "_vesk" naming rule, or at an explicit path.
#include "TamsioCLI/TamsioCLI.h"

#include "VideoCore/Output/OutputPlacement.h"

namespace Tamsio {

std::filesystem::path TamsioCLI::moveOutput(const std::filesystem::path& output, const std::filesystem::path& near,
                                            const std::optional<std::string>& explicitOut) {
    // A failed move leaves the output where it is, and that is where the report points.
    if (explicitOut) return VideoCore::moveOutputReplacing(output, resolvePath(*explicitOut)).value_or(output);
    return VideoCore::moveOutputWithVeskName(output, near.parent_path(), near.stem().string()).value_or(output);
}

} // namespace Tamsio
