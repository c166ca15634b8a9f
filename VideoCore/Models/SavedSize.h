#pragma once

#include <cstdint>

namespace VideoCore {

// The savings every compression result derives from its two sizes.

// original − compressed, or 0 when that is not positive.
inline std::int64_t savedBytes(std::int64_t originalBytes, std::int64_t compressedBytes) noexcept {
    return originalBytes > compressedBytes ? originalBytes - compressedBytes : 0;
}

// The saving as a percentage of the original: 0 for an empty original, never negative.
inline double savedPercent(std::int64_t originalBytes, std::int64_t compressedBytes) noexcept {
    if (originalBytes <= 0) return 0;
    double percent = static_cast<double>(originalBytes - compressedBytes) / static_cast<double>(originalBytes) * 100;
    return percent < 0 ? 0 : percent;
}

} // namespace VideoCore
