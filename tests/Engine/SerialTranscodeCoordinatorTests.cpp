/*
 * Tests SerialTranscodeCoordinator against in-memory fakes of the reader, writer, track outputs
 * and writer inputs. A Pass wires a video pipe, which may drive progress, and an optional audio
 * pipe, both sharing one reader and one writer, and it collects progress values under a mutex
 * because the callback may run off the test thread. Tests set the fakes' knobs (failAfter,
 * endless, failAppendAt, readyUntil, onAppend) before building the coordinator, run it, then
 * inspect the appended time stamps, finished flags, request counts and the final reader and writer
 * status.
 */
#include "VideoCore/Engine/SerialTranscodeCoordinator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

using namespace VideoCore;

namespace {

class FakeSample : public MediaSample {
public:
    explicit FakeSample(double seconds) : seconds_(seconds) {}
    double presentationTimeSeconds() const override { return seconds_; }

private:
    double seconds_;
};

// cancelReading moves only reading to cancelled, so a reader that has failed stays failed; status_
// is atomic and public because outputs and tests set it while the coordinator reads it from
// another thread.
class FakeReader : public AssetReader {
public:
    Status status() const override { return status_; }
    void cancelReading() override {
        if (status_ == Status::reading) status_ = Status::cancelled;
    }
    const PlatformError* error() const override { return nullptr; }

    std::atomic<Status> status_{Status::reading};
};

class FakeWriter : public AssetWriter {
public:
    Status status() const override { return status_; }
    // Like the reader, only a writing writer becomes cancelled, so a writer that has failed keeps
    // its failed status.
    void cancelWriting() override {
        if (status_ == Status::writing) status_ = Status::cancelled;
    }
    const PlatformError* error() const override { return nullptr; }

    std::atomic<Status> status_{Status::writing};
};

// A track of given time stamps; with `failAfter` the reader breaks off after that many samples,
// and an empty list with `endless` keeps producing samples 1/30 s apart.
class FakeOutput : public AssetReaderOutput {
public:
    FakeOutput(std::shared_ptr<FakeReader> reader, std::vector<double> times) : reader_(std::move(reader)), times_(std::move(times)) {}

    // The status check comes first, so after a cancel or failure no more samples come out. With
    // failAfter 5, times 0 to 4 are served and the next call marks the reader failed. In endless
    // mode the times run 0, 1/30, 2/30 and so on until the reader leaves reading. Otherwise the
    // output returns null once the list is used up, while the reader keeps reading.
    std::unique_ptr<MediaSample> copyNextSampleBuffer() noexcept override {
        if (reader_->status() != AssetReader::Status::reading) return nullptr;
        if (failAfter && served_ == *failAfter) {
            reader_->status_ = AssetReader::Status::failed;
            return nullptr;
        }
        if (endless) return std::make_unique<FakeSample>(static_cast<double>(served_++) / 30);
        if (served_ == times_.size()) return nullptr;
        return std::make_unique<FakeSample>(times_[served_++]);
    }

    std::optional<std::size_t> failAfter;
    bool endless = false;

private:
    std::shared_ptr<FakeReader> reader_;
    std::vector<double> times_;
    std::size_t served_ = 0;
};

class FakeInput : public AssetWriterInput {
public:
    explicit FakeInput(std::shared_ptr<FakeWriter> writer) : writer_(std::move(writer)) {}

    // With readyUntil 5 the input stops being ready after five appends and stays so, unless the
    // writer's status or finished changes.
    bool isReadyForMoreMediaData() const override {
        return !finished && writer_->status() == AssetWriter::Status::writing &&
               (!readyUntil || appended.size() < *readyUntil);
    }
    // A refused append records nothing, so failAppendAt 7 leaves exactly seven samples;
    // failWriterOnAppend also turns the shared writer to failed.
    bool append(MediaSample& sample) noexcept override {
        if (failAppendAt && appended.size() == *failAppendAt) {
            if (failWriterOnAppend) writer_->status_ = AssetWriter::Status::failed;
            return false;
        }
        appended.push_back(sample.presentationTimeSeconds());
        // onAppend receives the new count and runs on the coordinator's thread; tests use it to
        // signal that samples are flowing.
        if (onAppend) onAppend(appended.size());
        return true;
    }
    void markAsFinished() override { finished = true; }
    // Counts registrations, keeps the block and a weak handle to the queue so that callBlockAgain
    // can reschedule it, and runs the block once at once, as a ready input would.
    void requestMediaDataWhenReady(const std::shared_ptr<SerialQueue>& queue, std::function<void()> block) override {
        ++requests;
        queue_ = queue;
        block_ = block;
        queue->async(std::move(block));
    }
    // What a writer does when it changes: the block runs again on its queue.
    void callBlockAgain() {
        // If the queue no longer exists, the block is not run again.
        if (auto queue = queue_.lock()) queue->async(block_);
    }

    std::vector<double> appended;
    bool finished = false;
    int requests = 0;
    std::optional<std::size_t> failAppendAt;
    bool failWriterOnAppend = false;
    std::function<void(std::size_t)> onAppend;
    // The input stops being ready once it holds this many samples, like an encoder's full queue.
    std::optional<std::size_t> readyUntil;

private:
    std::shared_ptr<FakeWriter> writer_;
    std::weak_ptr<SerialQueue> queue_;
    std::function<void()> block_;
};

// For example, evenTimes(3, 0.5) gives 0, 0.5 and 1.0.
std::vector<double> evenTimes(std::size_t count, double step) {
    std::vector<double> times;
    for (std::size_t i = 0; i < count; ++i) times.push_back(static_cast<double>(i) * step);
    return times;
}

// One pass over fakes: a video track that drives progress and an optional audio track.
struct Pass {
    std::shared_ptr<FakeReader> reader = std::make_shared<FakeReader>();
    std::shared_ptr<FakeWriter> writer = std::make_shared<FakeWriter>();
    std::shared_ptr<FakeOutput> videoOutput;
    std::shared_ptr<FakeInput> videoInput = std::make_shared<FakeInput>(writer);
    std::shared_ptr<FakeOutput> audioOutput;
    std::shared_ptr<FakeInput> audioInput = std::make_shared<FakeInput>(writer);
    std::mutex progressMutex;
    std::vector<double> progress;

    // Both outputs share one reader and both inputs share one writer, so a failure or cancel on
    // either side is seen by every pipe; the audio list defaults to empty.
    explicit Pass(std::vector<double> videoTimes, std::vector<double> audioTimes = {})
        : videoOutput(std::make_shared<FakeOutput>(reader, std::move(videoTimes))),
          audioOutput(std::make_shared<FakeOutput>(reader, std::move(audioTimes))) {}

    std::shared_ptr<SerialTranscodeCoordinator> coordinator(bool withAudio = true, double startOffset = 0,
                                                            double duration = 10, double offset = 0, double scale = 1,
                                                            bool trackProgress = true) {
        // Only the video pipe can track progress; the audio pipe is always added with false.
        std::vector<SerialTranscodeCoordinator::Pipe> pipes{{videoOutput, videoInput, trackProgress}};
        if (withAudio) pipes.push_back({audioOutput, audioInput, false});
        return SerialTranscodeCoordinator::create(reader, writer, std::move(pipes),
                                                  {.startOffsetSeconds = startOffset,
                                                   .durationSeconds = duration,
                                                   .progressOffset = offset,
                                                   .progressScale = scale},
                                                  [this](double value) {
                                                      std::lock_guard lock(progressMutex);
                                                      progress.push_back(value);
                                                  });
    }
};

} // namespace

TEST(SerialTranscodeCoordinator, WithoutPipesReturnsAtOnce) {
    Pass pass({});
    // The options are given in order: start offset 0, duration 1, progress offset 0, scale 1; with
    // no pipes the reader is left untouched and stays reading.
    auto coordinator = SerialTranscodeCoordinator::create(pass.reader, pass.writer, {}, {0, 1, 0, 1}, nullptr);
    coordinator->runUntilComplete();
    EXPECT_FALSE(coordinator->wasCancelled());
    EXPECT_EQ(pass.reader->status(), AssetReader::Status::reading);
}

TEST(SerialTranscodeCoordinator, CopiesEveryTrackAndStopsTheReader) {
    Pass pass(evenTimes(300, 1.0 / 30), evenTimes(470, 1024.0 / 48000));
    auto coordinator = pass.coordinator();
    EXPECT_FALSE(coordinator->runUntilCompleteOrCancelled(CancellationToken()));

    EXPECT_EQ(pass.videoInput->appended, evenTimes(300, 1.0 / 30));
    EXPECT_EQ(pass.audioInput->appended.size(), 470u);
    EXPECT_TRUE(pass.videoInput->finished);
    EXPECT_TRUE(pass.audioInput->finished);
    // The last track ended while the reader was still reading: reading is cancelled, writing is not.
    EXPECT_EQ(pass.reader->status(), AssetReader::Status::cancelled);
    EXPECT_EQ(pass.writer->status(), AssetWriter::Status::writing);
    // One request per input shows that the block is registered only once, not again for each batch
    // of samples.
    EXPECT_EQ(pass.videoInput->requests, 1);
}

TEST(SerialTranscodeCoordinator, ReportsThrottledProgressBelowOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<double> times;
        double startOffset, duration, offset, scale;
        bool trackProgress;
        std::vector<double> expected;
    };
    // Progress is offset plus scale times (time minus start) divided by duration, clamped to 0 and
    // capped at 0.99. Case one: (12 - 12.5) / 5 gives 0, (15 - 12.5) / 5 gives 0.5, and 1.5 is
    // capped to 0.99. Case two: 5.14 gives 0.514, only 0.014 above 0.5, so it is skipped, while
    // 0.52 is reported. Case three: 0.85 + 0.15 * 0.5 = 0.925, and 1.0 is capped to 0.99.
    const std::vector<Case> cases = {
        {"measured from the range start", {12.0, 15.0, 20.0}, 12.5, 5, 0, 1, true, {0, 0.5, 0.99}},
        {"steps under 0.015 are skipped", {0, 5, 5.14, 5.2}, 0, 10, 0, 1, true, {0, 0.5, 0.52}},
        {"second-pass share", {0, 5, 10}, 0, 10, 0.85, 0.15, true, {0.85, 0.925, 0.99}},
        {"time stamps that are not finite are skipped", {nan, 2, infinity, 4}, 0, 10, 0, 1, true, {0.2, 0.4}},
        {"a pipe that does not track progress", {0, 5, 10}, 0, 10, 0, 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pass pass(c.times);
        auto coordinator = pass.coordinator(false, c.startOffset, c.duration, c.offset, c.scale, c.trackProgress);
        coordinator->runUntilComplete();
        ASSERT_EQ(pass.progress.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(pass.progress[i], c.expected[i], 1e-9);
        EXPECT_EQ(pass.videoInput->appended.size(), c.times.size()); // every sample is still written
    }
}

TEST(SerialTranscodeCoordinator, ManyFramesMakeAtMost67ProgressCalls) {
    Pass pass(evenTimes(18'000, 1.0 / 60));
    // 18,000 frames at 60 per second span 300 seconds. Starting at 0, each report is at least
    // 0.015 above the last and capped at 0.99, so there are at most 0.99 / 0.015 + 1 = 67 calls.
    auto coordinator = pass.coordinator(false, 0, 300);
    coordinator->runUntilComplete();
    EXPECT_LE(pass.progress.size(), 67u);
    EXPECT_GE(pass.progress.size(), 60u);
    EXPECT_TRUE(std::is_sorted(pass.progress.begin(), pass.progress.end()));
    EXPECT_LE(pass.progress.back(), 0.99);
}

TEST(SerialTranscodeCoordinator, CancelledBeforeTheRunMovesNothing) {
    Pass pass(evenTimes(100, 0.1), evenTimes(100, 0.1));
    auto coordinator = pass.coordinator();
    CancellationToken token;
    token.cancel();
    // A token cancelled before the run means no block is requested, nothing is appended, no input
    // is finished, and both reader and writer end cancelled.
    EXPECT_TRUE(coordinator->runUntilCompleteOrCancelled(token));
    EXPECT_TRUE(coordinator->wasCancelled());
    EXPECT_EQ(pass.videoInput->requests, 0);
    EXPECT_TRUE(pass.videoInput->appended.empty());
    EXPECT_FALSE(pass.videoInput->finished); // a cancelled teardown marks no input finished
    EXPECT_EQ(pass.reader->status(), AssetReader::Status::cancelled);
    EXPECT_EQ(pass.writer->status(), AssetWriter::Status::cancelled);
}

TEST(SerialTranscodeCoordinator, CancelDuringTheCopyStopsItOnce) {
    Pass pass({}, {});
    // An endless video track never runs out, so this pass can end only through cancellation.
    pass.videoOutput->endless = true;
    std::promise<void> flowing;
    pass.videoInput->onAppend = [&](std::size_t count) {
        // count reaches 10 only once, so the promise is set only once.
        if (count == 10) flowing.set_value();
    };
    auto coordinator = pass.coordinator(false);
    CancellationToken token;
    // runUntilCompleteOrCancelled blocks, so it runs on its own thread while this thread waits for
    // the samples to flow and then cancels.
    auto waiter = std::async(std::launch::async, [&] { return coordinator->runUntilCompleteOrCancelled(token); });
    flowing.get_future().wait();
    token.cancel();
    coordinator->cancel(); // a second cancel tears nothing down again and resumes nobody twice
    EXPECT_TRUE(waiter.get());
    EXPECT_EQ(pass.reader->status(), AssetReader::Status::cancelled);
    EXPECT_EQ(pass.writer->status(), AssetWriter::Status::cancelled);
    EXPECT_GE(pass.videoInput->appended.size(), 10u);
}

TEST(SerialTranscodeCoordinator, CancelAfterTheEndChangesNothing) {
    Pass pass(evenTimes(10, 0.1));
    auto coordinator = pass.coordinator(false);
    EXPECT_FALSE(coordinator->runUntilCompleteOrCancelled(CancellationToken()));
    coordinator->cancel();
    // wasCancelled turns true even though the copy had already finished and nothing was torn down.
    EXPECT_TRUE(coordinator->wasCancelled());
    coordinator.reset(); // joins the queue
    EXPECT_EQ(pass.videoInput->appended.size(), 10u);
    EXPECT_EQ(pass.writer->status(), AssetWriter::Status::writing); // the user still finishes it
}

TEST(SerialTranscodeCoordinator, BreakdownsEndThePassWithoutCompletingTracks) {
    struct Case {
        const char* name;
        std::function<void(Pass&)> arrange;
        AssetReader::Status readerAfter;
        std::size_t videoAppended;
        std::size_t audioAppended;
    };
    const std::vector<Case> cases = {
        // The reader breaks off mid-file: the pass ends there and the other track is not carried on.
        {"reader fails mid-file", [](Pass& pass) { pass.videoOutput->failAfter = 5; }, AssetReader::Status::failed, 5, 0},
        {"writer fails on an append",
         [](Pass& pass) {
             // The eighth video append is refused and fails the writer: seven samples are kept, no
             // audio is copied, and the reader ends cancelled, not failed.
             pass.videoInput->failAppendAt = 7;
             pass.videoInput->failWriterOnAppend = true;
         },
         AssetReader::Status::cancelled, 7, 0},
        // An append refused while the writer still writes ends only that track.
        {"append refused while writing", [](Pass& pass) { pass.videoInput->failAppendAt = 7; },
         AssetReader::Status::cancelled, 7, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pass pass(evenTimes(50, 0.1), evenTimes(50, 0.1));
        c.arrange(pass);
        auto coordinator = pass.coordinator();
        EXPECT_FALSE(coordinator->runUntilCompleteOrCancelled(CancellationToken()));
        EXPECT_EQ(pass.reader->status(), c.readerAfter);
        EXPECT_EQ(pass.videoInput->appended.size(), c.videoAppended);
        EXPECT_EQ(pass.audioInput->appended.size(), c.audioAppended);
    }
}

// An encoder that fails while the pass waits for its input to take more: the input is never ready
// again, and the writer's call of the block must end the pass instead of leaving it waiting.
TEST(SerialTranscodeCoordinator, AWriterThatFailsWhileAnInputIsFullEndsThePass) {
    Pass pass(evenTimes(50, 0.1), evenTimes(50, 0.1));
    // The video input takes five samples and is never ready again, so the pass stalls until the
    // writer calls the block.
    pass.videoInput->readyUntil = 5;
    std::promise<void> full;
    pass.videoInput->onAppend = [&](std::size_t count) {
        if (count == 5) full.set_value();
    };
    auto coordinator = pass.coordinator();
    auto waiter =
        std::async(std::launch::async, [&] { return coordinator->runUntilCompleteOrCancelled(CancellationToken()); });
    full.get_future().wait();
    // The test fails the writer and then re-runs the block, as a real writer would when its status
    // changes.
    pass.writer->status_ = AssetWriter::Status::failed;
    pass.videoInput->callBlockAgain();

    // The ten-second bound turns a hang into a reported failure instead of a test that never ends.
    const bool ended = waiter.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!ended) coordinator->cancel(); // lets the waiter return, so the failure is reported, not a hang
    EXPECT_TRUE(ended) << "the pass still waits for an input that will never be ready";
    // false means the pass ended through the writer's failure, not through cancellation.
    EXPECT_FALSE(waiter.get());
    EXPECT_EQ(pass.reader->status(), AssetReader::Status::cancelled);
    EXPECT_EQ(pass.videoInput->appended.size(), 5u);
}
