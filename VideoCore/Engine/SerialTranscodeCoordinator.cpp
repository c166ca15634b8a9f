/*
 * Runs one pass's sample copy on a private serial queue. runUntilComplete() registers pump() with
 * every writer input and the calling thread then waits on a promise. Each pump moves samples from
 * its reader output until the input is full, the track ends or the pass stops. finishTrack() and
 * the two teardowns set hasTornDown_ and mark tracks finished, and resumeOnceIfAllDone() fulfils
 * the promise once every mark is set. cancel() may come from any thread: it sets a flag under
 * lock_ and queues the cancelled teardown, and queued blocks hold the coordinator only through
 * weak pointers.
 */
#include "VideoCore/Engine/SerialTranscodeCoordinator.h"

#include <algorithm>
#include <cmath>

namespace VideoCore {

// Built here because the constructor is private: the object has to live in a shared_ptr for
// weak_from_this() and shared_from_this() to work.
std::shared_ptr<SerialTranscodeCoordinator> SerialTranscodeCoordinator::create(
    std::shared_ptr<AssetReader> reader, std::shared_ptr<AssetWriter> writer, std::vector<Pipe> pipes,
    Timeline timeline, ProgressCallback onProgress) {
    return std::shared_ptr<SerialTranscodeCoordinator>(new SerialTranscodeCoordinator(
        std::move(reader), std::move(writer), std::move(pipes), timeline, std::move(onProgress)));
}

SerialTranscodeCoordinator::SerialTranscodeCoordinator(std::shared_ptr<AssetReader> reader,
                                                       std::shared_ptr<AssetWriter> writer, std::vector<Pipe> pipes,
                                                       Timeline timeline, ProgressCallback onProgress)
    : reader_(std::move(reader)), writer_(std::move(writer)), pipes_(std::move(pipes)), timeline_(timeline),
      onProgress_(std::move(onProgress)),
      queue_(std::make_shared<SerialQueue>(queueLabel)), finishedMask_(pipes_.size(), false) {}

// Releasing the coordinator resumes nothing and cancels nothing; blocks still on the queue hold it
// only weakly and find it gone.
SerialTranscodeCoordinator::~SerialTranscodeCoordinator() = default;

void SerialTranscodeCoordinator::runUntilComplete() {
    // With no pipes nothing would ever fulfil the promise, so the wait is skipped.
    if (pipes_.empty()) return;

    std::promise<void> promise;
    auto resumed = promise.get_future();
    bool cancelledBeforeStart;
    {
        // The continuation is stored and the flag read under one lock. A cancel() before this
        // point is seen here, and one after it finds the continuation already stored.
        std::lock_guard guard(lock_);
        continuation_ = std::move(promise);
        cancelledBeforeStart = wasCancelled_;
    }

    std::weak_ptr<SerialTranscodeCoordinator> weakSelf = weak_from_this();
    if (cancelledBeforeStart) {
        // A cancelled teardown may already have run before the continuation was stored; resuming
        // here keeps the caller from waiting forever.
        queue_->async([weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->teardownCancelledOnQueue();
                // teardownCancelledOnQueue() returns at once when an earlier cancel() already tore
                // down, so resuming is called separately to fulfil the continuation stored just
                // now.
                self->resumeOnceIfAllDone();
            }
        });
    } else {
        for (std::size_t index = 0; index < pipes_.size(); ++index) {
            // Each input calls back on the queue when it can take more data. The captured index
            // picks the pipe, and a coordinator already released makes the block do nothing.
            pipes_[index].input->requestMediaDataWhenReady(queue_, [weakSelf, index] {
                if (auto self = weakSelf.lock()) self->pump(index);
            });
        }
    }
    // Returns only after resumeOnceIfAllDone() sets the promise on the queue.
    resumed.wait();
}

void SerialTranscodeCoordinator::cancel() {
    {
        std::lock_guard guard(lock_);
        // Set before the teardown is queued, so a pump already running on the queue stops at its
        // next loop turn.
        wasCancelled_ = true;
    }
    std::weak_ptr<SerialTranscodeCoordinator> weakSelf = weak_from_this();
    queue_->async([weakSelf] {
        if (auto self = weakSelf.lock()) self->teardownCancelledOnQueue();
    });
}

void SerialTranscodeCoordinator::ensureCancelledOnQueue() {
    auto promise = std::make_shared<std::promise<void>>();
    auto done = promise->get_future();
    std::weak_ptr<SerialTranscodeCoordinator> weakSelf = weak_from_this();
    // The promise is fulfilled even when the coordinator is gone, so the wait below returns once
    // this block has run.
    queue_->async([weakSelf, promise] {
        if (auto self = weakSelf.lock()) {
            self->cancelReadingIfReading();
            if (self->writer_->status() == AssetWriter::Status::writing) self->writer_->cancelWriting();
            // Unlike the teardowns, this neither marks tracks finished nor resumes anyone; it only
            // makes later pumps return.
            self->hasTornDown_ = true;
        }
        promise->set_value();
    });
    done.wait();
}

bool SerialTranscodeCoordinator::wasCancelled() const {
    std::lock_guard guard(lock_);
    return wasCancelled_;
}

bool SerialTranscodeCoordinator::runUntilCompleteOrCancelled(const CancellationToken& cancellation) {
    {
        // Holds the coordinator strongly; a task already cancelled runs the handler at once.
        ScopedCancellationHandler handler(cancellation, [self = shared_from_this()] { self->cancel(); });
        runUntilComplete();
    }
    // A pass that ended on its own, by finishing or breaking down, returns false and leaves the
    // writer for its user to finish.
    if (!cancellation.isCancelled() && !wasCancelled()) return false;
    // Runs on the queue behind any pending block, so the reader and writer are stopped before this
    // returns.
    ensureCancelledOnQueue();
    return true;
}

void SerialTranscodeCoordinator::pump(std::size_t index) {
    // A pump scheduled for a track already finished, or after teardown, does nothing.
    if (hasTornDown_ || finishedMask_[index]) return;
    const Pipe& pipe = pipes_[index];
    // Only pipes flagged trackProgress drive progress, and only when a callback was given.
    const bool tracksProgress = pipe.trackProgress && onProgress_;

    // The statuses come before the input's readiness: an input whose writer failed is never ready
    // again, and a pass that asked it first would wait for good instead of ending.
    while (!hasTornDown_) {
        if (wasCancelled()) {
            teardownCancelledOnQueue();
            return;
        }
        if (hasStoppedAbnormally()) {
            teardownAbnormalOnQueue();
            return;
        }
        // Returns without ending anything; the input calls pump() again when it is ready.
        if (!pipe.input->isReadyForMoreMediaData()) return;

        auto sample = pipe.output->copyNextSampleBuffer();
        if (!sample) {
            // A reader that broke off mid-file gives no sample either; that must not end the
            // track as if the file had ended there.
            if (reader_->status() == AssetReader::Status::failed)
                teardownAbnormalOnQueue();
            else
                finishTrack(index);
            return;
        }
        // Progress is reported before the append, so a sample that then fails to append still
        // counts.
        if (tracksProgress) reportProgress(sample->presentationTimeSeconds());

        if (!pipe.input->append(*sample)) {
            // A refused append while the writer is still writing ends only this track. Any other
            // writer status tears down the whole pass as a breakdown.
            if (writer_->status() == AssetWriter::Status::writing)
                finishTrack(index);
            else
                teardownAbnormalOnQueue();
            return;
        }
    }
}

void SerialTranscodeCoordinator::reportProgress(double presentationTimeSeconds) {
    if (!std::isfinite(presentationTimeSeconds)) return;
    // Example: with startOffsetSeconds 10, durationSeconds 20, progressOffset 0.2 and
    // progressScale 0.5, a sample at 20 s gives fraction 0.5 and progress 0.45.
    double fraction = (presentationTimeSeconds - timeline_.startOffsetSeconds) / timeline_.durationSeconds;
    if (!(fraction > 0)) fraction = 0; // below zero and NaN
    if (fraction > 1) fraction = 1;
    double progress = timeline_.progressOffset + timeline_.progressScale * fraction;
    // Continuing the example, 0.46 after 0.45 is dropped and 0.47 is reported. Starting from -1
    // lets the first progress of -0.985 or more through.
    if (progress - lastReportedProgress_ < progressStep) return;
    lastReportedProgress_ = progress;
    // Remembered unclamped but reported at most 0.99.
    onProgress_(std::min(progress, maxReportedProgress));
}

void SerialTranscodeCoordinator::finishTrack(std::size_t index) {
    if (hasTornDown_ || finishedMask_[index]) return;
    finishedMask_[index] = true;
    // An input is marked finished only while the writer writes; otherwise the track is only
    // flagged.
    if (writer_->status() == AssetWriter::Status::writing) pipes_[index].input->markAsFinished();
    if (!allPipesFinished()) return;
    // The last track to finish ends the pass, and later pump calls see hasTornDown_ and return.
    hasTornDown_ = true;
    cancelReadingIfReading();
    resumeOnceIfAllDone();
}

void SerialTranscodeCoordinator::teardownAbnormalOnQueue() {
    if (hasTornDown_) return;
    hasTornDown_ = true;
    cancelReadingIfReading();
    // The writer is not cancelled: its user finishes it and reports the failure from the statuses.
    for (std::size_t index = 0; index < pipes_.size(); ++index) {
        if (finishedMask_[index]) continue;
        finishedMask_[index] = true;
        if (writer_->status() == AssetWriter::Status::writing) pipes_[index].input->markAsFinished();
    }
    resumeOnceIfAllDone();
}

void SerialTranscodeCoordinator::teardownCancelledOnQueue() {
    if (hasTornDown_) return;
    hasTornDown_ = true;
    // Every track counts as finished without any input being marked, because the writer is
    // cancelled next.
    std::fill(finishedMask_.begin(), finishedMask_.end(), true);
    cancelReadingIfReading();
    if (writer_->status() == AssetWriter::Status::writing) writer_->cancelWriting();
    resumeOnceIfAllDone();
}

void SerialTranscodeCoordinator::resumeOnceIfAllDone() {
    if (!allPipesFinished()) return;
    std::optional<std::promise<void>> continuation;
    {
        std::lock_guard guard(lock_);
        // didResume_ keeps the promise to one fulfilment. With no continuation stored yet this
        // does nothing, and the cancelled-before-start path in runUntilComplete() covers that
        // case.
        if (didResume_ || !continuation_) return;
        // Taken out under the lock and set after it, so lock_ is not held while the waiter wakes.
        continuation.swap(continuation_);
        didResume_ = true;
    }
    continuation->set_value();
}

bool SerialTranscodeCoordinator::hasStoppedAbnormally() const {
    const auto writerStatus = writer_->status();
    const auto readerStatus = reader_->status();
    return writerStatus == AssetWriter::Status::failed || writerStatus == AssetWriter::Status::cancelled ||
           readerStatus == AssetReader::Status::failed || readerStatus == AssetReader::Status::cancelled;
}

bool SerialTranscodeCoordinator::allPipesFinished() const {
    return std::all_of(finishedMask_.begin(), finishedMask_.end(), [](bool finished) { return finished; });
}

void SerialTranscodeCoordinator::cancelReadingIfReading() {
    if (reader_->status() == AssetReader::Status::reading) reader_->cancelReading();
}

} // namespace VideoCore
