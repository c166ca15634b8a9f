#pragma once

#include "VideoCore/Platform/SourceFile.h"
#include "VideoCore/Platform/VipsRAII.h"

namespace VideoCore::vips {

// A libvips source reading `file` through its descriptor, at a position of its own: libvips never
// opens the file by name, and several sources may read the one descriptor.
SourcePtr newSource(std::shared_ptr<const SourceFile> file);

} // namespace VideoCore::vips
