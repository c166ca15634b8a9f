#pragma once

#include "VideoCore/Platform/Media/AssetReader.h"
#include "VideoCore/Platform/Media/AssetReaderOutput.h"
#include "VideoCore/Platform/Media/AssetWriter.h"
#include "VideoCore/Platform/Media/AssetWriterInput.h"
#include "VideoCore/Support/SerialQueue.h"
#include "VideoCore/Support/Task.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <future>
#include <vector>

namespace VideoCore {

// Moves samples from the outputs of one started reader into the inputs of one started writer,
// track by track, on a serial queue of its own; reports progress and wakes the waiting caller
// once, when every track is done, the pass broke down or it was cancelled. It never starts or
// finishes the reader or the writer and raises no error: its user judges their final status.
//
// Every pass follows one order: start the reader, the writer and the writer's session, create
// the coordinator, call runUntilCompleteOrCancelled(), then either delete the partial output
// and fail with VideoCompressionError::cancelled, or finish writing and judge the writer.
class SerialTranscodeCoordinator : public std::enable_shared_from_this<SerialTranscodeCoordinator> {
public:
    struct Pipe {
        std::shared_ptr<AssetReaderOutput> output;
        std::shared_ptr<AssetWriterInput> input;
        bool trackProgress; // this track's time stamps drive progress
    };

    static constexpr const char* queueLabel = "com.quorvane.tamsio.transcode.serial";
    // Progress is reported in steps of at least this much, and never above maxReportedProgress:
    // the final 1.0 belongs to the caller of the whole job.
    static constexpr double progressStep = 0.015;
    static constexpr double maxReportedProgress = 0.99;

    // Which stretch of source time the pass covers, and which share of the job's progress it
    // reports: a sample at time t reports progressOffset + progressScale * (t - startOffsetSeconds)
    // / durationSeconds. Values are stored as given; users pass a positive duration.
    struct Timeline {
        double startOffsetSeconds;
        double durationSeconds;
        double progressOffset;
        double progressScale;
    };

    static std::shared_ptr<SerialTranscodeCoordinator> create(std::shared_ptr<AssetReader> reader,
                                                              std::shared_ptr<AssetWriter> writer, std::vector<Pipe> pipes,
                                                              Timeline timeline, ProgressCallback onProgress);
    ~SerialTranscodeCoordinator();
    SerialTranscodeCoordinator(const SerialTranscodeCoordinator&) = delete;
    SerialTranscodeCoordinator& operator=(const SerialTranscodeCoordinator&) = delete;

    // Blocks until the pass has ended. Returns at once when there are no pipes.
    void runUntilComplete();
    // Asks the pass to stop; callable from any thread.
    void cancel();
    // On the queue: cancels a reader still reading and a writer still writing and marks the pass
    // torn down. Blocks until that is done.
    void ensureCancelledOnQueue();
    // cancel() was called.
    bool wasCancelled() const;

    // The waiting step of every pass: runs the copy with `cancellation` wired to cancel(); when the
    // task or the coordinator was cancelled, makes sure the copy is torn down and returns true.
    bool runUntilCompleteOrCancelled(const CancellationToken& cancellation);

private:
    SerialTranscodeCoordinator(std::shared_ptr<AssetReader> reader, std::shared_ptr<AssetWriter> writer,
                               std::vector<Pipe> pipes, Timeline timeline, ProgressCallback onProgress);

    // Run only on the queue.
    void pump(std::size_t index);
    void reportProgress(double presentationTimeSeconds);
    void finishTrack(std::size_t index);
    void teardownAbnormalOnQueue();
    void teardownCancelledOnQueue();
    void resumeOnceIfAllDone();
    // The writer or the reader failed or was cancelled (tested in that order).
    bool hasStoppedAbnormally() const;
    bool allPipesFinished() const;
    void cancelReadingIfReading();

    std::shared_ptr<AssetReader> reader_;
    std::shared_ptr<AssetWriter> writer_;
    std::vector<Pipe> pipes_;
    Timeline timeline_;
    ProgressCallback onProgress_;
    std::shared_ptr<SerialQueue> queue_;

    // Touched only on the queue.
    std::vector<bool> finishedMask_;
    bool hasTornDown_ = false;
    double lastReportedProgress_ = -1.0;

    // Guards exactly these three; never held while calling out.
    mutable std::mutex lock_;
    std::optional<std::promise<void>> continuation_;
    bool didResume_ = false;
    bool wasCancelled_ = false;
};

} // namespace VideoCore
