#include "VideoCore/Models/VideoCodecChoice.h"

namespace VideoCore {

// Text for showing the codec to a person. A value outside the two cases gives an empty view.
std::string_view displayName(VideoCodecChoice codec) {
    switch (codec) {
    case VideoCodecChoice::hevc: return "HEVC (H.265)";
    case VideoCodecChoice::h264: return "H.264 (Universal)";
    }
    return {};
}

// As in displayName, a value outside the enumeration gives an empty view.
std::string_view avCodecType(VideoCodecChoice codec) {
    switch (codec) {
    case VideoCodecChoice::hevc: return "hvc1";
    case VideoCodecChoice::h264: return "avc1";
    }
    return {};
}

} // namespace VideoCore
