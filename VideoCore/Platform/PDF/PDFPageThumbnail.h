#pragma once

#include "VideoCore/Platform/Media/RGBAImage.h"
#include "VideoCore/Platform/PDF/PDFPage.h"

#include <optional>

namespace VideoCore {

// The page as a viewer shows it, drawn on white and scaled so that its longer side is
// `maxPixelSize` pixels (a page is drawn at any size, so a small page is scaled up). Nothing when
// the page cannot be drawn.
std::optional<RGBAImage> renderPageThumbnail(const PDFPage& page, int maxPixelSize);

} // namespace VideoCore
