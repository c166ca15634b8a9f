/*
 * Maps each image preset to its lossy quality and to the longer-side limit used when a request
 * names none; a lower-quality preset also caps the size harder.
 */
#include "VideoCore/Image/ImageCompressionPreset.h"

namespace VideoCore {

double quality(ImageCompressionPreset preset) {
    switch (preset) {
    case ImageCompressionPreset::highQuality: return 0.86;
    case ImageCompressionPreset::balanced: return 0.76;
    case ImageCompressionPreset::maxSpace: return 0.62;
    }
    // Reached only for a value outside the enumeration, which then gets quality 0.
    return 0;
}

std::optional<std::int64_t> defaultMaxDimension(ImageCompressionPreset preset) {
    switch (preset) {
    case ImageCompressionPreset::highQuality: return std::nullopt;
    case ImageCompressionPreset::balanced: return 2560;
    case ImageCompressionPreset::maxSpace: return 1920;
    }
    // A value outside the enumeration gets no limit.
    return std::nullopt;
}

} // namespace VideoCore
