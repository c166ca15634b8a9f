#pragma once

#include <cstddef>
#include <filesystem>

namespace VideoCore {

// Writes `size` bytes to `url` all at once or not at all: into a new file of its own in the same
// folder, then renamed over `url`; a temporary file of ours (see createUniqueFile), which no one
// sees before it is placed, is written in place. On failure nothing new is left behind and a
// PlatformError with the system's error text is thrown.
void writeImageFileAtomically(const std::filesystem::path& url, const void* data, std::size_t size);

} // namespace VideoCore
