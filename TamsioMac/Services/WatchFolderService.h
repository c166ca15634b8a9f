#pragma once

#include "TamsioMac/App/DelayScheduler.h"
#include "TamsioMac/App/FolderWatching.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
struct stat;

namespace TamsioMac {

// One watched folder. The kernel's inotify queue tells of names that appear in the folder; each
// new media file is then polled every 0.65 s on the scheduler until its size has held for three
// polls, and only then reported. The screen-capture watcher covers the desktop's screen
// recordings folder too. A folder is resolved once, when its watch starts: a link put at its path
// later is never followed.
class FolderWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{650};
    // New names a scan looks at in one turn of the event loop; thousands moved in at once are
    // looked at over the next turns.
    static constexpr int namesLookedAtPerTurn = 32;
    // Reads of one unchanged size that make a file stable: the read that first saw it and two more.
    static constexpr int stablePolls = 3;
    // The polls asked for while one event is handled share one timer: a flood's thousands of
    // files are polled by a timer per slice, not a timer each. Polls that fall due are then made
    // this many per turn of the event loop, however many timers fell due at once.
    static constexpr int pollsPerTurn = 32;

    // Restores the slot's saved folder at once.
    FolderWatcher(WatchSlot slot, DelayScheduler& scheduler, QObject* parent = nullptr);
    ~FolderWatcher() override;

    WatchSlot slot() const { return slot_; }
    const std::optional<QUrl>& folderURL() const { return folderURL_; }
    // The inotify descriptor while watching, -1 otherwise.
    int fileDescriptor() const { return fileDescriptor_; }
    bool isWatching() const { return fileDescriptor_ >= 0; }
    // Files whose stability check is running, by full path.
    std::size_t pendingCount() const { return pendingStabilityChecks_.size(); }

    QUrl detectMacOSScreenshotsFolder() const;
    // Where the desktop's screen recorder saves (GNOME): Screencasts in the XDG Videos folder. The
    // recorder makes it at its first recording, so it is covered even before it exists.
    QString screenRecordingsFolder() const;
    void saveFolder(const QUrl& url);
    void restoreSavedFolder();
    bool startWatching(bool onlyScreenCapturePatterns, FolderWatching::NewMedia onNewMedia);
    void stopWatching();
    // See FolderWatching::lookAgainWhenChanged; `path` is the reported file's full path.
    void lookAgainWhenChanged(const QString& path);

    // Takes in whatever the kernel has queued for the folder. The event loop calls it when the
    // queue becomes readable; tests call it to take the events in at a moment of their choosing.
    void processPendingEvents();

    // The preference keys of a slot: its folder's path, and the place of a bookmark, which has
    // no meaning on this system and is never written.
    static QString pathKey(WatchSlot slot);
    static QString bookmarkKey(WatchSlot slot);

private:
    struct StabilityCheck;
    struct Poll {
        QString path;
        std::weak_ptr<StabilityCheck> check;
    };
    // Held while an event is handled: the polls asked for meanwhile are scheduled together when
    // the outermost one ends.
    class PollGathering {
    public:
        explicit PollGathering(FolderWatcher& watcher);
        ~PollGathering();
        PollGathering(const PollGathering&) = delete;
        PollGathering& operator=(const PollGathering&) = delete;

    private:
        FolderWatcher& watcher_;
    };
    // What a file was when it was reported: a later look tells whether it has changed since.
    struct ReportedFile {
        MediaKind kind;
        std::int64_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
    };

    bool addFolder(const QString& folder);
    void coverScreenRecordings(const QString& mainFolder);
    void coverAwaitedFolder();
    void scanForNewFiles(const QString& folder, bool onlyScreenCapturePatterns);
    // Queues a visible name of `folder` not seen before, to be looked at in a later turn.
    void noteName(const QString& folder, const char* rawName, bool onlyScreenCapturePatterns);
    void lookAtFoundNames();
    void reportNameNotUTF8(const QString& folder, const char* rawName, MediaKind kind);
    void scheduleWhenStable(const QString& path, MediaKind kind);
    void schedulePoll(const QString& path, const std::shared_ptr<StabilityCheck>& check);
    void scheduleGatheredPolls();
    void scheduleDuePolls();
    void makeDuePolls();
    void pollStability(const QString& path, const std::shared_ptr<StabilityCheck>& check);
    int statInCoveredFolder(const QString& path, struct stat& status) const;
    int statInCoveredFolder(const QString& folder, const QByteArray& encodedName, struct stat& status) const;
    bool stillAtItsPath(const QString& folder) const;
    static QSet<QString> snapshotPaths(const QString& folder, int descriptor);

    const WatchSlot slot_;
    DelayScheduler& scheduler_;
    int fileDescriptor_ = -1;
    QSocketNotifier* source_ = nullptr;
    // Full paths of the files already seen in the covered folders.
    QSet<QString> knownFiles_;
    // Names scans found and have yet to look at, in their order.
    struct FoundName {
        QString folder;
        QByteArray rawName;
        bool onlyScreenCapturePatterns = false;
    };
    std::deque<FoundName> foundNames_;
    bool foundNamesDue_ = false;
    std::map<QString, std::shared_ptr<StabilityCheck>> pendingStabilityChecks_;
    std::vector<Poll> gatheredPolls_;
    int gatherings_ = 0;
    // Polls whose time has come, in the order they fell due.
    std::deque<Poll> duePolls_;
    bool duePollsScheduled_ = false;
    FolderWatching::NewMedia onNewMedia_;
    std::optional<QUrl> folderURL_;
    // The folders the running watch covers, by inotify watch descriptor, and its pattern flag.
    std::map<int, QString> watchedFolders_;
    // The covered folders' own descriptors, opened at the start, and their paths as the system
    // spells them, by path.
    struct OpenedFolder {
        int descriptor = -1;
        QByteArray encodedPath;
    };
    std::map<QString, OpenedFolder> folderDescriptors_;
    bool onlyScreenCapturePatterns_ = false;
    // A folder to cover once it appears, and the watch on its parent that waits for it (-1: the
    // parent is a covered folder itself, or there is nothing to wait for).
    QString awaitedFolder_;
    QString awaitedParent_;
    int awaitingWatch_ = -1;
    // Files reported by the running watch, and those of them to look at again when they change.
    std::map<QString, ReportedFile> reportedFiles_;
    QSet<QString> lookAgain_;
};

// The app's two watchers, made once by the state and kept for the whole run.
class WatchFolderService final : public FolderWatching {
public:
    explicit WatchFolderService(DelayScheduler& scheduler);

    FolderWatcher& screenCaptures() { return screenCaptures_; }
    FolderWatcher& customFolder() { return customFolder_; }
    FolderWatcher& watcher(WatchSlot slot);
    const FolderWatcher& watcher(WatchSlot slot) const;

    std::optional<QUrl> folderURL(WatchSlot slot) const override { return watcher(slot).folderURL(); }
    QUrl detectMacOSScreenshotsFolder() const override { return screenCaptures_.detectMacOSScreenshotsFolder(); }
    void saveFolder(WatchSlot slot, const QUrl& url) override { watcher(slot).saveFolder(url); }
    bool startWatching(WatchSlot slot, bool onlyScreenCapturePatterns, NewMedia onNewMedia) override {
        return watcher(slot).startWatching(onlyScreenCapturePatterns, std::move(onNewMedia));
    }
    void stopWatching(WatchSlot slot) override { watcher(slot).stopWatching(); }
    void lookAgainWhenChanged(const QUrl& file) override {
        screenCaptures_.lookAgainWhenChanged(file.toLocalFile());
        customFolder_.lookAgainWhenChanged(file.toLocalFile());
    }

private:
    FolderWatcher screenCaptures_;
    FolderWatcher customFolder_;
};

} // namespace TamsioMac
