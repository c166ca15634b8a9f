#include "VideoCore/Models/TargetSizePreset.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace VideoCore {

namespace {
constexpr double minCustomMegabytes = 0.5;
constexpr double maxCustomMegabytes = 2000;
constexpr std::int64_t bytesPerMegabyte = 1'000'000;
} // namespace

// Fixed presets return their constant. For a custom size: below 0.5 gives 500000 bytes; NaN or any
// value from 2000 upwards, infinity included, gives 2000000000; 2.5 gives 2500000.
std::int64_t TargetSizePreset::targetBytes() const noexcept {
    switch (kind_) {
    case Kind::discord10MB: return 10'000'000;
    case Kind::whatsapp16MB: return 16'000'000;
    case Kind::email25MB: return 25'000'000;
    case Kind::custom: break;
    }
    double m = customMegabytes_;
    // NaN fails every comparison, so test for the upper bound the way that catches it.
    if (!(m < maxCustomMegabytes)) return static_cast<std::int64_t>(maxCustomMegabytes) * bytesPerMegabyte;
    double clamped = std::max(m, minCustomMegabytes);
    return static_cast<std::int64_t>(clamped * static_cast<double>(bytesPerMegabyte));
}

double TargetSizePreset::megabytes() const noexcept {
    switch (kind_) {
    case Kind::discord10MB: return 10;
    case Kind::whatsapp16MB: return 16;
    case Kind::email25MB: return 25;
    case Kind::custom: break;
    }
    // Applies the same clamp as targetBytes, so a custom size's targetBytes is megabytes() times
    // 1000000, truncated. NaN reads as 2000.
    double m = std::isnan(customMegabytes_) ? maxCustomMegabytes : std::min(customMegabytes_, maxCustomMegabytes);
    return m < minCustomMegabytes ? minCustomMegabytes : m;
}

} // namespace VideoCore

// A fixed preset hashes by its kind alone, which matches operator== ignoring its payload. A custom
// size also mixes in its megabytes, with −0 folded into 0 because the two compare equal and so
// must hash alike.
std::size_t std::hash<VideoCore::TargetSizePreset>::operator()(const VideoCore::TargetSizePreset& preset) const noexcept {
    std::size_t seed = std::hash<int>()(static_cast<int>(preset.kind()));
    if (preset.kind() == VideoCore::TargetSizePreset::Kind::custom) {
        double m = preset.customMegabytes();
        seed ^= std::hash<double>()(m == 0 ? 0.0 : m) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
