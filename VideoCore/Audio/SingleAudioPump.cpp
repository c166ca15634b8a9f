/*
 * Moves decoded samples from one reader output to one writer input on a serial queue while the
 * calling thread waits. runUntilComplete() stores a promise, registers pumpOnQueue() with the
 * input and blocks on the promise's future. pumpOnQueue() copies samples while the input is ready,
 * reporting progress along the way. finishOnQueue() ends the input, cancels a reader that is still
 * reading and fulfils the promise, once only.
 */
#include "VideoCore/Audio/SingleAudioPump.h"

#include <algorithm>
#include <cmath>

namespace VideoCore {

std::shared_ptr<SingleAudioPump> SingleAudioPump::create(std::shared_ptr<AssetReader> reader,
                                                         std::shared_ptr<AssetWriter> writer,
                                                         std::shared_ptr<AssetReaderOutput> output,
                                                         std::shared_ptr<AssetWriterInput> input,
                                                         double durationSeconds, ProgressCallback onProgress) {
    // Construction goes only through create(), so the pump is always owned by a shared_ptr, which
    // weak_from_this() in runUntilComplete() needs.
    return std::shared_ptr<SingleAudioPump>(new SingleAudioPump(std::move(reader), std::move(writer), std::move(output),
                                                                std::move(input), durationSeconds,
                                                                std::move(onProgress)));
}

SingleAudioPump::SingleAudioPump(std::shared_ptr<AssetReader> reader, std::shared_ptr<AssetWriter> writer,
                                 std::shared_ptr<AssetReaderOutput> output, std::shared_ptr<AssetWriterInput> input,
                                 double durationSeconds, ProgressCallback onProgress)
    : reader_(std::move(reader)), writer_(std::move(writer)), output_(std::move(output)), input_(std::move(input)),
      durationSeconds_(durationSeconds), onProgress_(std::move(onProgress)),
      queue_(std::make_shared<SerialQueue>(queueLabel)) {}

void SingleAudioPump::runUntilComplete() {
    std::future<void> resumed;
    {
        // Stored before the block can first run, so finishOnQueue() always finds it.
        std::lock_guard guard(lock_);
        continuation_.emplace();
        resumed = continuation_->get_future();
    }
    // The block holds only a weak reference, so a call that arrives after the pump is gone does
    // nothing.
    input_->requestMediaDataWhenReady(queue_, [weak = weak_from_this()] {
        if (auto pump = weak.lock()) pump->pumpOnQueue();
    });
    resumed.wait();
}

void SingleAudioPump::pumpOnQueue() {
    // The input may still call the block after the run has ended; those calls return at once.
    if (finished_) return;
    while (input_->isReadyForMoreMediaData()) {
        auto sample = output_->copyNextSampleBuffer();
        if (!sample) {
            finishOnQueue();
            return;
        }
        if (onProgress_) {
            const double seconds = sample->presentationTimeSeconds();
            if (std::isfinite(seconds)) {
                // Example: a sample at 30 s of a 60 s source gives 0.5; it is reported only if it
                // is at least progressStep past the last report, and it is never above
                // maxReportedProgress.
                const double progress = std::clamp(seconds / durationSeconds_, 0.0, maxReportedProgress);
                if (progress - lastProgress_ >= progressStep) {
                    lastProgress_ = progress;
                    onProgress_(progress);
                }
            }
        }
        // A refused append ends the run; the caller then finds the writer or reader not completed
        // and reports the failure.
        if (!input_->append(*sample)) {
            finishOnQueue();
            return;
        }
    }
    // An input that stopped being ready because its writer is no longer writing will never ask
    // again; waiting for it would never end.
    if (writer_->status() != AssetWriter::Status::writing) finishOnQueue();
}

void SingleAudioPump::finishOnQueue() {
    if (finished_) return;
    // Set before any other step, so a second call returns at once; it is only touched on the
    // queue.
    finished_ = true;
    if (writer_->status() == AssetWriter::Status::writing) input_->markAsFinished();
    if (reader_->status() == AssetReader::Status::reading) reader_->cancelReading();

    std::optional<std::promise<void>> continuation;
    {
        std::lock_guard guard(lock_);
        // The promise is taken out under the lock and fulfilled outside it, so set_value runs at
        // most once.
        continuation.swap(continuation_);
    }
    if (continuation) continuation->set_value();
}

} // namespace VideoCore
