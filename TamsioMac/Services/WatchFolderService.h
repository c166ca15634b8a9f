#pragma once

#include "TamsioMac/App/DelayScheduler.h"
#include "TamsioMac/Services/FolderWatching.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace TamsioMac {

// One watched folder. The kernel's inotify queue tells of names that appear in the folder and of
// files whose writer closed them; each new media file is then polled every 0.65 s on the
// scheduler until its writer is done with it, and only then reported.
class FolderWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{650};
    // Reads of one unchanged size that make a file stable: the read that first saw it and two more.
    static constexpr int stablePolls = 3;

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
    void saveFolder(const QUrl& url);
    void restoreSavedFolder();
    bool startWatching(bool onlyScreenCapturePatterns, FolderWatching::NewMedia onNewMedia);
    void stopWatching();

    // Takes in whatever the kernel has queued for the folder. The event loop calls it when the
    // queue becomes readable; tests call it to take the events in at a moment of their choosing.
    void processPendingEvents();

    // The preference keys of a slot: its folder's path, and the place of a bookmark, which has
    // no meaning on this system and is never written.
    static QString pathKey(WatchSlot slot);
    static QString bookmarkKey(WatchSlot slot);

private:
    struct StabilityCheck;

    void scanForNewFiles(const QString& folder, bool onlyScreenCapturePatterns);
    void scheduleWhenStable(const QString& path, MediaKind kind);
    void schedulePoll(const QString& path, const std::shared_ptr<StabilityCheck>& check);
    void pollStability(const QString& path, const std::shared_ptr<StabilityCheck>& check);
    void writerClosed(const QString& path);
    static QSet<QString> snapshotFilenames(const QString& folder);

    const WatchSlot slot_;
    DelayScheduler& scheduler_;
    int fileDescriptor_ = -1;
    QSocketNotifier* source_ = nullptr;
    QSet<QString> knownFiles_;
    std::map<QString, std::shared_ptr<StabilityCheck>> pendingStabilityChecks_;
    FolderWatching::NewMedia onNewMedia_;
    std::optional<QUrl> folderURL_;
    // The folder and pattern flag of the running watch, as they were when it started.
    QString watchedFolder_;
    bool onlyScreenCapturePatterns_ = false;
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

private:
    FolderWatcher screenCaptures_;
    FolderWatcher customFolder_;
};

} // namespace TamsioMac
