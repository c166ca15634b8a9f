#pragma once

#include "VideoCore/Models/RawValueEnum.h"

namespace VideoCore {

// The file format of an output.
enum class VideoContainerFormat { mp4, mov };

template <>
struct RawValues<VideoContainerFormat> {
    static constexpr std::array<std::string_view, 2> names{"mp4", "mov"};
};

// The extension, without a dot, of a transcoded output in this container.
std::string_view fileExtension(VideoContainerFormat container);
// The muxer that writes this container ("mp4", "mov").
std::string_view avFileType(VideoContainerFormat container);

} // namespace VideoCore
