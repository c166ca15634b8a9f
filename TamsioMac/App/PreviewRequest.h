#pragma once

#include "TamsioMac/App/EngineRequests.h"

namespace TamsioMac {

// The request of a five-second preview: the mode and video settings of the moment, an MP4 with
// the location removed, never rejected, and a window of five seconds. Quick actions and drop-shelf
// presets play no part.
VideoCore::CompressionRequest fiveSecondPreviewRequest(const RequestSettings& settings);

inline constexpr double previewWindowSeconds = 5.0;

} // namespace TamsioMac
