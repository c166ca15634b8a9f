/*
 * Turns the current settings into a compression request for a five-second preview. The universal
 * mode chooses the compression mode and can override the codec, and the other fields are fixed.
 */
#include "TamsioMac/App/PreviewRequest.h"

namespace TamsioMac {

using VideoCore::ArchiveQualityPreset;
using VideoCore::CompressionMode;
using VideoCore::VideoCodecChoice;

VideoCore::CompressionRequest fiveSecondPreviewRequest(const RequestSettings& settings) {
    // The default, kept for the smart mode: archive at the chosen preset with the chosen codec.
    CompressionMode mode = CompressionMode::archive(settings.archivePreset);
    VideoCodecChoice codec = settings.videoCodec;
    switch (settings.universalMode) {
    case UniversalVeskMode::targetMB:
        // The size the target mode aims at, the custom pick kept within 1 ... 500 MB.
        mode = CompressionMode::targetSize(
            VideoCore::TargetSizePreset::custom(static_cast<double>(targetModeBytes(settings)) / 1'000'000));
        break;
    case UniversalVeskMode::highQualityArchive:
        mode = CompressionMode::archive(ArchiveQualityPreset::highQuality);
        // The high-quality archive mode uses HEVC whatever codec was chosen.
        codec = VideoCodecChoice::hevc;
        break;
    case UniversalVeskMode::smartVesk: break;
    }
    return VideoCore::CompressionRequest{mode,
                                         codec,
                                         VideoCore::VideoContainerFormat::mp4,
                                         settings.resolutionCap,
                                         settings.preserve60FPS,
                                         VideoCore::MetadataPolicy::stripLocationOnly,
                                         false,
                                         previewWindowSeconds};
}

} // namespace TamsioMac
