#pragma once

#include "VideoCore/Platform/AssetWriterInput.h"
#include "VideoCore/Platform/FFmpegRAII.h"
#include "VideoCore/Platform/SerialQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace VideoCore {

// One track of a TranscodeWriter: an open encoder whose packets go to one stream of the output.
// Samples arrive on the pass's queue; the writer that owns the input decides its readiness so the
// tracks stay interleaved.
class EncoderWriterInput : public AssetWriterInput, public std::enable_shared_from_this<EncoderWriterInput> {
public:
    // What the input needs of its writer.
    class Owner {
    public:
        virtual bool isWriting() const = 0;
        // The track runs too far ahead of the slowest unfinished track.
        virtual bool isAheadOfSlowestTrack(const EncoderWriterInput& input) const = 0;
        // The session start in the encoder's time base.
        virtual std::int64_t sessionStart(AVRational timeBase) const = 0;
        // Muxes one packet (stream index and time stamps set); false when the writer failed.
        virtual bool writePacket(AVPacket* packet) = 0;
        virtual void fail(const PlatformError& error) = 0;
        // `changed` appended or finished: the other tracks may have become ready.
        virtual void readinessMayHaveChanged(const EncoderWriterInput& changed) = 0;

    protected:
        ~Owner() = default;
    };

    EncoderWriterInput(Owner& owner, ffmpeg::CodecContext encoder, AVStream* stream);

    bool isReadyForMoreMediaData() const override;
    bool append(MediaSample& sample) noexcept override;
    void markAsFinished() override;
    void requestMediaDataWhenReady(const std::shared_ptr<SerialQueue>& queue, std::function<void()> block) override;

    // For the writer.
    bool isFinished() const noexcept { return finished_; }
    // Seconds of the last sample appended; minus infinity before the first.
    double lastPresentationTimeSeconds() const noexcept { return lastTime_; }
    // Schedules the waiting block when the input has become ready.
    void scheduleIfReady();
    // Drains the encoder and finishes the track; false when a packet could not be written.
    bool finish();
    // A video track to which the encoder wrote no sample at all (known once finished).
    bool isEmptyVideoTrack() const noexcept {
        return encoder_->codec_type == AVMEDIA_TYPE_VIDEO && packetsWritten_ == 0;
    }
    // The writer is going away: never call it again.
    void detach() noexcept;

private:
    bool encode(AVFrame* frame);
    void runBlock();

    Owner* owner_;
    ffmpeg::CodecContext encoder_;
    AVStream* stream_;
    ffmpeg::Packet packet_;
    std::atomic<bool> finished_{false};
    std::int64_t packetsWritten_ = 0;
    std::atomic<double> lastTime_;

    std::mutex blockMutex_; // the block is handed over on the caller's thread, run on the queue
    std::weak_ptr<SerialQueue> queue_;
    std::function<void()> block_;
    bool scheduled_ = false;
};

} // namespace VideoCore
