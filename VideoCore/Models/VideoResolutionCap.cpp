#include "VideoCore/Models/VideoResolutionCap.h"

namespace VideoCore {

// Both automatic and original impose no cap, so this value alone cannot tell them apart. A value
// outside the enumeration also gives no cap.
std::optional<std::int64_t> maxShortSide(VideoResolutionCap cap) {
    switch (cap) {
    case VideoResolutionCap::automatic:
    case VideoResolutionCap::original: return std::nullopt;
    case VideoResolutionCap::uhd4K: return 2160;
    case VideoResolutionCap::hd1080p: return 1080;
    case VideoResolutionCap::hd720p: return 720;
    case VideoResolutionCap::sd480p: return 480;
    }
    return std::nullopt;
}

// Returns text for people, not the raw value: automatic shows as "Auto" where its raw value is
// "auto", and uhd4K as "4K". A value outside the enumeration gives an empty view.
std::string_view label(VideoResolutionCap cap) {
    switch (cap) {
    case VideoResolutionCap::automatic: return "Auto";
    case VideoResolutionCap::original: return "Original";
    case VideoResolutionCap::uhd4K: return "4K";
    case VideoResolutionCap::hd1080p: return "1080p";
    case VideoResolutionCap::hd720p: return "720p";
    case VideoResolutionCap::sd480p: return "480p";
    }
    return {};
}

} // namespace VideoCore
