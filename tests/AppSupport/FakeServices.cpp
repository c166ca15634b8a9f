/*
 * Out-of-line members of the recording doubles, the preferences reset and ManualScheduler. The
 * recorders count calls and return the answers the test put in. services() wires the three
 * recording members into otherwise inactive services. ManualScheduler stores each job with an
 * absolute due time and runs it only when advance moves the clock past it.
 */
#include "AppSupport/FakeServices.h"

#include "TamsioMac/App/AppPreferences.h"

namespace TamsioTest {

int RecordingAnalytics::count(const QString& event) const {
    int found = 0;
    // Each matching event adds the bool's value of 1.
    for (const auto& sent : events) found += sent.first == event;
    return found;
}

QList<QUrl> RecordingOpenPanel::chooseFiles(const QStringList& extensions) {
    ++fileRequests;
    // Overwritten on every call, so it holds the last panel's extensions.
    offered = extensions;
    return answer;
}

QList<QUrl> RecordingOpenPanel::chooseFolder() {
    ++folderRequests;
    return answer;
}

std::optional<QUrl> RecordingOpenPanel::chooseWatchFolder(const QString& prompt, const QString& message,
                                                          const std::optional<QUrl>& startFolder) {
    watchFolderRequests.append({prompt, message, startFolder});
    return watchFolderAnswer;
}

void RecordingClipboard::startMonitoring(DetectedMedia onDetectedMedia) {
    ++record_.starts;
    // Replaces any earlier callback; stopMonitoring counts the stop but leaves the callback in
    // place.
    record_.onDetectedMedia = std::move(onDetectedMedia);
}

// The returned services hold pointers into this object, so it must outlive them.
TamsioMac::MacAppServices FakeServices::services() {
    auto services = TamsioMac::MacAppServices::inactive();
    services.analytics = &analytics;
    services.windows = &windows;
    services.colorScheme = &colorScheme;
    return services;
}

std::unique_ptr<QSettings> clearedPreferences() {
    // No write of an earlier test lands after the clear.
    TamsioMac::waitForStoredPreferences();
    auto preferences = TamsioMac::openPreferences();
    preferences->clear();
    preferences->sync();
    return preferences;
}

} // namespace TamsioTest

namespace TamsioTest {

// The due time is absolute; a zero delay runs on the next advance, even advance(0).
void ManualScheduler::schedule(std::chrono::milliseconds delay, const QObject* context, std::function<void()> work) {
    jobs_.push_back({now_ + delay, context, std::move(work)});
}

// Each round picks the earliest due job by a linear scan, and ties go to the job scheduled first.
// The job is erased before it runs, so its work can schedule more; those jobs are measured from
// its due time and run in this same call if they fall due. A job whose context has been destroyed
// is dropped unrun. For example, with jobs at 50 and 100, advance(120) runs both in that order and
// leaves the clock at 120.
void ManualScheduler::advance(std::chrono::milliseconds by) {
    const auto until = now_ + by;
    for (;;) {
        auto next = jobs_.end();
        for (auto job = jobs_.begin(); job != jobs_.end(); ++job)
            if (job->due <= until && (next == jobs_.end() || job->due < next->due)) next = job;
        if (next == jobs_.end()) break;
        Job job = std::move(*next);
        jobs_.erase(next);
        now_ = job.due;
        if (job.context) job.work();
    }
    now_ = until;
}

} // namespace TamsioTest
