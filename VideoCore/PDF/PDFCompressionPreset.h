#pragma once

#include "VideoCore/Models/RawValueEnum.h"

namespace VideoCore {

// The rendering settings of a PDF's first attempt.
enum class PDFCompressionPreset { highQuality, balanced, maxSpace };

template <>
struct RawValues<PDFCompressionPreset> {
    static constexpr std::array<std::string_view, 3> names{"highQuality", "balanced", "maxSpace"};
};

// Rendering resolution in dots per inch.
double dpi(PDFCompressionPreset preset) noexcept;
// JPEG quality, 0 (smallest) to 1 (best).
double jpegQuality(PDFCompressionPreset preset) noexcept;

} // namespace VideoCore
