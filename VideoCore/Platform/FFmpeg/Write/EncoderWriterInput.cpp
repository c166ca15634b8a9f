/*
 * Feeds one encoder through a bounded frame queue that is served by the input's own thread. append
 * runs on the pass's queue: it rescales the frame's stamp into the encoder's time base relative to
 * the session start, moves the frame's buffers into the queue and wakes the thread. The thread
 * pops frames, encodes them and hands every packet to the owner, and a queued end makes it drain
 * the encoder. queueMutex_ and queueChanged_ guard the queue and its flags. blockMutex_ guards the
 * pass's block, and scheduled_ keeps at most one run from scheduleBlock pending. The destructor
 * calls detach, which joins the thread.
 */
#include "VideoCore/Platform/FFmpeg/Write/EncoderWriterInput.h"

#include "VideoCore/Platform/FFmpeg/Encoding.h"
#include "VideoCore/Platform/FFmpeg/Read/FrameSample.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <limits>

namespace VideoCore {

// A capacity of 0 is raised to 1 so a frame can always be queued; lastTime_ starts at minus
// infinity so the track counts as behind every other before its first sample.
EncoderWriterInput::EncoderWriterInput(Owner& owner, ffmpeg::CodecContext encoder, AVStream* stream,
                                       std::size_t capacity)
    : owner_(&owner), encoder_(std::move(encoder)), stream_(stream), packet_(ffmpeg::makePacket()),
      capacity_(capacity > 0 ? capacity : 1), lastTime_(-std::numeric_limits<double>::infinity()) {
    // Started in the body, after every member the thread reads has been initialised.
    encoderThread_ = std::thread([this] { encodeQueuedFrames(); });
}

EncoderWriterInput::~EncoderWriterInput() { detach(); }

bool EncoderWriterInput::isReadyForMoreMediaData() const {
    if (!owner_ || finished_ || !owner_->isWriting()) return false;
    {
        std::lock_guard lock(queueMutex_);
        // A full queue holds the pass back until the encoder thread pops a frame and calls
        // scheduleIfReady.
        if (frames_.size() >= capacity_) return false;
    }
    // Even with room in its queue, a track that is too far ahead of the slowest one waits.
    return !owner_->isAheadOfSlowestTrack(*this);
}

bool EncoderWriterInput::append(MediaSample& sample) noexcept {
    if (!owner_ || finished_ || !owner_->isWriting()) return false;
    auto* frameSample = dynamic_cast<FrameSample*>(&sample);
    if (!frameSample) {
        owner_->fail(PlatformError("A sample of the wrong kind reached an encoder", "Tamsio", AVERROR(EINVAL)));
        return false;
    }
    const double seconds = sample.presentationTimeSeconds();
    AVFrame* frame = frameSample->frame();
    // Example: pts 3003 in 1/90000 to an encoder base of 1/30 gives 1, and the session start in
    // that base is then subtracted. Frames without a stamp keep AV_NOPTS_VALUE.
    if (frame->pts != AV_NOPTS_VALUE)
        frame->pts = av_rescale_q(frame->pts, frameSample->timeBase(), encoder_->time_base) -
                     owner_->sessionStart(encoder_->time_base);
    // A decoded frame keeps the source's picture type; the encoder places its own key frames.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    try {
        auto queued = ffmpeg::makeFrame();
        // The sample's frame is left empty; the queue now owns the buffers.
        av_frame_move_ref(queued.get(), frame);
        std::lock_guard lock(queueMutex_);
        frames_.push_back(std::move(queued));
    } catch (const std::exception&) {
        owner_->fail(ffmpeg::makeError(AVERROR(ENOMEM)));
        return false;
    }
    // Notified after the lock is released, so the woken thread does not block on it straight away.
    queueChanged_.notify_all();
    // Updated only for a sample that was queued; the writer compares tracks by it.
    lastTime_ = seconds;
    owner_->readinessMayHaveChanged(*this);
    return true;
}

void EncoderWriterInput::encodeQueuedFrames() noexcept {
    bool succeeded = false;
    for (;;) {
        ffmpeg::Frame frame;
        {
            std::unique_lock lock(queueMutex_);
            // stopping_ is tested first, so a stop drops whatever frames are still queued.
            queueChanged_.wait(lock, [this] { return stopping_ || endQueued_ || !frames_.empty(); });
            if (stopping_) break;
            if (!frames_.empty()) {
                frame = std::move(frames_.front());
                frames_.pop_front();
            }
        }
        // No frame is taken only when the end is queued and the queue is empty; only a successful
        // drain counts as success.
        if (!frame) {
            succeeded = encode(nullptr);
            break;
        }
        // The queue has room again: the pass may hand over the next frame while this one encodes.
        scheduleIfReady();
        // An encode failure ends the thread with succeeded still false.
        if (!encode(frame.get())) break;
    }
    {
        std::lock_guard lock(queueMutex_);
        // Set under the lock so that finish's wait sees both flags together.
        encoderDone_ = true;
        encoderSucceeded_ = succeeded;
    }
    queueChanged_.notify_all();
}

bool EncoderWriterInput::encode(AVFrame* frame) {
    // A packet the writer refuses has failed the writer already, or it no longer writes.
    bool refused = false;
    // Returning AVERROR_EXIT stops encodeFrame at once; refused keeps an owner that refused from
    // being failed a second time.
    auto write = [this, &refused](AVPacket* ready) {
        refused = !owner_->writePacket(ready);
        if (refused) return AVERROR_EXIT;
        ++packetsWritten_;
        return 0;
    };
    const int result = ffmpeg::encodeFrame(encoder_.get(), *stream_, packet_.get(), frame, write);
    if (result < 0 && !refused) owner_->fail(ffmpeg::makeError(result));
    return result >= 0;
}

void EncoderWriterInput::queueEnd() {
    {
        std::lock_guard lock(blockMutex_);
        // Cleared first, so a run of the block that is already pending finds no block and does
        // nothing.
        block_ = nullptr;
    }
    {
        std::lock_guard lock(queueMutex_);
        endQueued_ = true;
    }
    queueChanged_.notify_all();
}

void EncoderWriterInput::markAsFinished() {
    // exchange makes every call after the first do nothing.
    if (!owner_ || finished_.exchange(true)) return;
    queueEnd();
    owner_->readinessMayHaveChanged(*this);
}

bool EncoderWriterInput::finish() {
    // The end is queued here only when markAsFinished has not queued it already.
    if (!finished_.exchange(true)) queueEnd();
    {
        std::unique_lock lock(queueMutex_);
        // Also returns after a stop or a failure, because the thread sets encoderDone_ on every
        // way out of its loop.
        queueChanged_.wait(lock, [this] { return encoderDone_; });
    }
    if (encoderThread_.joinable()) encoderThread_.join();
    std::lock_guard lock(queueMutex_);
    // A writer that stopped writing during the drain makes the track count as failed.
    return encoderSucceeded_ && owner_ && owner_->isWriting();
}

void EncoderWriterInput::requestMediaDataWhenReady(const std::shared_ptr<SerialQueue>& queue,
                                                   std::function<void()> block) {
    {
        std::lock_guard lock(blockMutex_);
        queue_ = queue;
        block_ = std::move(block);
        // A new block starts with no run pending.
        scheduled_ = false;
    }
    // The first call always runs; the block itself asks whether the input is ready.
    queue->async([weakSelf = weak_from_this()] {
        // The weak pointer lets the input go away before the task runs. weak_from_this needs the
        // input to be owned by a shared_ptr; otherwise lock fails and the block never runs.
        if (auto self = weakSelf.lock()) self->runBlock();
    });
}

void EncoderWriterInput::scheduleIfReady() {
    // Called from the encoder thread after it has popped a frame, and by the writer.
    if (isReadyForMoreMediaData()) scheduleBlock();
}

void EncoderWriterInput::writerStopped() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    // The block is not ready to move a sample now, nor ever again: without this call a pass that
    // waits for readiness would wait for good.
    scheduleBlock();
}

void EncoderWriterInput::scheduleBlock() {
    std::shared_ptr<SerialQueue> queue;
    {
        std::lock_guard lock(blockMutex_);
        // A cleared block (end queued or detached) or a run that is already pending means there is
        // nothing to schedule.
        if (!block_ || scheduled_) return;
        // queue_ is held weakly; once the queue is gone, nothing is scheduled.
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
        // Cleared before the block runs, so readiness reached during the run can schedule it
        // again.
        scheduled_ = false;
        // Copied so that blockMutex_ is not held while the block runs; a block that calls
        // markAsFinished reaches queueEnd, which takes that mutex.
        block = block_;
    }
    if (block) block();
}

void EncoderWriterInput::detach() noexcept {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    // Joined before owner_ is cleared, so no packet or failure from the thread reaches a writer
    // that is going away.
    if (encoderThread_.joinable()) encoderThread_.join();
    owner_ = nullptr;
    std::lock_guard lock(blockMutex_);
    block_ = nullptr;
}

} // namespace VideoCore
