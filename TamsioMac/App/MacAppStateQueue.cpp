// The state's side of the processing queue (ProcessingQueue): the settings a job starts with,
// what a success means beyond its status, and the queue's operations under their own names.
#include "TamsioMac/App/MacAppState.h"

#include "TamsioMac/App/BackgroundWork.h"
#include "TamsioMac/Models/AppStrings.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace TamsioMac {

void MacAppState::connectQueue() {
    connect(&queue_, &ProcessingQueue::itemsChanged, this, &MacAppState::itemsChanged);
    connect(&queue_, &ProcessingQueue::thumbnailsChanged, this, &MacAppState::thumbnailsChanged);
    connect(&queue_, &ProcessingQueue::processingChanged, this, &MacAppState::isProcessingQueueChanged);
}

ProcessingQueue::JobReports MacAppState::queueReports() {
    return {[this] { return requestSettings(); },
            [this] { return outputStrategy(); },
            [this](const QUuid& id, const JobOutcome& outcome, const PlacedOutput& placed) {
                recordSuccess(id, outcome, placed);
            },
            [this](const QUrl& source) { watchFolder_->lookAgainWhenChanged(source); }};
}

RequestSettings MacAppState::requestSettings() const { return settings_; }

void MacAppState::recordSuccess(const QUuid& id, const JobOutcome& outcome, const PlacedOutput& placed) {
    if (placed.stayedInTemporaryFolder)
        setBannerNotice(localizedFormat(u"notice.output_not_moved",
                                        QFile::decodeName(QByteArray::fromStdString(placed.location.string()))));
    updateCompletedItem(id, fileURL(placed.location), outcome.compressedBytes, outcome.elapsedSeconds, outcome.badge,
                        outcome.appliedAction, outcome.hadGPS, outcome.strippedGPS);
}

void MacAppState::startQueueIfNeeded() { queue_.start(); }
void MacAppState::cancelQueue() { queue_.cancel(); }
void MacAppState::clearCompleted() { queue_.clearCompleted(); }
void MacAppState::recompressAllWithCurrentSettings() { queue_.requeueAll(); }
int MacAppState::completedCount() const { return queue_.completedCount(); }
std::int64_t MacAppState::sessionSavedBytes() const { return queue_.sessionSavedBytes(); }

int MacAppState::imageThreadsPerOperation() { return std::max(1, QThread::idealThreadCount() / 2); }

QThreadPool& MacAppState::jobThreads() {
    // One job of each kind may run at once, none waiting for another. As with the shared pool, the
    // application waits for the jobs still running when it ends.
    static QThreadPool pool;
    static const bool prepared = [] {
        pool.setMaxThreadCount(3);
        qAddPostRoutine([] { pool.waitForDone(); });
        // Made with the app's state, not by the first drop.
        startThreadsAhead(pool);
        return true;
    }();
    Q_UNUSED(prepared);
    return pool;
}

} // namespace TamsioMac
