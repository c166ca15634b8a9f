/*
 * Maps each audio preset to its bit rate and to a label showing that rate; both switches cover the
 * same three cases.
 */
#include "VideoCore/Audio/AudioCompressionPreset.h"

namespace VideoCore {

std::int64_t bitRateBps(AudioCompressionPreset preset) noexcept {
    switch (preset) {
    case AudioCompressionPreset::highQuality: return 192'000;
    case AudioCompressionPreset::balanced: return 128'000;
    case AudioCompressionPreset::voiceCompact: return 64'000;
    }
    // A value outside the enumeration falls back to the balanced rate of 128 kbps, while label()
    // gives an empty view for it.
    return 128'000;
}

std::string_view label(AudioCompressionPreset preset) noexcept {
    switch (preset) {
    case AudioCompressionPreset::highQuality: return "192 kbps";
    case AudioCompressionPreset::balanced: return "128 kbps";
    case AudioCompressionPreset::voiceCompact: return "64 kbps";
    }
    return {};
}

} // namespace VideoCore
