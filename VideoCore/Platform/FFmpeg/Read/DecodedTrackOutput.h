#pragma once

#include "VideoCore/Platform/FFmpeg/Read/ReaderState.h"
#include "VideoCore/Platform/Media/AssetReaderOutput.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace VideoCore {

// The decoding side of one track: it turns the source's packets into samples ready for an encoder.
class DecodedTrack {
public:
    virtual ~DecodedTrack() = default;

    // Positions the track at the reader's start; throws PlatformError.
    virtual void start() = 0;
    // The next sample, or null at the end of the track; throws on every failure.
    virtual std::unique_ptr<MediaSample> nextSample() = 0;
};

// A reader output that decodes its track on a thread of its own, up to `readAhead` samples ahead
// of the pass that takes them, so decoding and filtering overlap the encoding of earlier samples.
// A failure of any kind fails the whole reader (never just ends the track), and the end of the
// track is reported to the reader once, when the pass has taken the last sample.
class DecodedTrackOutput final : public AssetReaderOutput {
public:
    DecodedTrackOutput(std::shared_ptr<ReaderState> state, std::unique_ptr<DecodedTrack> track, std::size_t readAhead);
    // Stops the decoding thread; a sample being decoded is finished first.
    ~DecodedTrackOutput() override;
    DecodedTrackOutput(const DecodedTrackOutput&) = delete;
    DecodedTrackOutput& operator=(const DecodedTrackOutput&) = delete;

    // Positions the track; throws PlatformError. Before the reader starts.
    void start() { track_->start(); }
    // Starts decoding ahead; once the reader is reading. Throws std::system_error.
    void beginReadingAhead();

    // Waits for the next decoded sample.
    std::unique_ptr<MediaSample> copyNextSampleBuffer() noexcept override;

private:
    void readAhead() noexcept;
    // Decodes the next sample into the queue; false when the thread is done.
    bool decodeOne() noexcept;

    std::shared_ptr<ReaderState> state_;
    std::unique_ptr<DecodedTrack> track_;
    const std::size_t capacity_;

    std::mutex mutex_; // guards the queue and the flags below
    std::condition_variable changed_;
    std::deque<std::unique_ptr<MediaSample>> samples_;
    bool trackEnded_ = false; // the decoder reached the end of the track
    bool workerDone_ = false; // the decoding thread has stopped, for whatever reason
    bool stopping_ = false;   // the output is going away

    bool ended_ = false; // the pass has been told the track ended (its thread only)
    std::thread worker_;
};

} // namespace VideoCore
