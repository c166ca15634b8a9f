/*
 * Decodes one track on a worker thread into a bounded queue, while copyNextSampleBuffer takes
 * samples from the front on the pass's thread. Both sides share one mutex and one condition
 * variable: the worker waits while the queue is full, the taker waits while it is empty and the
 * worker still runs, and each notifies after changing the queue or a flag. Failures go to the
 * shared ReaderState rather than through the queue, and the destructor stops and joins the worker.
 */
#include "VideoCore/Platform/FFmpeg/Read/DecodedTrackOutput.h"

#include <exception>

namespace VideoCore {

DecodedTrackOutput::DecodedTrackOutput(std::shared_ptr<ReaderState> state, std::unique_ptr<DecodedTrack> track,
                                       std::size_t readAhead)
    : state_(std::move(state)), track_(std::move(track)), capacity_(readAhead > 0 ? readAhead : 1) {}

DecodedTrackOutput::~DecodedTrackOutput() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so a worker checking its wait predicate cannot miss this wake-up.
        stopping_ = true;
    }
    changed_.notify_all();
    // There is no thread to join when beginReadingAhead never ran.
    if (worker_.joinable()) worker_.join();
}

void DecodedTrackOutput::beginReadingAhead() { worker_ = std::thread([this] { readAhead(); }); }

std::unique_ptr<MediaSample> DecodedTrackOutput::copyNextSampleBuffer() noexcept {
    // Once the end has been reported, every later call returns null, so outputEnded is counted
    // once.
    if (ended_ || state_->status() != AssetReader::Status::reading) return nullptr;
    std::unique_lock lock(mutex_);
    // The thread stops on its own when the reader fails or is cancelled, so this wait ends.
    changed_.wait(lock, [this] { return !samples_.empty() || workerDone_; });
    // A failure or cancel during the wait returns null and leaves any queued samples untaken.
    if (state_->status() != AssetReader::Status::reading) return nullptr;
    if (!samples_.empty()) {
        auto sample = std::move(samples_.front());
        samples_.pop_front();
        lock.unlock();
        // Wakes the worker if it was waiting for room.
        changed_.notify_all();
        return sample;
    }
    // The worker stopped without reaching the end, so the end is not reported.
    if (!trackEnded_) return nullptr;
    lock.unlock();
    ended_ = true;
    state_->outputEnded();
    return nullptr;
}

void DecodedTrackOutput::readAhead() noexcept {
    while (decodeOne()) {
    }
    {
        std::lock_guard lock(mutex_);
        workerDone_ = true;
    }
    changed_.notify_all();
}

bool DecodedTrackOutput::decodeOne() noexcept {
    {
        std::unique_lock lock(mutex_);
        // With capacity 2 and two samples queued, the worker sleeps here until the taker pops one.
        changed_.wait(lock, [this] { return stopping_ || samples_.size() < capacity_; });
        if (stopping_) return false;
    }
    if (state_->status() != AssetReader::Status::reading) return false;
    try {
        // Decoding runs without the lock, so the taker can pop samples meanwhile.
        auto sample = track_->nextSample();
        std::lock_guard lock(mutex_);
        if (!sample) {
            trackEnded_ = true;
            return false;
        }
        samples_.push_back(std::move(sample));
    } catch (const PlatformError& error) {
        state_->fail(error);
        return false;
    } catch (const std::exception& error) {
        state_->fail(PlatformError(error.what(), "Tamsio", -1));
        return false;
    }
    changed_.notify_all();
    return true;
}

} // namespace VideoCore
