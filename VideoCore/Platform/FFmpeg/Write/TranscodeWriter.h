#pragma once

#include "VideoCore/Models/MetadataItem.h"
#include "VideoCore/Models/VideoCodecChoice.h"
#include "VideoCore/Models/VideoContainerFormat.h"
#include "VideoCore/Platform/Media/AssetWriter.h"
#include "VideoCore/Platform/Media/AssetWriterInput.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace VideoCore {

// Video encoder settings of an output: average bit rate, BT.709 limited range, 4:2:0.
struct VideoEncoderSettings {
    VideoCodecChoice codec;
    std::int64_t width;
    std::int64_t height;
    int frameRate;                    // frames per second of the composed frames
    std::int64_t averageBitRate;      // bits per second
    std::int64_t maxKeyFrameInterval; // frames
};

// AAC settings of an output.
struct AudioEncoderSettings {
    int sampleRate;
    int channels; // 1 or 2
    std::int64_t bitRate;
};

// Writes one MOV or MP4 file from composed frames: encoders behind writer inputs, interleaved
// muxing, metadata items, moov-first layout. Samples arrive on the pass's queue and each input
// encodes them on a thread of its own, the threads taking turns at the muxer; setting up,
// starting and finishing happen on the pass's own thread before and after. Finishing waits for
// every encoder to drain.
//
// A track is not ready for more while it runs more than a second ahead of the slowest
// unfinished track, so a single queue fills both tracks in step.
class TranscodeWriter : public AssetWriter {
public:
    // Throws PlatformError when the container cannot be written at all.
    TranscodeWriter(const std::filesystem::path& outputURL, VideoContainerFormat fileType);
    ~TranscodeWriter() override;
    TranscodeWriter(const TranscodeWriter&) = delete;
    TranscodeWriter& operator=(const TranscodeWriter&) = delete;

    // A new track with an open encoder, or null when the encoder cannot take these settings (the
    // writer cannot add the input). Only before startWriting().
    std::shared_ptr<AssetWriterInput> addVideoInput(const VideoEncoderSettings& settings);
    std::shared_ptr<AssetWriterInput> addAudioInput(const AudioEncoderSettings& settings);

    // Container metadata items; without any the output carries no metadata at all. Only before
    // startWriting().
    void setMetadata(std::vector<MetadataItem> items);
    // Puts the index before the media data, so a player can start before the file has arrived.
    void setShouldOptimizeForNetworkUse(bool value) noexcept;

    // Creates the file and writes its header; false with the status failed and error() set.
    bool startWriting();
    // The source time that becomes time zero of the output.
    void startSession(double sourceTimeSeconds);
    // Finishes every track and the file; the status becomes completed or failed.
    void finishWriting();

    Status status() const override;
    void cancelWriting() override;
    const PlatformError* error() const override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace VideoCore
