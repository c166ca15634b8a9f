#pragma once

#include "VideoCore/Platform/RGBAImage.h"
#include "VideoCore/Platform/VipsDecodedImage.h"

#include <optional>

namespace VideoCore {

// The decoded image as 8-bit sRGB with an alpha band (opaque where the image has none), for a
// caller that draws it. Nothing when the conversion fails.
std::optional<RGBAImage> rgbaPixels(const VipsDecodedImage& image);

} // namespace VideoCore
