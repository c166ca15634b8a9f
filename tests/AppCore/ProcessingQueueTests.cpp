// The processing queue on its own: its order, its watched-file retakes, and its end while a job
// is still out, with the real engine on a thread pool of the test's own.
#include "AppSupport/FakeServices.h"
#include "AppSupport/LocalFileUrl.h"
#include "Fixtures/ScopedEnvironment.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"
#include "TamsioMac/App/ProcessingQueue.h"
#include "TamsioMac/Models/AppStrings.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace TamsioMac;
using Case = CompressionTaskItem::Status::Case;

using TamsioTest::urlOf;

class ProcessingQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "tmp");
        ProcessingQueue::JobReports reports{[] { return RequestSettings{}; },
                                            [] { return OutputSaveStrategy::besideSource; },
                                            [this](const QUuid& id, const JobOutcome&, const PlacedOutput&) {
                                                succeeded.append(id);
                                            },
                                            [this](const QUrl& source) { watchedFailures.append(source); }};
        queue = std::make_unique<ProcessingQueue>(EngineSet{}, threads, *MacAppServices::inactive().thumbnails,
                                                  analytics, std::move(reports));
    }
    void TearDown() override {
        queue.reset();
        threads.waitForDone();
        QCoreApplication::processEvents();
    }

    const CompressionTaskItem* item(const QString& fileName) const {
        for (const auto& listed : queue->items())
            if (listed.fileName == fileName) return &listed;
        return nullptr;
    }
    bool idle() const {
        if (queue->isProcessing()) return false;
        for (const auto& listed : queue->items())
            if (listed.status.statusCase() == Case::running) return false;
        return true;
    }

    TamsioTest::TemporaryFolder root;
    // Where the engine writes its outputs before they are placed.
    TamsioTest::ScopedEnvironment temporary{"TMPDIR", (root / "tmp").string()};
    QThreadPool threads;
    TamsioTest::RecordingAnalytics analytics;
    QList<QUuid> succeeded;
    QList<QUrl> watchedFailures;
    std::unique_ptr<ProcessingQueue> queue;
};

// The oldest queued item runs first; one added while a job runs waits for every older one, and
// the job that runs is the one of its item however the list moved. Files that are gone or no
// pictures fail at once, so the order shows without waiting for encodes.
TEST_F(ProcessingQueueTest, ItemsRunOldestFirstAndOneAddedMeanwhileRunsAfterTheOlderOnes) {
    for (const char* name : {"second.png", "added.png"}) TamsioTest::writeFile(root / name, "no picture");
    QStringList started;
    QObject::connect(queue.get(), &ProcessingQueue::itemsChanged, queue.get(), [&] {
        for (const auto& listed : queue->items())
            if (listed.status.statusCase() == Case::running && !started.contains(listed.fileName)) {
                started.append(listed.fileName);
                // Added from within the change that marks the first item running, before its job is out.
                if (started.size() == 1) queue->add({{urlOf(root / "added.png"), MediaKind::image}}, {});
            }
    });
    ASSERT_EQ(queue->add({{urlOf(root / "first.png"), MediaKind::image}}, {}), 1);
    ASSERT_EQ(queue->add({{urlOf(root / "second.png"), MediaKind::image}}, {}), 1);
    queue->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 60'000));

    EXPECT_EQ(started, (QStringList{QStringLiteral("first.png"), QStringLiteral("second.png"), QStringLiteral("added.png")}));
    for (const auto& listed : queue->items()) {
        SCOPED_TRACE(listed.fileName.toStdString());
        EXPECT_EQ(listed.status.statusCase(), Case::failed);
        // Only the first one's file is gone: its job read no other item's file.
        EXPECT_EQ(listed.status.message() == localized(u"failure.file_gone"), listed.fileName == QLatin1String("first.png"))
            << listed.status.message().toStdString();
    }
    EXPECT_EQ(analytics.count(QStringLiteral("compress_failed")), 3);
    EXPECT_TRUE(succeeded.isEmpty());
    EXPECT_TRUE(watchedFailures.isEmpty()) << "none came from a watched folder";
}

// Only the failed item of the same watched file is taken again; anything else leaves the list
// alone, so intake adds a new item instead.
TEST_F(ProcessingQueueTest, OnlyTheFailedItemOfTheSameWatchedFileIsTakenAgain) {
    using Status = CompressionTaskItem::Status;
    const fs::path watched = root / "recording.mov";
    TamsioTest::writeFile(watched, "seven b");
    struct Row {
        const char* name;
        bool fromWatchFolder;
        Status status;
        fs::path listedSource;
        bool retaken;
    };
    const Row rows[] = {
        {"a failed watched file", true, Status::failed(QStringLiteral("x")), watched, true},
        {"a failed dropped file", false, Status::failed(QStringLiteral("x")), watched, false},
        {"a finished watched file", true, Status::completed(), watched, false},
        {"a skipped watched file", true, Status::skippedAlreadySmall(QStringLiteral("x")), watched, false},
        {"a failed watched file of another name", true, Status::failed(QStringLiteral("x")), root / "other.mov", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        queue->cancel();
        CompressionTaskItem listed;
        listed.sourceURL = urlOf(row.listedSource);
        listed.mediaKind = MediaKind::video;
        listed.isFromWatchFolder = row.fromWatchFolder;
        listed.status = row.status;
        listed.originalSizeBytes = 1;
        queue->setItems({listed});
        QSignalSpy changes(queue.get(), &ProcessingQueue::itemsChanged);

        EXPECT_EQ(queue->retakeFailedWatchedItem(urlOf(watched)), row.retaken);
        ASSERT_EQ(queue->items().size(), 1);
        const auto& after = queue->items().front();
        EXPECT_EQ(changes.count(), row.retaken ? 1 : 0);
        EXPECT_EQ(after.status, row.retaken ? Status::queued() : row.status);
        EXPECT_EQ(after.originalSizeBytes, row.retaken ? 7 : 1) << "the size is read anew";
        EXPECT_EQ(queue->isProcessing(), row.retaken);
    }
    queue->cancel();
}

// Ending the queue while a video pass runs stops the pass and waits for its thread: nothing of
// the job runs on after the queue, and no output appears that no item would ever show.
TEST_F(ProcessingQueueTest, EndingTheQueueStopsItsVideoJobAndWaitsForIt) {
    TamsioTest::VideoFixture fixture;
    fixture.durationSeconds = 6;
    fixture.width = 640;
    fixture.height = 360;
    fixture.bitRate = "3M";
    const fs::path clip = TamsioTest::makeVideo(root / "long.mp4", fixture);
    queue->add({{urlOf(clip), MediaKind::video}}, {});
    queue->start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto* running = item(QStringLiteral("long.mp4"));
            return running->status.statusCase() == Case::running && running->status.progress() > 0.05;
        },
        120'000));

    queue.reset();
    // The job has ended by now, its partial output removed; only the pool's own bookkeeping of the
    // thread may lag behind.
    std::vector<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(root / "tmp"))
        if (entry.is_regular_file()) left.push_back(entry.path());
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_TRUE(threads.waitForDone(10'000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(succeeded.isEmpty());
    EXPECT_FALSE(fs::exists(root / "long_vesk.mp4"));
    EXPECT_EQ(analytics.count(QStringLiteral("compress_failed")), 0);
}

} // namespace
