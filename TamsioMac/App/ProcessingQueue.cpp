#include "TamsioMac/App/ProcessingQueue.h"

#include "TamsioMac/App/BackgroundWork.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/RawValueText.h"
#include "VideoCore/Audio/AudioCompressionError.h"
#include "VideoCore/Image/ImageCompressionError.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/PDF/PDFCompressionError.h"
#include "VideoCore/Platform/System/LargeAllocationReuse.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>
#include <typeinfo>

namespace TamsioMac {

struct ProcessingQueue::Loop {
    bool cancelled = false;
    VideoCore::CancellationToken cancellation;
};

struct ProcessingQueue::JobResult {
    QUuid id;
    quint64 run = 0;
    std::optional<JobOutcome> outcome;
    PlacedOutput placed;
    std::exception_ptr error;
};

namespace {

constexpr int thumbnailPixelSize = 640;
using Case = CompressionTaskItem::Status::Case;

// Runs `work` on the GUI thread later, unless the queue is gone by then.
template <typename Work>
void onGUIThread(const QPointer<ProcessingQueue>& queue, Work&& work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [queue, work = std::forward<Work>(work)]() mutable {
            if (queue) work(*queue);
        },
        Qt::QueuedConnection);
}

// The error's type name without namespaces, as the failure event reports it.
QString errorTypeName(const std::exception& error) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : typeid(error).name());
    std::free(demangled);
    return name.mid(name.lastIndexOf(QLatin1String("::")) + (name.contains(QLatin1String("::")) ? 2 : 0));
}

// 0 for a file that is not there.
std::int64_t sizeOfFile(const QUrl& url) { return QFileInfo(url.toLocalFile()).size(); }

bool isWorkToDo(const CompressionTaskItem& item) {
    const auto status = item.status.statusCase();
    return status == Case::queued || status == Case::running;
}

} // namespace

ProcessingQueue::ProcessingQueue(EngineSet engines, QThreadPool& threads, ThumbnailProviding& thumbnails,
                                 AnalyticsTracking& analytics, JobReports reports, QObject* parent)
    : QObject(parent),
      engines_(std::move(engines)),
      threads_(threads),
      thumbnailService_(thumbnails),
      analytics_(analytics),
      reports_(std::move(reports)) {}

ProcessingQueue::~ProcessingQueue() {
    if (loop_) loop_->cancellation.cancel();
    if (lastJobDone_.valid()) lastJobDone_.wait();
}

void ProcessingQueue::setItems(const QList<CompressionTaskItem>& value) {
    if (items_ == value) return;
    items_ = value;
    emit itemsChanged();
}

void ProcessingQueue::setThumbnails(const ThumbnailMap& value) {
    thumbnails_ = value;
    emit thumbnailsChanged();
}

void ProcessingQueue::setProcessing(bool value) {
    if (isProcessing_ == value) return;
    isProcessing_ = value;
    emit processingChanged();
}

qsizetype ProcessingQueue::add(const QList<QPair<QUrl, MediaKind>>& files, const ItemOrigin& origin) {
    QList<QUuid> removed;
    qsizetype added = 0;
    for (const auto& [url, kind] : files) {
        if (!makeRoomForOneItem(removed)) break;
        CompressionTaskItem item;
        item.sourceURL = url;
        item.mediaKind = kind;
        item.fileName = url.fileName();
        item.originalSizeBytes = sizeOfFile(url);
        item.overrideDropPreset = origin.overridePreset;
        item.isFromWatchFolder = origin.fromWatchFolder;
        item.isFromClipboard = origin.fromClipboard;
        item.isFromDropZone = origin.fromDropZone;
        const QUuid id = item.id;
        items_.prepend(std::move(item));
        requestThumbnail(id, url, kind);
        ++added;
    }
    // One change for the whole batch: the views catch up once, however many files came.
    if (added > 0) emit itemsChanged();
    removeThumbnails(removed);
    return added;
}

// Only finished items make room, the oldest first. Work still to do is never dropped, nor a
// stopped item whose job is still out: its late end is still to be recorded.
bool ProcessingQueue::makeRoomForOneItem(QList<QUuid>& removed) {
    if (items_.size() < maximumItems) return true;
    for (qsizetype index = items_.size() - 1; index >= 0; --index) {
        const CompressionTaskItem& item = items_[index];
        if (isWorkToDo(item) || (activeJob_ && activeJob_->itemId == item.id)) continue;
        removed.append(item.id);
        items_.removeAt(index);
        return true;
    }
    return false;
}

bool ProcessingQueue::retakeFailedWatchedItem(const QUrl& url) {
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const CompressionTaskItem& item) {
        return item.isFromWatchFolder && item.sourceURL == url && item.status.statusCase() == Case::failed;
    });
    if (found == items_.end()) return false;
    found->originalSizeBytes = sizeOfFile(url);
    found->status = CompressionTaskItem::Status::queued();
    requestThumbnail(found->id, url, found->mediaKind);
    emit itemsChanged();
    start();
    return true;
}

void ProcessingQueue::requestThumbnail(const QUuid& id, const QUrl& url, MediaKind kind) {
    thumbnailService_.thumbnail(url, kind, thumbnailPixelSize, this, [this, id](const QImage& thumbnail) {
        // A picture for an item that has left the list would never be removed again.
        if (thumbnail.isNull() || indexOf(id) < 0) return;
        thumbnails_.insert(id, thumbnail);
        emit thumbnailsChanged();
    });
}

void ProcessingQueue::removeThumbnails(const QList<QUuid>& ids) {
    bool changed = false;
    for (const QUuid& id : ids) changed |= thumbnails_.remove(id) > 0;
    if (changed) emit thumbnailsChanged();
}

const CompressionTaskItem* ProcessingQueue::find(const QUuid& id) const {
    const qsizetype index = indexOf(id);
    return index < 0 ? nullptr : &items_[index];
}

bool ProcessingQueue::update(const QUuid& id, const std::function<void(CompressionTaskItem&)>& change) {
    const qsizetype index = indexOf(id);
    if (index < 0) return false;
    change(items_[index]);
    emit itemsChanged();
    return true;
}

qsizetype ProcessingQueue::indexOf(const QUuid& id) const {
    const auto found = std::find_if(items_.cbegin(), items_.cend(), [&](const auto& item) { return item.id == id; });
    return found == items_.cend() ? -1 : found - items_.cbegin();
}

void ProcessingQueue::start() {
    if (isProcessing_) return;
    setProcessing(true);
    loop_ = std::make_shared<Loop>();
    // Like a task of its own: the loop begins once the caller has returned to the event loop.
    QMetaObject::invokeMethod(this, &ProcessingQueue::advance, Qt::QueuedConnection);
}

void ProcessingQueue::advance() {
    // One job at a time: a stopped loop's last job still running holds the next start back until
    // it ends, and its end then carries on with the new loop.
    if (activeJob_ || !loop_ || loop_->cancelled || !isProcessing_) return;
    for (qsizetype index = items_.size() - 1; index >= 0; --index) {
        if (items_[index].status.statusCase() == Case::queued) {
            process(items_[index].id);
            return;
        }
    }
    setProcessing(false);
}

void ProcessingQueue::process(const QUuid& id) {
    const qsizetype index = indexOf(id);
    if (index < 0) return;
    items_[index].status = CompressionTaskItem::Status::running(0.05);
    // Decided before the views hear of it: one that adds an item meanwhile moves the list.
    auto job = std::make_shared<const PreparedJob>(prepareJob(items_[index], reports_.settings()));
    emit itemsChanged();

    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    PlacementFolders folders{reports_.outputStrategy(), VideoCore::temporaryDirectory(), std::nullopt};
    if (!downloads.isEmpty()) folders.downloadsFolder = filePath(QUrl::fromLocalFile(downloads));

    const quint64 run = ++lastRun_;
    activeJob_ = ActiveJob{id, run};
    const QPointer<ProcessingQueue> queue(this);
    VideoCore::ProgressCallback onProgress;
    if (job->call != PreparedJob::Call::image)
        onProgress = [queue, id, run](double value) {
            onGUIThread(queue, [id, run, value](ProcessingQueue& q) { q.applyProgress(id, run, value); });
        };
    auto done = std::make_shared<std::promise<void>>();
    lastJobDone_ = done->get_future();
    startBehindTheWindow(threads_, [queue, id, run, job, folders, engines = engines_, onProgress, done,
                    cancellation = loop_->cancellation] {
        JobResult result{id, run, std::nullopt, {}, nullptr};
        try {
            auto outcome = runPreparedJob(*job, engines, onProgress, cancellation);
            result.placed = persistOutput(outcome.output, job->source, folders);
            // Kept where the engine wrote it, it is a result now, no partial file to remove.
            if (result.placed.location == outcome.output) VideoCore::forgetTemporaryFile(outcome.output);
            result.outcome = std::move(outcome);
        } catch (...) {
            result.error = std::current_exception();
        }
        onGUIThread(queue, [result = std::move(result)](ProcessingQueue& q) { q.finishJob(result); });
        done->set_value();
    });
}

void ProcessingQueue::applyProgress(const QUuid& id, quint64 run, double value) {
    // Only the running run of this item: a late report must not revive a finished or stopped item.
    if (!activeJob_ || activeJob_->itemId != id || activeJob_->run != run) return;
    const qsizetype index = indexOf(id);
    if (index < 0 || items_[index].status.statusCase() != Case::running) return;
    items_[index].status = CompressionTaskItem::Status::running(value);
    emit itemsChanged();
}

void ProcessingQueue::finishJob(const JobResult& result) {
    if (activeJob_ && activeJob_->run == result.run) activeJob_.reset();
    // A stopped run ends late. When its item was queued again meanwhile (re-run all), the end
    // belongs to a run that is no longer the item's: recording it would overwrite the queued
    // status and the new run would never happen. Nor is the end of an item that has left the list
    // (cleared after a stop) recorded.
    const qsizetype index = indexOf(result.id);
    const bool recordable = index >= 0 && items_[index].status.statusCase() != Case::queued;
    if (result.outcome && !recordable) {
        // No card would ever show this output: left in place it would be a stray "_vesk" file.
        std::error_code ignored;
        std::filesystem::remove(result.placed.location, ignored);
    } else if (result.outcome) {
        reports_.succeeded(result.id, *result.outcome, result.placed);
    } else if (recordable) {
        recordError(result.id, result.error);
    }
    if (const auto pending = pendingQuickActions_.find(result.id); pending != pendingQuickActions_.end()) {
        const QuickReprocessAction action = *pending;
        pendingQuickActions_.erase(pending);
        requeueNow(result.id, action);
    }
    advance();
}

void ProcessingQueue::sendJobEvent(const QString& event, const CompressionTaskItem& item, QVariantMap properties) {
    properties.insert(QStringLiteral("kind"), rawValueText(item.mediaKind));
    properties.insert(QStringLiteral("mode"), rawValueText(reports_.settings().universalMode));
    analytics_.track(event, properties);
}

void ProcessingQueue::recordError(const QUuid& id, const std::exception_ptr& error) {
    const qsizetype index = indexOf(id);
    if (index < 0) return;
    auto& item = items_[index];
    const auto skip = [&] {
        item.status = CompressionTaskItem::Status::skippedAlreadySmall(localized(u"status.already_compact"));
        emit itemsChanged();
        sendJobEvent(QStringLiteral("compress_skipped"), items_[index]);
    };
    const auto fail = [&](const std::exception& e) {
        item.status = CompressionTaskItem::Status::failed(failureDescription(e, filePath(item.sourceURL)));
        if (item.isFromWatchFolder) reports_.watchedFileFailed(item.sourceURL);
        emit itemsChanged();
        sendJobEvent(QStringLiteral("compress_failed"), items_[index], {{QStringLiteral("error_type"), errorTypeName(e)}});
    };
    try {
        std::rethrow_exception(error);
    } catch (const VideoCore::VideoCompressionError& e) {
        using VideoCase = VideoCore::VideoCompressionError::Case;
        if (e.errorCase() == VideoCase::outputNotSmallerThanSource) return skip();
        if (e.errorCase() == VideoCase::cancelled) {
            item.status = CompressionTaskItem::Status::failed(localized(u"status.cancelled"));
            emit itemsChanged();
            return;
        }
        fail(e);
    } catch (const VideoCore::ImageCompressionError& e) {
        if (e.errorCase() == VideoCore::ImageCompressionErrorCase::outputNotSmallerThanSource) return skip();
        fail(e);
    } catch (const VideoCore::PDFCompressionError& e) {
        if (e.errorCase() == VideoCore::PDFCompressionErrorCase::outputNotSmallerThanSource) return skip();
        fail(e);
    } catch (const VideoCore::AudioCompressionError& e) {
        if (e.errorCase() == VideoCore::AudioCompressionErrorCase::outputNotSmallerThanSource) return skip();
        fail(e);
    } catch (const std::exception& e) {
        fail(e);
    } catch (...) {
        fail(std::runtime_error("Unknown error"));
    }
}

void ProcessingQueue::cancel() {
    if (loop_) {
        loop_->cancelled = true;
        loop_->cancellation.cancel();
        loop_.reset();
    }
    setProcessing(false);
    bool changed = false;
    for (auto& item : items_) {
        if (item.status.statusCase() != Case::running) continue;
        item.status = CompressionTaskItem::Status::failed(localized(u"status.cancelled"));
        changed = true;
    }
    if (changed) emit itemsChanged();
}

void ProcessingQueue::clearCompleted() {
    QList<QUuid> removed;
    QList<CompressionTaskItem> kept;
    for (const auto& item : items_) {
        if (isWorkToDo(item))
            kept.append(item);
        else
            removed.append(item.id);
    }
    if (removed.isEmpty()) return;
    items_ = std::move(kept);
    emit itemsChanged();
    removeThumbnails(removed);
    releaseMemoryOfClearedItems();
}

// Finished items took their pictures with them; what stays behind is the thumbnail cache (up to
// 140 pictures of 640 pixels, 170 MB of photos) and the heap's free pages, several hundred MB
// after a few dozen large photos. Both are given back off the GUI thread: freeing the pictures there
// (each gives its pages back to the system) held a clear of forty photos 11-19 ms. Walking the heap
// locks it for 30-70 ms, so that walk waits until the window has laid out and drawn the emptied
// queue, which allocates as it goes.
void ProcessingQueue::releaseMemoryOfClearedItems() {
    QTimer::singleShot(memoryReleaseDelay, this, [this, pictures = thumbnailService_.takeCachedPictures()]() mutable {
        // Moved, not shared: the last holder frees them, and that must be the worker.
        startBehindTheWindow(threads_, [pictures = std::move(pictures)]() mutable {
            pictures.clear();
            VideoCore::releaseFreeMemory();
        });
    });
}

void ProcessingQueue::requeueAll() {
    if (items_.isEmpty()) return;
    for (auto& item : items_) {
        if (item.status.statusCase() == Case::running) continue;
        item.overrideQuickAction.reset();
        item.overrideDropPreset.reset();
        item.status = CompressionTaskItem::Status::queued();
        item.copiedToClipboard = false;
    }
    emit itemsChanged();
    start();
}

void ProcessingQueue::requeueWithAction(const QUuid& id, const QuickReprocessAction& action) {
    // The item's job is still out: its end would overwrite a new queued status, so the re-run
    // waits for that end.
    if (activeJob_ && activeJob_->itemId == id) {
        pendingQuickActions_.insert(id, action);
        return;
    }
    requeueNow(id, action);
}

void ProcessingQueue::requeueNow(const QUuid& id, const QuickReprocessAction& action) {
    const qsizetype index = indexOf(id);
    if (index < 0) return;
    auto& listed = items_[index];
    listed.overrideQuickAction = action;
    listed.overrideDropPreset.reset();
    listed.status = CompressionTaskItem::Status::queued();
    listed.copiedToClipboard = false;
    emit itemsChanged();
    start();
}

int ProcessingQueue::completedCount() const {
    return static_cast<int>(std::count_if(items_.cbegin(), items_.cend(), [](const auto& item) {
        return item.status.statusCase() == Case::completed;
    }));
}

std::int64_t ProcessingQueue::sessionSavedBytes() const {
    std::int64_t saved = 0;
    for (const auto& item : items_)
        if (item.compressedSizeBytes) saved += std::max<std::int64_t>(item.originalSizeBytes - *item.compressedSizeBytes, 0);
    return saved;
}

} // namespace TamsioMac
