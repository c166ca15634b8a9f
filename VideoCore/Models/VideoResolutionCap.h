#pragma once

#include "VideoCore/Models/RawValueEnum.h"

#include <cstdint>

namespace VideoCore {

// The largest short side an output may have.
enum class VideoResolutionCap { automatic, original, uhd4K, hd1080p, hd720p, sd480p };

// `auto` is a C++ keyword, so its case is spelled `automatic`; its raw value stays "auto".
template <>
struct RawValues<VideoResolutionCap> {
    static constexpr std::array<std::string_view, 6> names{"auto", "original", "uhd4K", "hd1080p", "hd720p",
                                                           "sd480p"};
};

std::optional<std::int64_t> maxShortSide(VideoResolutionCap cap);
std::string_view label(VideoResolutionCap cap);

} // namespace VideoCore
