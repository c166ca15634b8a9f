// The processing queue: one loop that hands the oldest queued item to a job off the GUI thread,
// records its outcome when it comes back, and takes the next.
#include "TamsioMac/App/MacAppState.h"

#include "TamsioMac/App/OutputPlacement.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/RawValueText.h"
#include "VideoCore/Audio/AudioCompressionError.h"
#include "VideoCore/Image/ImageCompressionError.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/PDF/PDFCompressionError.h"
#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/System/LargeAllocationReuse.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>
#include <typeinfo>

namespace TamsioMac {

struct MacAppState::QueueLoop {
    bool cancelled = false;
    VideoCore::CancellationToken cancellation;
};

struct MacAppState::JobResult {
    QUuid id;
    quint64 run = 0;
    std::optional<JobOutcome> outcome;
    PlacedOutput placed;
    std::exception_ptr error;
};

namespace {

// Runs `work` on the GUI thread later, unless the state is gone by then.
template <typename Work>
void onGUIThread(const QPointer<MacAppState>& state, Work&& work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state, work = std::forward<Work>(work)]() mutable {
            if (state) work(*state);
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

} // namespace

RequestSettings MacAppState::requestSettings() const {
    return {universalMode(), targetMBPick(), customTargetMB(), archivePreset(), videoCodec(), resolutionCap(),
            preserve60FPS(), stripGPSOnShare(), preferLosslessMOVRemux(), imagePreset(), imageOutputFormat(),
            pdfPreset(), audioPreset()};
}

void MacAppState::startQueueIfNeeded() {
    if (isProcessingQueue_) return;
    setIsProcessingQueue(true);
    queueTask_ = std::make_shared<QueueLoop>();
    // Like a task of its own: the loop begins once the caller has returned to the event loop.
    QMetaObject::invokeMethod(this, &MacAppState::advanceQueue, Qt::QueuedConnection);
}

void MacAppState::advanceQueue() {
    // One job at a time: a stopped loop's last job still running holds the next start back until
    // it ends, and its end then carries on with the new loop.
    if (activeJob_ || !queueTask_ || queueTask_->cancelled || !isProcessingQueue_) return;
    for (qsizetype index = items_.size() - 1; index >= 0; --index) {
        if (items_[index].status.statusCase() == CompressionTaskItem::Status::Case::queued) {
            processItem(items_[index].id);
            return;
        }
    }
    setIsProcessingQueue(false);
}

void MacAppState::processItem(const QUuid& id) {
    const qsizetype index = indexOfItem(id);
    if (index < 0) return;
    items_[index].status = CompressionTaskItem::Status::running(0.05);
    emit itemsChanged();

    auto job = std::make_shared<const PreparedJob>(prepareJob(items_[index], requestSettings()));
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    PlacementFolders folders{outputStrategy(), VideoCore::temporaryDirectory(), std::nullopt};
    if (!downloads.isEmpty()) folders.downloadsFolder = filePath(QUrl::fromLocalFile(downloads));

    const quint64 run = ++lastRun_;
    activeJob_ = ActiveJob{id, run};
    const QPointer<MacAppState> state(this);
    VideoCore::ProgressCallback onProgress;
    if (job->call != PreparedJob::Call::image)
        onProgress = [state, id, run](double value) {
            onGUIThread(state, [id, run, value](MacAppState& s) { s.applyProgress(id, run, value); });
        };
    EngineSet engines{videoCompressor_, imageCompressor_, pdfCompressor_, audioCompressor_};
    jobThreads().start(
        [state, id, run, job, folders, engines, onProgress, cancellation = queueTask_->cancellation] {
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
            onGUIThread(state, [result = std::move(result)](MacAppState& s) { s.finishJob(result); });
        });
}

void MacAppState::applyProgress(const QUuid& id, quint64 run, double value) {
    // Only the running run of this item: a late report must not revive a finished or stopped item.
    if (!activeJob_ || activeJob_->itemId != id || activeJob_->run != run) return;
    const qsizetype index = indexOfItem(id);
    if (index < 0 || items_[index].status.statusCase() != CompressionTaskItem::Status::Case::running) return;
    items_[index].status = CompressionTaskItem::Status::running(value);
    emit itemsChanged();
}

void MacAppState::finishJob(const JobResult& result) {
    if (activeJob_ && activeJob_->run == result.run) activeJob_.reset();
    // A stopped run ends late. When its item was queued again meanwhile (re-run all), the end
    // belongs to a run that is no longer the item's: recording it would overwrite the queued
    // status and the new run would never happen. Nor is the end of an item that has left the list
    // (cleared after a stop) recorded.
    const qsizetype index = indexOfItem(result.id);
    const bool recordable =
        index >= 0 && items_[index].status.statusCase() != CompressionTaskItem::Status::Case::queued;
    if (result.outcome && !recordable) {
        // No card would ever show this output: left in place it would be a stray "_vesk" file.
        std::error_code ignored;
        std::filesystem::remove(result.placed.location, ignored);
    } else if (result.outcome) {
        const auto& outcome = *result.outcome;
        if (result.placed.stayedInTemporaryFolder)
            setBannerNotice(localizedFormat(u"notice.output_not_moved",
                                            QFile::decodeName(QByteArray::fromStdString(result.placed.location.string()))));
        updateCompletedItem(result.id, fileURL(result.placed.location), outcome.compressedBytes, outcome.elapsedSeconds,
                            outcome.badge, outcome.appliedAction, outcome.hadGPS, outcome.strippedGPS);
    } else if (recordable) {
        mapJobError(result.id, result.error);
    }
    if (const auto pending = pendingQuickActions_.find(result.id); pending != pendingQuickActions_.end()) {
        const QuickReprocessAction action = *pending;
        pendingQuickActions_.erase(pending);
        requeueForQuickAction(result.id, action);
    }
    advanceQueue();
}

void MacAppState::sendJobEvent(const QString& event, const CompressionTaskItem& item, QVariantMap properties) {
    properties.insert(QStringLiteral("kind"), rawValueText(item.mediaKind));
    properties.insert(QStringLiteral("mode"), rawValueText(universalMode()));
    services_.analytics->track(event, properties);
}

void MacAppState::mapJobError(const QUuid& id, const std::exception_ptr& error) {
    const qsizetype index = indexOfItem(id);
    if (index < 0) return;
    auto& item = items_[index];
    const auto skip = [&] {
        item.status = CompressionTaskItem::Status::skippedAlreadySmall(localized(u"status.already_compact"));
        emit itemsChanged();
        sendJobEvent(QStringLiteral("compress_skipped"), items_[index]);
    };
    const auto fail = [&](const std::exception& e) {
        item.status = CompressionTaskItem::Status::failed(failureDescription(e, filePath(item.sourceURL)));
        // A watched file may have been taken before its writer was done; once it is finished it
        // gets another chance.
        if (item.isFromWatchFolder) watchFolder_->lookAgainWhenChanged(item.sourceURL);
        emit itemsChanged();
        sendJobEvent(QStringLiteral("compress_failed"), items_[index], {{QStringLiteral("error_type"), errorTypeName(e)}});
    };
    try {
        std::rethrow_exception(error);
    } catch (const VideoCore::VideoCompressionError& e) {
        using Case = VideoCore::VideoCompressionError::Case;
        if (e.errorCase() == Case::outputNotSmallerThanSource) return skip();
        if (e.errorCase() == Case::cancelled) {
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

void MacAppState::cancelQueue() {
    if (queueTask_) {
        queueTask_->cancelled = true;
        queueTask_->cancellation.cancel();
        queueTask_.reset();
    }
    setIsProcessingQueue(false);
    bool changed = false;
    for (auto& item : items_) {
        if (item.status.statusCase() != CompressionTaskItem::Status::Case::running) continue;
        item.status = CompressionTaskItem::Status::failed(localized(u"status.cancelled"));
        changed = true;
    }
    if (changed) emit itemsChanged();
}

QThreadPool& MacAppState::jobThreads() {
    // One job of each kind may run at once, none waiting for another. As with the shared pool, the
    // application waits for the jobs still running when it ends.
    static QThreadPool pool;
    static const bool prepared = [] {
        pool.setMaxThreadCount(3);
        qAddPostRoutine([] { pool.waitForDone(); });
        return true;
    }();
    Q_UNUSED(prepared);
    return pool;
}

void MacAppState::clearCompleted() {
    QList<QUuid> removed;
    QList<CompressionTaskItem> kept;
    for (const auto& item : items_) {
        const auto statusCase = item.status.statusCase();
        if (statusCase == CompressionTaskItem::Status::Case::queued || statusCase == CompressionTaskItem::Status::Case::running)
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
// after a few dozen large photos. Both are given back, the heap's off the GUI thread, where
// walking it would stall a frame.
void MacAppState::releaseMemoryOfClearedItems() {
    services_.thumbnails->dropCachedPictures();
    jobThreads().start([] { VideoCore::releaseFreeMemory(); });
}

void MacAppState::recompressAllWithCurrentSettings() {
    if (items_.isEmpty()) return;
    for (auto& item : items_) {
        if (item.status.statusCase() == CompressionTaskItem::Status::Case::running) continue;
        item.overrideQuickAction.reset();
        item.overrideDropPreset.reset();
        item.status = CompressionTaskItem::Status::queued();
        item.copiedToClipboard = false;
    }
    emit itemsChanged();
    startQueueIfNeeded();
}

int MacAppState::completedCount() const {
    return static_cast<int>(std::count_if(items_.cbegin(), items_.cend(), [](const auto& item) {
        return item.status.statusCase() == CompressionTaskItem::Status::Case::completed;
    }));
}

std::int64_t MacAppState::sessionSavedBytes() const {
    std::int64_t saved = 0;
    for (const auto& item : items_)
        if (item.compressedSizeBytes) saved += std::max<std::int64_t>(item.originalSizeBytes - *item.compressedSizeBytes, 0);
    return saved;
}

} // namespace TamsioMac
