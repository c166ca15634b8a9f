#pragma once

#include "VideoCore/Platform/Media/AssetReaderOutput.h"
#include "VideoCore/Platform/Media/AssetTrack.h"
#include "VideoCore/Platform/PlatformError.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VideoCore {

class MediaAsset;
class TranscodeReader;

// The sound of several audio tracks of one file as one: a TranscodeReader audio mix output per
// track, all at one rate and channel count, so frame n of each covers the same stretch of time.
// Frames are summed and clipped to full scale; a track that has ended adds silence. A single
// track's frames pass through untouched.
//
// A file cut off after its header still states each track's whole length, and its sound then
// stops far short of it; the mix then fails (error() set) instead of ending as if complete.
class AudioTrackMixOutput : public AssetReaderOutput {
public:
    // The asset's audio tracks that can be decoded here, in stream order.
    static std::vector<AssetTrack> decodableAudioTracks(const MediaAsset& asset);

    // Adds an output per track to `reader` (before it starts); null when one cannot be added.
    static std::shared_ptr<AudioTrackMixOutput> create(TranscodeReader& reader, const MediaAsset& asset,
                                                       const std::vector<AssetTrack>& tracks, int sampleRate,
                                                       int channels);

    // Null at the end of every track, when the reader has failed or was cancelled, or when the
    // sound ended short of its stated length.
    std::unique_ptr<MediaSample> copyNextSampleBuffer() noexcept override;

    // Why the mix failed although reading did not; null otherwise.
    const PlatformError* error() const noexcept { return error_.get(); }

private:
    struct Track {
        std::shared_ptr<AssetReaderOutput> output;
        double statedSeconds; // 0 when the container states no length
        std::int64_t samples = 0;
        bool ended = false;
    };

    AudioTrackMixOutput(const TranscodeReader& reader, std::vector<Track> tracks, int sampleRate);
    std::unique_ptr<MediaSample> nextFromTrack(Track& track);
    void checkLengths();

    const TranscodeReader& reader_;
    std::vector<Track> tracks_;
    int sampleRate_;
    std::int64_t samplesMixed_ = 0;
    std::unique_ptr<PlatformError> error_;
};

} // namespace VideoCore
