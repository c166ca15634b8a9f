#pragma once

#include <cstdint>

namespace VideoCore {

// The sample movie's sound: a 440 Hz sine of amplitude 8000 as 16-bit PCM at 48 kHz, the same
// value on every channel of a sample frame.
struct SampleTone {
    static constexpr int sampleRate = 48000;
    static constexpr double amplitude = 8000;
    // 2 pi x 440 Hz, in radians per second.
    static constexpr double angularFrequency = 2764.601535159018;

    // The value of sample frame `index`, truncated toward zero.
    static std::int16_t sampleValue(std::int64_t index);
};

} // namespace VideoCore
