#include "VideoCore/SampleVideo/SampleTone.h"

#include <cmath>

namespace VideoCore {

std::int16_t SampleTone::sampleValue(std::int64_t index) {
    double phase = angularFrequency * static_cast<double>(index) / sampleRate;
    // |amplitude x sin| never exceeds 8000, so the truncating conversion is always in range.
    return static_cast<std::int16_t>(amplitude * std::sin(phase));
}

} // namespace VideoCore
