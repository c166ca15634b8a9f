#pragma once

#include "VideoCore/Platform/Media/AssetWriter.h"
#include "VideoCore/Platform/Media/AssetWriterInput.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace VideoCore {

// Writes one AAC track (48 kHz, mono or stereo, at a given bit rate) into an MPEG-4 audio file
// (.m4a), taking 48 kHz planar float frames (a TranscodeReader's audio mix outputs).
class AudioFileWriter : public AssetWriter, public AssetWriterInput {
public:
    // Makes the encoder. Throws PlatformError when it cannot be made.
    AudioFileWriter(std::filesystem::path outputURL, int channelCount, std::int64_t bitRateBps);
    ~AudioFileWriter() override;
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Opens the file and writes its header; false (status failed) when that fails.
    bool startWriting();
    // Drains the encoder and completes the file; the status becomes completed or failed. Does
    // nothing unless writing. A file that received no sample at all fails.
    void finishWriting();

    Status status() const override;
    void cancelWriting() override;
    const PlatformError* error() const override;

    // Ready whenever writing and not finished: there is only one track, so it never runs ahead.
    bool isReadyForMoreMediaData() const override;
    bool append(MediaSample& sample) noexcept override;
    void markAsFinished() override;
    void requestMediaDataWhenReady(const std::shared_ptr<SerialQueue>& queue, std::function<void()> block) override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace VideoCore
