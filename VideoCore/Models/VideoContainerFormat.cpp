#include "VideoCore/Models/VideoContainerFormat.h"

namespace VideoCore {

// The raw value serves as both the extension and the muxer name, so this function and avFileType
// always agree.
std::string_view fileExtension(VideoContainerFormat container) { return rawValue(container); }

std::string_view avFileType(VideoContainerFormat container) { return rawValue(container); }

} // namespace VideoCore
