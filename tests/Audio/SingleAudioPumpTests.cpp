/*
 * Tests SingleAudioPump by driving it with an in-memory reader and an in-memory writer. The reader
 * yields samples stamped with given times, then ends or fails. The writer's single input accepts
 * appends up to a limit. The pump helper builds the pump with each fake acting as both the asset
 * and its track output, runs it to completion, and records every progress value together with the
 * thread it arrived on. The parameterized cases check which progress fractions get reported. The
 * other tests check how a failed append, a failing reader or an already stopped writer ends the
 * run and what status each fake is left in.
 */
#include "VideoCore/Audio/SingleAudioPump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <thread>

using namespace VideoCore;

namespace {

// A media sample whose only content is the presentation time it was built with.
class StampedSample : public MediaSample {
public:
    explicit StampedSample(double seconds) : seconds_(seconds) {}
    double presentationTimeSeconds() const override { return seconds_; }

private:
    double seconds_;
};

// A reader that hands out samples stamped with the given times, then ends (or fails).
class FakeReader : public AssetReader, public AssetReaderOutput {
public:
    FakeReader(std::deque<double> times, bool failsAtTheEnd) : times_(std::move(times)), failsAtTheEnd_(failsAtTheEnd) {}

    Status status() const override { return status_; }
    void cancelReading() override {
        if (status_ == Status::reading) status_ = Status::cancelled;
    }
    const PlatformError* error() const override { return nullptr; }

    // Once the times run out, status becomes failed or completed before the null is returned.
    // After that, every call returns null because status is no longer reading.
    std::unique_ptr<MediaSample> copyNextSampleBuffer() noexcept override {
        if (status_ != Status::reading) return nullptr;
        if (times_.empty()) {
            status_ = failsAtTheEnd_ ? Status::failed : Status::completed;
            return nullptr;
        }
        auto sample = std::make_unique<StampedSample>(times_.front());
        times_.pop_front();
        return sample;
    }

    // Atomic and public because the pump writes it from its queue while the test thread reads it
    // after the run.
    std::atomic<Status> status_{Status::reading};

private:
    std::deque<double> times_;
    bool failsAtTheEnd_;
};

// A writer whose one input takes samples until `failAfter` of them, or stops writing on its own.
class FakeWriter : public AssetWriter, public AssetWriterInput {
public:
    explicit FakeWriter(int failAfter = std::numeric_limits<int>::max()) : failAfter_(failAfter) {}

    Status status() const override { return status_; }
    void cancelWriting() override { status_ = Status::cancelled; }
    const PlatformError* error() const override { return nullptr; }

    // Ready only while status is writing and markAsFinished has not been called.
    bool isReadyForMoreMediaData() const override { return status_ == Status::writing && !finished; }
    // The first failAfter appends succeed and the next one flips status to failed. With
    // FakeWriter(2), the third append fails and appended stays at 2.
    bool append(MediaSample&) noexcept override {
        if (appended >= failAfter_) {
            status_ = Status::failed;
            return false;
        }
        ++appended;
        return true;
    }
    void markAsFinished() override { finished = true; }
    // Each request runs the block once on the given queue instead of inline. That is why the test
    // can expect every progress callback on a thread other than its own.
    void requestMediaDataWhenReady(const std::shared_ptr<SerialQueue>& queue, std::function<void()> block) override {
        queue->async(std::move(block));
    }

    std::atomic<Status> status_{Status::writing};
    std::atomic<bool> finished{false};
    std::atomic<int> appended{0};

private:
    int failAfter_;
};

struct PumpRun {
    std::vector<double> progress;
    std::vector<std::thread::id> threads;
};

// The callback captures run by reference. This is valid only because runUntilComplete returns
// after the pump is done, so the lists are complete when run is returned.
PumpRun pump(const std::shared_ptr<FakeReader>& reader, const std::shared_ptr<FakeWriter>& writer, double duration) {
    PumpRun run;
    auto pumpOfRun = SingleAudioPump::create(reader, writer, reader, writer, duration, [&](double value) {
        run.progress.push_back(value);
        run.threads.push_back(std::this_thread::get_id());
    });
    pumpOfRun->runUntilComplete();
    return run;
}

struct ProgressCase {
    std::string name;
    std::deque<double> times;
    double duration;
    std::vector<double> expected;
    friend void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.name; }
};

class SingleAudioPumpProgress : public testing::TestWithParam<ProgressCase> {};

TEST_P(SingleAudioPumpProgress, ReportsStepsOfAtLeastThreeHundredthsUpToNinetyEightHundredths) {
    const auto& c = GetParam();
    auto reader = std::make_shared<FakeReader>(c.times, false);
    auto writer = std::make_shared<FakeWriter>();
    auto run = pump(reader, writer, c.duration);

    ASSERT_EQ(run.progress.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(run.progress[i], c.expected[i], 1e-12) << i;
    // Holds trivially when no progress is reported, and checks each report otherwise.
    for (auto id : run.threads) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(writer->appended, static_cast<int>(c.times.size()));
    EXPECT_TRUE(writer->finished);
}

// With duration 10, the times become fractions of the duration. In SmallStepsAreThinned these are
// 0.04, 0.05, 0.06, 0.075, 0.08, 0.09 and 0.11. Here 0.05 and 0.06 are within 0.03 of the last
// report 0.04, 0.075 is 0.035 above it, 0.08 and 0.09 are again too close, and 0.11 is 0.035 above
// 0.075. In NeverAboveNinetyEightHundredths, 9.9 gives 0.99 but is reported as 0.98, and 10.5 and
// 12 add nothing more.
INSTANTIATE_TEST_SUITE_P(
    Audio, SingleAudioPumpProgress,
    testing::Values(
        ProgressCase{"FirstReportAtThreePercent", {0, 0.1, 0.2, 0.29, 0.3, 0.5, 0.7}, 10, {0.03, 0.07}},
        ProgressCase{"SmallStepsAreThinned", {0.4, 0.5, 0.6, 0.75, 0.8, 0.9, 1.1}, 10, {0.04, 0.075, 0.11}},
        ProgressCase{"NeverAboveNinetyEightHundredths", {9.0, 9.9, 10.5, 12}, 10, {0.9, 0.98}},
        ProgressCase{"TimesWithoutAValueAreSkipped",
                     {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 5},
                     10,
                     {0.5}},
        ProgressCase{"NegativeTimesCountAsZero", {-3, 0.5}, 10, {0.05}}),
    [](const auto& info) { return info.param.name; });

// failAfter is 2, so the third sample's append fails. The pump must then stop without finishing
// the input and cancel the reader that still had samples.
TEST(SingleAudioPump, AFailedAppendEndsThePumpAndCancelsReading) {
    auto reader = std::make_shared<FakeReader>(std::deque<double>{0, 1, 2, 3, 4}, false);
    auto writer = std::make_shared<FakeWriter>(2);
    pump(reader, writer, 5);
    EXPECT_EQ(writer->appended, 2);
    EXPECT_FALSE(writer->finished) << "a writer that is no longer writing is not marked finished";
    EXPECT_EQ(reader->status(), AssetReader::Status::cancelled);
}

TEST(SingleAudioPump, AReaderThatFailsEndsThePumpWithItsStatusKept) {
    auto reader = std::make_shared<FakeReader>(std::deque<double>{0, 1}, true);
    auto writer = std::make_shared<FakeWriter>();
    pump(reader, writer, 5);
    EXPECT_EQ(writer->appended, 2);
    EXPECT_TRUE(writer->finished);
    EXPECT_EQ(reader->status(), AssetReader::Status::failed);
}

// The writer has already failed before the pump starts, so nothing is appended and the reader is
// cancelled instead of read to its end.
TEST(SingleAudioPump, AWriterThatStoppedWritingDoesNotLeaveTheCallerWaiting) {
    auto reader = std::make_shared<FakeReader>(std::deque<double>{0, 1}, false);
    auto writer = std::make_shared<FakeWriter>();
    writer->status_ = AssetWriter::Status::failed;
    pump(reader, writer, 5);
    EXPECT_EQ(writer->appended, 0);
    EXPECT_EQ(reader->status(), AssetReader::Status::cancelled);
}

} // namespace
