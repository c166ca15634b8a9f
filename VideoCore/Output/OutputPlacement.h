#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace VideoCore {

// Where the outputs of the engine are made and where they go once finished: the naming rule and
// the moves that every program placing an output shares.

// Makes the new, empty output file of a run on `source` in the engine's temporary directory,
// "<source name>_vesk_<6 characters><extension>", exclusively (see createUniqueFile); it is a
// live temporary file until placed. `extension` includes its dot. Throws PlatformError.
std::filesystem::path createOutputFile(const std::filesystem::path& source, std::string_view extension);

// The name of a placed output: "<base>_vesk<extension>" for the first (`counter` 1), then
// "<base>_vesk_<counter><extension>". `extension` includes its dot, or is empty.
std::string placedOutputName(std::string_view base, std::uint64_t counter, std::string_view extension);

// Whether `fileName` is one the naming rule gives, holding its "_vesk" marker: such a file is an
// output of ours, never new work.
bool isOutputName(std::string_view fileName);

// Both moves below give a new file the mode any new file of the user gets (0666 less the umask),
// but never a permission its `source` lacks: the output of a private photo stays private. A source
// that can no longer be looked at leaves the output to its owner alone.

// Moves a finished output into `folder` under placedOutputName, with the output's own extension,
// for the first counter whose name is free. Nothing is ever replaced: a name taken meanwhile,
// even by another process, moves on to the next one. A folder on another filesystem gets a copy
// renamed into place. Returns the new location, or none when the move failed and the output
// stayed where it was.
std::optional<std::filesystem::path> moveOutputWithVeskName(const std::filesystem::path& output,
                                                            const std::filesystem::path& folder,
                                                            std::string_view base,
                                                            const std::filesystem::path& source);

// Moves a finished output to `destination`, replacing a file (or a symbolic link itself) there
// only once the new file is complete, and never a folder, device, FIFO or socket. A file replaced
// keeps its own mode. Returns the destination, or none when the move failed and the output
// stayed where it was.
std::optional<std::filesystem::path> moveOutputReplacing(const std::filesystem::path& output,
                                                         const std::filesystem::path& destination,
                                                         const std::filesystem::path& source);

} // namespace VideoCore
