#pragma once

#include "VideoCore/Platform/System/SourceFile.h"

namespace VideoCore {

// True when the first image directory of a TIFF (classic or BigTIFF) links a GPS directory
// (tag 34853). libvips reads no EXIF from TIFF files, so the location of a TIFF is found here.
// Anything unreadable or malformed answers false.
bool tiffHasGPSDirectory(const SourceFile& file);

} // namespace VideoCore
