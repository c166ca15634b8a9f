#pragma once

#include "VideoCore/PDF/PDFCompressionPreset.h"

#include <cstdint>
#include <optional>

namespace VideoCore {

// What a PDF compression is asked to do. With a size target, up to two lower settings are tried
// after the preset's until the output fits.
struct PDFCompressionRequest {
    PDFCompressionPreset preset;
    std::optional<std::int64_t> targetMaxBytes;
    bool rejectIfNotSmaller;

    PDFCompressionRequest(PDFCompressionPreset preset, std::optional<std::int64_t> targetMaxBytes,
                          bool rejectIfNotSmaller)
        : preset(preset), targetMaxBytes(targetMaxBytes), rejectIfNotSmaller(rejectIfNotSmaller) {}

    friend bool operator==(const PDFCompressionRequest&, const PDFCompressionRequest&) = default;
};

} // namespace VideoCore
