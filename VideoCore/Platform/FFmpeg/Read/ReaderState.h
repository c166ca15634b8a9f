#pragma once

#include "VideoCore/Platform/Media/AssetReader.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace VideoCore {

// The status a reader and its outputs share. The outputs run on the pass's queue; the reader's
// owner reads the status and the error after the copy, or watches them from the queue.
class ReaderState {
public:
    AssetReader::Status status() const noexcept { return status_; }

    void start() {
        auto expected = AssetReader::Status::unknown;
        status_.compare_exchange_strong(expected, AssetReader::Status::reading);
    }

    void cancel() {
        auto expected = AssetReader::Status::reading;
        status_.compare_exchange_strong(expected, AssetReader::Status::cancelled);
    }

    // The first failure wins; a cancelled or finished reader stays so.
    void fail(const PlatformError& error) {
        std::lock_guard lock(mutex_);
        auto status = status_.load();
        if (status != AssetReader::Status::reading && status != AssetReader::Status::unknown) return;
        error_ = error;
        status_ = AssetReader::Status::failed;
    }

    // Outputs register before reading starts; when the last one reaches the end of its track the
    // reader has completed.
    void registerOutput() { ++outputs_; }
    void outputEnded() {
        if (++endedOutputs_ < outputs_) return;
        auto expected = AssetReader::Status::reading;
        status_.compare_exchange_strong(expected, AssetReader::Status::completed);
    }

    const PlatformError* error() const {
        std::lock_guard lock(mutex_);
        return status_ == AssetReader::Status::failed && error_ ? &*error_ : nullptr;
    }

private:
    std::atomic<AssetReader::Status> status_{AssetReader::Status::unknown};
    std::atomic<int> outputs_{0};
    std::atomic<int> endedOutputs_{0};
    mutable std::mutex mutex_;
    std::optional<PlatformError> error_;
};

} // namespace VideoCore
