#pragma once

#include <cstdint>
#include <filesystem>

namespace VideoCore {

// The size attribute of the item at `path` (a symbolic link is followed; a held source's is the
// size of the held file, see HeldSource), or 0 when the attributes cannot be read; the failure
// itself is dropped. An interrupted call is retried.
std::int64_t fileSize(const std::filesystem::path& path) noexcept;

} // namespace VideoCore
