/*
 * Maps each output format to the label users see; a value outside the four cases yields an empty
 * view.
 */
#include "VideoCore/Image/ImageOutputFormat.h"

namespace VideoCore {

std::string_view displayName(ImageOutputFormat format) {
    switch (format) {
    case ImageOutputFormat::smart: return "Smart (Auto)";
    case ImageOutputFormat::jpeg: return "JPEG";
    case ImageOutputFormat::heic: return "HEIC";
    case ImageOutputFormat::png: return "PNG";
    }
    return {};
}

} // namespace VideoCore
