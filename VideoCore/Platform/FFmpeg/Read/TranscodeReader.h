#pragma once

#include "VideoCore/Platform/Media/AssetReader.h"
#include "VideoCore/Platform/Media/AssetReaderOutput.h"
#include "VideoCore/Platform/Media/TimeRange.h"
#include "VideoCore/Platform/Media/VideoCompositionSettings.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace VideoCore {

class DecodedTrackOutput;
class ReaderState;

// Reads decoded, composed samples from the tracks of one file, optionally only a time range of
// it. Outputs are added before reading starts; from then on each decodes a few samples ahead on
// a thread of its own, and the pass takes them on its queue.
// A file that breaks off or is damaged midway fails the reader (status failed, error set): its
// outputs never end their tracks early as if the file had ended there.
class TranscodeReader : public AssetReader {
public:
    explicit TranscodeReader(std::filesystem::path url);
    ~TranscodeReader() override;
    TranscodeReader(const TranscodeReader&) = delete;
    TranscodeReader& operator=(const TranscodeReader&) = delete;

    // Only this part of the file is read. Only before startReading().
    void setTimeRange(TimeRange range);

    // The composed frames of the video track at `streamIndex`, or null when the track cannot be
    // decoded (the reader cannot add the output).
    std::shared_ptr<AssetReaderOutput> addVideoCompositionOutput(int streamIndex,
                                                                 const VideoCompositionSettings& settings);
    // The sound of the audio track at `streamIndex` at `sampleRate` with 1 or 2 channels, or null.
    std::shared_ptr<AssetReaderOutput> addAudioMixOutput(int streamIndex, int sampleRate, int channels);

    // Positions every output; false with the status failed and error() set.
    bool startReading();

    Status status() const override;
    void cancelReading() override;
    const PlatformError* error() const override;

private:
    std::filesystem::path url_;
    std::optional<TimeRange> timeRange_;
    std::shared_ptr<ReaderState> state_;
    std::vector<std::shared_ptr<DecodedTrackOutput>> outputs_;
};

} // namespace VideoCore
