#pragma once

#include "VideoCore/Platform/System/SourceFile.h"
#include "VideoCore/Platform/Vips/VipsRAII.h"

namespace VideoCore::vips {

// A libvips source reading `file` through its descriptor, at a position of its own: libvips never
// opens the file by name, and several sources may read the one descriptor.
SourcePtr newSource(std::shared_ptr<const SourceFile> file);

} // namespace VideoCore::vips
