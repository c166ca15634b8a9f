/*
 * Maps each archive quality preset to its default resolution cap and to two per-preset encoder
 * numbers. Each function is an independent switch with no shared state.
 */
#include "VideoCore/Models/ArchiveQualityPreset.h"

namespace VideoCore {

VideoResolutionCap defaultResolutionCap(ArchiveQualityPreset preset) {
    switch (preset) {
    case ArchiveQualityPreset::highQuality: return VideoResolutionCap::original;
    case ArchiveQualityPreset::balanced: return VideoResolutionCap::hd1080p;
    case ArchiveQualityPreset::maxSpace: return VideoResolutionCap::hd720p;
    }
    // Reached only for a value outside the three enumerators, such as one cast from an int; it
    // falls back to the original resolution.
    return VideoResolutionCap::original;
}

double hevcBitsPerPixelFactor(ArchiveQualityPreset preset) {
    switch (preset) {
    case ArchiveQualityPreset::highQuality: return 0.085;
    case ArchiveQualityPreset::balanced: return 0.055;
    case ArchiveQualityPreset::maxSpace: return 0.036;
    }
    // An unnamed value gets 0 here, and in maxSourceBitrateRatio as well.
    return 0;
}

double maxSourceBitrateRatio(ArchiveQualityPreset preset) {
    switch (preset) {
    case ArchiveQualityPreset::highQuality: return 0.65;
    case ArchiveQualityPreset::balanced: return 0.45;
    case ArchiveQualityPreset::maxSpace: return 0.30;
    }
    return 0;
}

} // namespace VideoCore
