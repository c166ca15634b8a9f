#pragma once

#include "VideoCore/Models/Date.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace VideoCore {

// Writes a short sample movie from nothing: H.264 frames of moving colour bars, a travelling circle
// and flickering grey squares, an optional AAC track with a 440 Hz tone, and metadata that makes the
// file look like a phone camera recording. A value without state; calls share nothing.
class SyntheticVideoGenerator {
public:
    // Writes "Tamsio_Sample_XXXXXXXX.mov" to the temporary directory and returns its path; the
    // file then belongs to the caller. Blocks until the movie is written (the frames and the sound
    // are encoded on a worker thread of the call). Throws VideoCompressionError::exportFailed, or
    // PlatformError when the output file cannot be created. A file that fails while being written
    // is left where it is.
    std::filesystem::path generateSampleVideo(std::int64_t width, std::int64_t height, std::int64_t fps,
                                              double durationSeconds, std::int64_t bitRateBps, bool rotatePortrait90,
                                              bool includeGPS, std::int64_t audioChannels, Date creationDate) const;

    // fps x duration rounded half away from zero, at least 1; nullopt when the product is not a
    // number or does not fit in 64 bits.
    static std::optional<std::int64_t> totalFrameCount(std::int64_t fps, double durationSeconds);
    // duration x 48000 truncated toward zero, at least 0; nullopt as above.
    static std::optional<std::int64_t> totalSampleFrameCount(double durationSeconds);
    // The channels of the sound track: none for 0 or fewer asked, else mono or stereo.
    static int audioTrackChannelCount(std::int64_t audioChannels);
    // The AAC bit rate for a sound track of that many channels.
    static std::int64_t audioBitRate(int trackChannels);
};

} // namespace VideoCore
