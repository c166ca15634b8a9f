#pragma once

#include "VideoCore/Models/VideoCodecChoice.h"

#include <string_view>

namespace VideoCore {

// The one place that says which encoder stands for "the hardware encoder" of a codec, and at
// which speed preset. veryfast was chosen by measurement (bench/transcode_benchmark): against
// faster it encodes about 1.6x as fast for a size difference within the refining second pass, and
// against superfast it keeps rate accuracy (superfast overshoots screen content more).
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
