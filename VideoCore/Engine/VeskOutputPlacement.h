#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace VideoCore {

// Moves a finished output into `folder` as "<base>_vesk<extension>", or "<base>_vesk_N<extension>"
// for the first N from 2 on whose name is free, where the extension is the output's own. Nothing
// is ever replaced: a name taken meanwhile, even by another process, moves on to the next one. A
// folder on another filesystem gets a copy renamed into place. Returns the new location, or none
// when the move failed and the output stayed where it was.
std::optional<std::filesystem::path> moveOutputWithVeskName(const std::filesystem::path& output,
                                                            const std::filesystem::path& folder,
                                                            const std::string& base);

} // namespace VideoCore
