#pragma once

#include "VideoCore/PDF/PDFCompressionRequest.h"

#include <vector>

namespace VideoCore {

// One rendering of a whole document: its resolution and JPEG quality.
struct PDFRenderAttempt {
    double dpi;
    double quality;

    // The attempts of one compression, in order: the preset's settings, then, only under a size
    // target (whatever its value), two lower settings that the output may need to fit.
    static std::vector<PDFRenderAttempt> ladder(const PDFCompressionRequest& request);

    friend bool operator==(const PDFRenderAttempt&, const PDFRenderAttempt&) = default;
};

} // namespace VideoCore
