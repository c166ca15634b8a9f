#pragma once

#include "VideoCore/Models/RawValueEnum.h"

#include <cstdint>
#include <optional>

namespace VideoCore {

// The quality setting of an image job.
enum class ImageCompressionPreset { highQuality, balanced, maxSpace };

template <>
struct RawValues<ImageCompressionPreset> {
    static constexpr std::array<std::string_view, 3> names{"highQuality", "balanced", "maxSpace"};
};

// The lossy quality 0 ... 1: 0.86, 0.76, 0.62.
double quality(ImageCompressionPreset preset);
// The longer side's limit when the request names none: absent, 2560, 1920.
std::optional<std::int64_t> defaultMaxDimension(ImageCompressionPreset preset);

} // namespace VideoCore
