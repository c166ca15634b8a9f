/*
 * Feeds one output track: append rescales each frame's time and sends it to the encoder, encode
 * moves every ready packet to the owner's writePacket, and finish flushes the encoder. The waiting
 * block is posted once by requestMediaDataWhenReady and again by scheduleIfReady when the track
 * turns ready, scheduled_ keeping to one pending post. Every call reaches the writer through
 * owner_, which detach clears.
 */
#include "VideoCore/Platform/EncoderWriterInput.h"

#include "VideoCore/Platform/FrameSample.h"

#include <limits>

namespace VideoCore {

EncoderWriterInput::EncoderWriterInput(Owner& owner, ffmpeg::CodecContext encoder, AVStream* stream)
    : owner_(&owner), encoder_(std::move(encoder)), stream_(stream), packet_(ffmpeg::makePacket()),
      lastTime_(-std::numeric_limits<double>::infinity()) {}

bool EncoderWriterInput::isReadyForMoreMediaData() const {
    // Asking the owner whether this track is too far ahead holds a fast track back until slower
    // ones catch up.
    return owner_ && !finished_ && owner_->isWriting() && !owner_->isAheadOfSlowestTrack(*this);
}

bool EncoderWriterInput::append(MediaSample& sample) noexcept {
    if (!owner_ || finished_ || !owner_->isWriting()) return false;
    auto* frameSample = dynamic_cast<FrameSample*>(&sample);
    if (!frameSample) {
        owner_->fail(PlatformError("A sample of the wrong kind reached an encoder", "Tamsio", AVERROR(EINVAL)));
        return false;
    }
    AVFrame* frame = frameSample->frame();
    if (frame->pts != AV_NOPTS_VALUE)
        frame->pts = av_rescale_q(frame->pts, frameSample->timeBase(), encoder_->time_base) -
                     owner_->sessionStart(encoder_->time_base);
    // A decoded frame keeps the source's picture type; the encoder places its own key frames.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    if (!encode(frame)) return false;
    lastTime_ = sample.presentationTimeSeconds();
    owner_->readinessMayHaveChanged(*this);
    return true;
}

bool EncoderWriterInput::encode(AVFrame* frame) {
    int result = avcodec_send_frame(encoder_.get(), frame);
    // EOF on send means the encoder was already flushed; the drain below still runs.
    if (result < 0 && result != AVERROR_EOF) {
        owner_->fail(ffmpeg::makeError(result));
        return false;
    }
    for (;;) {
        result = avcodec_receive_packet(encoder_.get(), packet_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            owner_->fail(ffmpeg::makeError(result));
            return false;
        }
        packet_->stream_index = stream_->index;
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
        if (!owner_->writePacket(packet_.get())) return false;
        // Counted so a video track that got no packet can be recognised once finished.
        ++packetsWritten_;
    }
}

void EncoderWriterInput::markAsFinished() {
    if (!owner_ || finished_) return;
    finish();
    owner_->readinessMayHaveChanged(*this);
}

bool EncoderWriterInput::finish() {
    if (finished_) return true;
    // Set before the drain so readiness turns false at once; the block is dropped so it never runs
    // again.
    finished_ = true;
    {
        std::lock_guard lock(blockMutex_);
        block_ = nullptr;
    }
    // The null-frame flush happens only while the owner is writing; otherwise the result is false.
    return owner_ && owner_->isWriting() && encode(nullptr);
}

void EncoderWriterInput::requestMediaDataWhenReady(const std::shared_ptr<SerialQueue>& queue,
                                                   std::function<void()> block) {
    {
        std::lock_guard lock(blockMutex_);
        queue_ = queue;
        block_ = std::move(block);
        scheduled_ = false;
    }
    // The first call always runs; the block itself asks whether the input is ready.
    queue->async([weakSelf = weak_from_this()] {
        // The task keeps only a weak reference, so an input destroyed before the queue reaches it
        // is left alone.
        if (auto self = weakSelf.lock()) self->runBlock();
    });
}

void EncoderWriterInput::scheduleIfReady() {
    if (!isReadyForMoreMediaData()) return;
    std::shared_ptr<SerialQueue> queue;
    {
        std::lock_guard lock(blockMutex_);
        if (!block_ || scheduled_) return;
        queue = queue_.lock();
        if (!queue) return;
        scheduled_ = true;
    }
    queue->async([weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock()) self->runBlock();
    });
}

void EncoderWriterInput::runBlock() {
    std::function<void()> block;
    {
        std::lock_guard lock(blockMutex_);
        // Cleared before the block runs, so a scheduleIfReady during or after it can post the next
        // run.
        scheduled_ = false;
        // Copied under the lock and run outside it, so the block may call back into this input.
        block = block_;
    }
    if (block) block();
}

void EncoderWriterInput::detach() noexcept {
    owner_ = nullptr;
    std::lock_guard lock(blockMutex_);
    block_ = nullptr;
}

} // namespace VideoCore
