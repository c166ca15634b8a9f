#pragma once

#include "VideoCore/Platform/Media/RGBAImage.h"
#include "VideoCore/Platform/Vips/VipsDecodedImage.h"

namespace VideoCore {

// The decoded image as 8-bit sRGB with an alpha band (opaque where the image has none), for a
// caller that draws it. Throws PlatformError with libvips's text when the conversion fails.
RGBAImage rgbaPixels(const VipsDecodedImage& image);

} // namespace VideoCore
