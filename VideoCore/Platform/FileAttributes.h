#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace VideoCore {

// The size attribute of the item at `path` (a symbolic link is followed), or nothing when the
// attributes cannot be read. An interrupted call is retried.
std::optional<std::int64_t> fileSizeAttribute(const std::filesystem::path& path) noexcept;

} // namespace VideoCore
