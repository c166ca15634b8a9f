#pragma once

#include "VideoCore/Models/RawValueEnum.h"

namespace VideoCore {

// The video encoder of an output.
enum class VideoCodecChoice { hevc, h264 };

template <>
struct RawValues<VideoCodecChoice> {
    static constexpr std::array<std::string_view, 2> names{"hevc", "h264"};
};

std::string_view displayName(VideoCodecChoice codec);
// The codec's four-character code as written into a file ("hvc1", "avc1").
std::string_view avCodecType(VideoCodecChoice codec);

} // namespace VideoCore
