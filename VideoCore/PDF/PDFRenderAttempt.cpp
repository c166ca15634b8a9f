#include "VideoCore/PDF/PDFRenderAttempt.h"

#include <algorithm>

namespace VideoCore {

namespace {
constexpr PDFRenderAttempt reducedCeiling{.dpi = 125, .quality = 0.52};
constexpr PDFRenderAttempt lastResort{.dpi = 96, .quality = 0.38};
} // namespace

std::vector<PDFRenderAttempt> PDFRenderAttempt::ladder(const PDFCompressionRequest& request) {
    const double presetDPI = VideoCore::dpi(request.preset);
    const double presetQuality = VideoCore::jpegQuality(request.preset);
    std::vector<PDFRenderAttempt> attempts{{.dpi = presetDPI, .quality = presetQuality}};
    if (request.targetMaxBytes) {
        // For maxSpace the reduced attempt repeats the first one; kept so every targeted job
        // follows the same three steps.
        attempts.push_back({.dpi = std::min(presetDPI, reducedCeiling.dpi),
                            .quality = std::min(presetQuality, reducedCeiling.quality)});
        attempts.push_back(lastResort);
    }
    return attempts;
}

} // namespace VideoCore
