#pragma once

#include "VideoCore/Models/VideoCodecChoice.h"

#include <string_view>

namespace VideoCore {

// The one place that says which encoder stands for "the hardware encoder" of a codec, and at
// which speed preset. veryfast was chosen by measurement (bench/transcode_benchmark presets, x265
// at one bit rate on 1080p30 clips): it is where quality stops improving for the time spent.
// superfast and ultrafast lose clearly (SSIM 0.592 and 0.590 against 0.613 on camera-like noise,
// 0.99986 and 0.99931 against 0.99995 on a screen recording), while faster and fast gain at most
// 0.001 (fast took 3.7 times as long on the screen clip); output sizes stay within 3 % of each other.
struct VideoEncoderChoice {
    std::string_view encoder;
    std::string_view preset;
};

constexpr VideoEncoderChoice videoEncoderFor(VideoCodecChoice codec) noexcept {
    switch (codec) {
    case VideoCodecChoice::hevc: return {"libx265", "veryfast"};
    case VideoCodecChoice::h264: return {"libx264", "veryfast"};
    }
    return {"libx264", "veryfast"};
}

// Average-bit-rate encoding alone overshoots on screen content; a rate cap of 1.1x the average
// over a buffer of 2x keeps target-size outputs close to their budget at no cost in speed.
constexpr double rateCapFactor = 1.1;
constexpr double rateBufferFactor = 2.0;

} // namespace VideoCore
