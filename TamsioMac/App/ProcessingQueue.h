#pragma once

#include "TamsioMac/App/AnalyticsTracking.h"
#include "TamsioMac/App/EngineRequests.h"
#include "TamsioMac/App/OutputPlacement.h"
#include "TamsioMac/App/ThumbnailProviding.h"
#include "TamsioMac/Models/CompressionTaskItem.h"
#include "TamsioMac/Models/DropPresetZone.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace TamsioMac {

using ThumbnailMap = QHash<QUuid, QImage>;

// Where new items came from; it decides their request and how their completion is reported.
struct ItemOrigin {
    std::optional<DropPresetZone> overridePreset;
    bool fromWatchFolder = false;
    bool fromClipboard = false;
    bool fromDropZone = false;
};

// The list of items with their pictures, and the loop that runs it: one job at a time, oldest
// queued item first, off the GUI thread; everything a job reports arrives back on the GUI thread.
// It sets the items' statuses and reports skips and failures; what a success means beyond its
// status (statistics, clipboard, result card) is the owner's, told through `JobReports`.
class ProcessingQueue final : public QObject {
    Q_OBJECT

public:
    struct JobReports {
        // Read when an item starts, not when it was queued.
        std::function<RequestSettings()> settings;
        std::function<OutputSaveStrategy()> outputStrategy;
        // The job's output is placed; the item may have left the list since.
        std::function<void(const QUuid& id, const JobOutcome& outcome, const PlacedOutput& placed)> succeeded;
        // A file from a watched folder failed; it may have been taken before its writer was done.
        std::function<void(const QUrl& source)> watchedFileFailed;
    };

    static constexpr int maximumItems = 40;
    // How long after a clear the memory of the cleared items is given back: the window has
    // drawn the emptied queue by then.
    static constexpr std::chrono::milliseconds memoryReleaseDelay{250};

    // Runs its jobs on `threads`, which it does not own.
    ProcessingQueue(EngineSet engines, QThreadPool& threads, ThumbnailProviding& thumbnails,
                    AnalyticsTracking& analytics, JobReports reports, QObject* parent = nullptr);
    // Stops the loop and waits for the job still out: a video stops at once, an image, PDF or
    // audio job runs to its end. Its late report reaches nothing.
    ~ProcessingQueue() override;

    // Newest first.
    const QList<CompressionTaskItem>& items() const { return items_; }
    const ThumbnailMap& thumbnails() const { return thumbnails_; }
    bool isProcessing() const { return isProcessing_; }
    void setItems(const QList<CompressionTaskItem>& value);
    // Pictures are not compared pixel by pixel: a new map always notifies.
    void setThumbnails(const ThumbnailMap& value);
    void setProcessing(bool value);

    // Queues one item per file at the head of the list, as many as find room: finished items make
    // room, the oldest first; work still to do is never dropped. Returns how many were added; the
    // items change once however many come. Does not start the loop.
    qsizetype add(const QList<QPair<QUrl, MediaKind>>& files, const ItemOrigin& origin);
    // Queues again the failed item of a watched file, with its size read anew, instead of a new
    // item beside it, and starts the loop. False when there is no such item.
    bool retakeFailedWatchedItem(const QUrl& url);
    const CompressionTaskItem* find(const QUuid& id) const;
    // Changes the item and notifies; false when it is not listed.
    bool update(const QUuid& id, const std::function<void(CompressionTaskItem&)>& change);

    void start();
    // Stops taking items and marks the running one cancelled. A video job stops; an image, PDF or
    // audio job runs to its end and is then recorded as usual.
    void cancel();
    // Removes completed, failed and skipped items with their pictures, and gives their memory back.
    void clearCompleted();
    // Queues every item but the running one again, without its quick action, drop preset and
    // copied mark, and starts the loop.
    void requeueAll();
    // Queues the item again with `action`; while its job is still out, once that job has ended.
    void requeueWithAction(const QUuid& id, const QuickReprocessAction& action);

    int completedCount() const;
    std::int64_t sessionSavedBytes() const;

signals:
    void itemsChanged();
    void thumbnailsChanged();
    void processingChanged();

private:
    struct Loop;
    struct JobResult;

    bool makeRoomForOneItem(QList<QUuid>& removed);
    void requestThumbnail(const QUuid& id, const QUrl& url, MediaKind kind);
    void removeThumbnails(const QList<QUuid>& ids);
    void releaseMemoryOfClearedItems();
    // Finds the next queued item for the current loop and starts its job, or ends the loop.
    void advance();
    void process(const QUuid& id);
    void applyProgress(const QUuid& id, quint64 run, double value);
    void finishJob(const JobResult& result);
    void recordError(const QUuid& id, const std::exception_ptr& error);
    void requeueNow(const QUuid& id, const QuickReprocessAction& action);
    void sendJobEvent(const QString& event, const CompressionTaskItem& item, QVariantMap properties = {});
    qsizetype indexOf(const QUuid& id) const;

    EngineSet engines_;
    QThreadPool& threads_;
    ThumbnailProviding& thumbnailService_;
    AnalyticsTracking& analytics_;
    JobReports reports_;

    QList<CompressionTaskItem> items_;
    ThumbnailMap thumbnails_;
    bool isProcessing_ = false;
    // The loop that runs now; a loop that ended by itself stays here until the next start.
    std::shared_ptr<Loop> loop_;
    // The job off the GUI thread, if any: its item and the number of its run, so that reports of
    // an earlier run are told apart. A stopped loop's last job may still be here.
    struct ActiveJob {
        QUuid itemId;
        quint64 run = 0;
    };
    std::optional<ActiveJob> activeJob_;
    quint64 lastRun_ = 0;
    // Ready once the last job started has left its thread.
    std::future<void> lastJobDone_;
    // Quick re-runs asked for while the item's job ran; applied when that job ends.
    QHash<QUuid, QuickReprocessAction> pendingQuickActions_;
};

} // namespace TamsioMac
