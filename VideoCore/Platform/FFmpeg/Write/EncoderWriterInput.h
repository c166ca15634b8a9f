#pragma once

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"
#include "VideoCore/Platform/Media/AssetWriterInput.h"
#include "VideoCore/Support/SerialQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct AVStream;

namespace VideoCore {

// One track of a TranscodeWriter: an open encoder whose packets go to one stream of the output.
// Samples arrive on the pass's queue and wait, up to `capacity` of them, for the input's own
// encoder thread, so the pass keeps decoding while the encoder works; the input is ready while
// that queue has room and its writer lets the track run ahead. Failures of the encoder thread
// fail the writer, and a writer that stops writing stops every input's encoder and calls the
// pass's block once more, so that no stage waits for a track that will never move again.
class EncoderWriterInput : public AssetWriterInput, public std::enable_shared_from_this<EncoderWriterInput> {
public:
    // What the input needs of its writer; callable from the encoder thread.
    class Owner {
    public:
        virtual bool isWriting() const = 0;
        // The track runs too far ahead of the slowest unfinished track.
        virtual bool isAheadOfSlowestTrack(const EncoderWriterInput& input) const = 0;
        // The session start in the encoder's time base.
        virtual std::int64_t sessionStart(AVRational timeBase) const = 0;
        // Muxes one packet (stream index and time stamps set); false when the writer is no longer
        // writing or has failed. Safe against the other tracks' threads.
        virtual bool writePacket(AVPacket* packet) = 0;
        virtual void fail(const PlatformError& error) = 0;
        // `changed` appended or finished: the other tracks may have become ready.
        virtual void readinessMayHaveChanged(const EncoderWriterInput& changed) = 0;

    protected:
        ~Owner() = default;
    };

    EncoderWriterInput(Owner& owner, ffmpeg::CodecContext encoder, AVStream* stream, std::size_t capacity);
    ~EncoderWriterInput() override;
    EncoderWriterInput(const EncoderWriterInput&) = delete;
    EncoderWriterInput& operator=(const EncoderWriterInput&) = delete;

    bool isReadyForMoreMediaData() const override;
    // Queues the frame for the encoder thread, taking its buffers.
    bool append(MediaSample& sample) noexcept override;
    // Queues the end of the track; the encoder drains on its own thread.
    void markAsFinished() override;
    void requestMediaDataWhenReady(const std::shared_ptr<SerialQueue>& queue, std::function<void()> block) override;

    // For the writer.
    bool isFinished() const noexcept { return finished_; }
    // Seconds of the last sample appended; minus infinity before the first.
    double lastPresentationTimeSeconds() const noexcept { return lastTime_; }
    // Schedules the waiting block when the input has become ready.
    void scheduleIfReady();
    // The writer failed or was cancelled: the encoder thread ends without encoding what is still
    // queued, and the waiting block runs once more to find the writer's status.
    void writerStopped();
    // Ends the track and waits until the encoder has drained; false when a packet could not be
    // written. Not on the encoder thread.
    bool finish();
    // A video track to which the encoder wrote no sample at all (known once finished).
    bool isEmptyVideoTrack() const noexcept {
        return encoder_->codec_type == AVMEDIA_TYPE_VIDEO && packetsWritten_ == 0;
    }
    // The writer is going away: stops the encoder thread, dropping queued frames, and never
    // calls the writer again.
    void detach() noexcept;

private:
    void encodeQueuedFrames() noexcept;
    bool encode(AVFrame* frame);
    void queueEnd();
    void scheduleBlock();
    void runBlock();

    Owner* owner_;
    ffmpeg::CodecContext encoder_;
    AVStream* stream_;
    ffmpeg::Packet packet_;
    const std::size_t capacity_;
    std::atomic<bool> finished_{false}; // no more samples are taken
    std::int64_t packetsWritten_ = 0;   // on the encoder thread
    std::atomic<double> lastTime_;

    mutable std::mutex queueMutex_; // guards the frames and the flags below
    std::condition_variable queueChanged_;
    std::deque<ffmpeg::Frame> frames_;
    bool endQueued_ = false;  // the frames end the track
    bool stopping_ = false;   // the writer is going away, or no longer writes
    bool encoderDone_ = false;
    bool encoderSucceeded_ = false;
    std::thread encoderThread_;

    std::mutex blockMutex_; // the block is handed over on the caller's thread, run on the queue
    std::weak_ptr<SerialQueue> queue_;
    std::function<void()> block_;
    bool scheduled_ = false;
};

} // namespace VideoCore
