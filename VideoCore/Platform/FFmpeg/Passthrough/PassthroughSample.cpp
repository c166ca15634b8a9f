/*
 * Turns a sample's packet fields into the generic sample answers: the time stamp into seconds and
 * the packet size into bytes.
 */
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughSample.h"

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <limits>

namespace VideoCore {

double PassthroughSample::presentationTimeSeconds() const noexcept {
    if (!packet_ || packet_->pts == AV_NOPTS_VALUE || timeBaseDenominator_ == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Example: pts 3003 in a time base of 1/30000 gives 0.1001 s.
    return static_cast<double>(packet_->pts) * timeBaseNumerator_ / timeBaseDenominator_;
}

std::size_t PassthroughSample::sizeBytes() const noexcept {
    return packet_ && packet_->size > 0 ? static_cast<std::size_t>(packet_->size) : 0;
}

} // namespace VideoCore
