#pragma once

#include "VideoCore/Models/RawValueEnum.h"

namespace VideoCore {

// The output type an image job asks for; `smart` lets the compressor choose from the source.
enum class ImageOutputFormat { smart, jpeg, heic, png };

template <>
struct RawValues<ImageOutputFormat> {
    static constexpr std::array<std::string_view, 4> names{"smart", "jpeg", "heic", "png"};
};

// "Smart (Auto)", "JPEG", "HEIC", "PNG".
std::string_view displayName(ImageOutputFormat format);

} // namespace VideoCore
