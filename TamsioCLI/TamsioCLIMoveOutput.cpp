// Placing an engine output: beside its source under the "_vesk" naming rule, or at an explicit path.
#include "TamsioCLI/TamsioCLI.h"

#include "VideoCore/Output/OutputPlacement.h"

namespace Tamsio {

std::filesystem::path TamsioCLI::moveOutput(const std::filesystem::path& output, const std::filesystem::path& source,
                                            const std::optional<std::string>& explicitOut) {
    // A failed move leaves the output where it is, and that is where the report points.
    if (explicitOut) return VideoCore::moveOutputReplacing(output, resolvePath(*explicitOut), source).value_or(output);
    return VideoCore::moveOutputWithVeskName(output, source.parent_path(), source.stem().string(), source)
        .value_or(output);
}

} // namespace Tamsio
