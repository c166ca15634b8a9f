#pragma once

#include "VideoCore/Platform/Media/AssetReader.h"
#include "VideoCore/Platform/Media/AssetReaderOutput.h"
#include "VideoCore/Platform/Media/AssetWriter.h"
#include "VideoCore/Platform/Media/AssetWriterInput.h"
#include "VideoCore/Support/SerialQueue.h"
#include "VideoCore/Support/Task.h"

#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace VideoCore {

// Moves the mixed audio of one started reader into the one input of a started writer, on a
// serial queue of its own, and reports progress on that queue. It ends once, at the end of the
// samples or on a failed append, and never judges the outcome: its user reads the writer's and
// the reader's status afterwards.
class SingleAudioPump : public std::enable_shared_from_this<SingleAudioPump> {
public:
    static constexpr const char* queueLabel = "com.quorvane.tamsio.audio.pump";
    static constexpr double progressStep = 0.03;
    static constexpr double maxReportedProgress = 0.98;

    static std::shared_ptr<SingleAudioPump> create(std::shared_ptr<AssetReader> reader,
                                                   std::shared_ptr<AssetWriter> writer,
                                                   std::shared_ptr<AssetReaderOutput> output,
                                                   std::shared_ptr<AssetWriterInput> input, double durationSeconds,
                                                   ProgressCallback onProgress);
    SingleAudioPump(const SingleAudioPump&) = delete;
    SingleAudioPump& operator=(const SingleAudioPump&) = delete;

    // Blocks the calling thread until the pump has ended.
    void runUntilComplete();

private:
    SingleAudioPump(std::shared_ptr<AssetReader> reader, std::shared_ptr<AssetWriter> writer,
                    std::shared_ptr<AssetReaderOutput> output, std::shared_ptr<AssetWriterInput> input,
                    double durationSeconds, ProgressCallback onProgress);

    // Run only on the queue.
    void pumpOnQueue();
    void finishOnQueue();

    std::shared_ptr<AssetReader> reader_;
    std::shared_ptr<AssetWriter> writer_;
    std::shared_ptr<AssetReaderOutput> output_;
    std::shared_ptr<AssetWriterInput> input_;
    double durationSeconds_;
    ProgressCallback onProgress_;
    std::shared_ptr<SerialQueue> queue_;
    std::mutex lock_;
    std::optional<std::promise<void>> continuation_; // guarded by lock_
    bool finished_ = false;                          // queue only
    double lastProgress_ = 0;                        // queue only
};

} // namespace VideoCore
