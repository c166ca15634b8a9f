#include "TamsioMac/Services/WatchFolderService.h"

#include "TamsioMac/App/AppPreferences.h"
#include "TamsioMac/App/OutputPlacement.h"
#include "TamsioMac/Models/RawValueText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace TamsioMac {

namespace {

// Changes to the folder's list of names, and the folder's own move. File contents are not
// watched: a recording's every write would wake us.
constexpr std::uint32_t entryEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_MOVE_SELF;

// Names that are never taken: hidden files, our own outputs, files still being downloaded.
bool isExcludedName(const QString& name) {
    return name.startsWith(QLatin1Char('.')) || isOutputFileName(name) ||
           name.endsWith(QLatin1String(".tmp")) || name.endsWith(QLatin1String(".part"));
}

// Calls `visit` with every name in the folder but the hidden ones, in listing order, and the
// open directory's descriptor. False when the folder cannot be listed.
template <typename Visit>
bool forEachVisibleName(const QString& folder, Visit&& visit) {
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing) return false;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.') continue;
        visit(::dirfd(listing), entry->d_name);
    }
    ::closedir(listing);
    return true;
}

} // namespace

struct FolderWatcher::StabilityCheck {
    MediaKind kind;
    std::int64_t lastSize = -1;
    int firstSeenAtPoll = 0;
    int polls = 0;
    // The size when its writer last closed the file, until the size moves on from it.
    std::optional<std::int64_t> sizeWhenClosed;
};

FolderWatcher::FolderWatcher(WatchSlot slot, DelayScheduler& scheduler, QObject* parent)
    : QObject(parent), slot_(slot), scheduler_(scheduler) {
    restoreSavedFolder();
}

FolderWatcher::~FolderWatcher() { stopWatching(); }

QString FolderWatcher::pathKey(WatchSlot slot) {
    return QStringLiteral("tamsio.mac.watch.") + rawValueText(slot) + QStringLiteral(".directPath");
}

QString FolderWatcher::bookmarkKey(WatchSlot slot) {
    return QStringLiteral("tamsio.mac.watch.") + rawValueText(slot) + QStringLiteral(".bookmark");
}

QUrl FolderWatcher::detectMacOSScreenshotsFolder() const {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty()) {
        const QString screenshots = QDir(pictures).filePath(QStringLiteral("Screenshots"));
        if (QFileInfo(screenshots).isDir()) return QUrl::fromLocalFile(screenshots);
        if (QFileInfo(pictures).isDir()) return QUrl::fromLocalFile(pictures);
    }
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) desktop = QDir::home().filePath(QStringLiteral("Desktop"));
    return QUrl::fromLocalFile(desktop);
}

void FolderWatcher::saveFolder(const QUrl& url) {
    folderURL_ = url;
    auto preferences = openPreferences();
    preferences->setValue(pathKey(slot_), QDir::cleanPath(url.toLocalFile()));
    preferences->sync();
}

// A folder is remembered by its path alone; the bookmark key can hold nothing usable here, so a
// custom folder whose path has gone stays unchosen.
void FolderWatcher::restoreSavedFolder() {
    const QString path = openPreferences()->value(pathKey(slot_)).toString();
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        folderURL_ = QUrl::fromLocalFile(path);
        return;
    }
    if (slot_ == WatchSlot::screenCaptures) folderURL_ = detectMacOSScreenshotsFolder();
}

bool FolderWatcher::startWatching(bool onlyScreenCapturePatterns, FolderWatching::NewMedia onNewMedia) {
    stopWatching();
    if (!folderURL_) return false;
    const QString folder = QDir::cleanPath(folderURL_->toLocalFile());
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) return false;
    if (::inotify_add_watch(descriptor, QFile::encodeName(folder).constData(), entryEvents | IN_CLOSE_WRITE | IN_ONLYDIR) <
        0) {
        ::close(descriptor);
        return false;
    }
    fileDescriptor_ = descriptor;
    onNewMedia_ = std::move(onNewMedia);
    watchedFolder_ = folder;
    onlyScreenCapturePatterns_ = onlyScreenCapturePatterns;
    // Taken after the watch is in place, so a file that lands in between is either here or told.
    knownFiles_ = snapshotFilenames(folder);
    source_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(source_, &QSocketNotifier::activated, this, &FolderWatcher::processPendingEvents);
    return true;
}

void FolderWatcher::stopWatching() {
    pendingStabilityChecks_.clear();
    if (source_) {
        // Possibly called from within its own signal: let it go once that has returned.
        source_->setEnabled(false);
        source_->deleteLater();
        source_ = nullptr;
    }
    if (fileDescriptor_ >= 0) ::close(fileDescriptor_);
    fileDescriptor_ = -1;
}

void FolderWatcher::processPendingEvents() {
    if (fileDescriptor_ < 0) return;
    bool listChanged = false;
    QStringList closed;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = ::read(fileDescriptor_, buffer, sizeof buffer);
        if (length <= 0) break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // An overflowed queue lost names: a scan finds them again.
            if (event->mask & (entryEvents | IN_Q_OVERFLOW)) listChanged = true;
            if ((event->mask & IN_CLOSE_WRITE) && event->len > 0) closed.append(QFile::decodeName(event->name));
        }
    }
    // The scan first: a file made and closed within one batch is then already being checked.
    if (listChanged) scanForNewFiles(watchedFolder_, onlyScreenCapturePatterns_);
    for (const QString& name : closed) writerClosed(watchedFolder_ + QLatin1Char('/') + name);
}

QSet<QString> FolderWatcher::snapshotFilenames(const QString& folder) {
    QSet<QString> names;
    forEachVisibleName(folder, [&](int, const char* name) { names.insert(QFile::decodeName(name)); });
    return names;
}

void FolderWatcher::scanForNewFiles(const QString& folder, bool onlyScreenCapturePatterns) {
    forEachVisibleName(folder, [&](int listing, const char* rawName) {
        const QString name = QFile::decodeName(rawName);
        if (knownFiles_.contains(name)) return;
        knownFiles_.insert(name);
        if (isExcludedName(name)) return;
        const QString path = folder + QLatin1Char('/') + name;
        const std::optional<MediaKind> kind = detectMediaKind(QUrl::fromLocalFile(path));
        if (!kind) return;
        if (onlyScreenCapturePatterns && (*kind == MediaKind::pdf || *kind == MediaKind::audio)) return;
        // Only a plain file of this folder: a link may lead anywhere, and reading a pipe or a
        // device would never end.
        struct stat status {};
        if (::fstatat(listing, rawName, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) return;
        scheduleWhenStable(path, *kind);
    });
}

void FolderWatcher::scheduleWhenStable(const QString& path, MediaKind kind) {
    auto check = std::make_shared<StabilityCheck>();
    check->kind = kind;
    // Replaces any earlier check of the path, whose pending poll then finds itself outdated.
    pendingStabilityChecks_[path] = check;
    schedulePoll(path, check);
}

void FolderWatcher::schedulePoll(const QString& path, const std::shared_ptr<StabilityCheck>& check) {
    scheduler_.schedule(pollInterval, this, [this, path, weak = std::weak_ptr<StabilityCheck>(check)] {
        if (const auto check = weak.lock()) pollStability(path, check);
    });
}

// A file is reported once the same positive size has been read on three polls in a row, or once
// its writer has closed it and its size has not moved since. One that keeps changing is polled
// for as long as it changes: a long recording is never taken while it is still being written.
void FolderWatcher::pollStability(const QString& path, const std::shared_ptr<StabilityCheck>& check) {
    const auto entry = pendingStabilityChecks_.find(path);
    if (entry == pendingStabilityChecks_.end() || entry->second != check) return;
    const int poll = ++check->polls;

    struct stat status {};
    std::int64_t size = 0;
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            pendingStabilityChecks_.erase(entry);
            return;
        }
        size = status.st_size;
    } else if (errno == ENOENT || errno == ENOTDIR) {
        pendingStabilityChecks_.erase(entry);
        return;
    }

    bool stable = false;
    if (check->sizeWhenClosed && size > 0 && size == *check->sizeWhenClosed) {
        stable = true;
    } else {
        // Written to again since it was closed, or emptied: back to watching the size.
        check->sizeWhenClosed.reset();
        if (size > 0 && size == check->lastSize) {
            stable = poll == check->firstSeenAtPoll + stablePolls - 1;
        } else {
            check->lastSize = size;
            check->firstSeenAtPoll = poll;
        }
    }
    if (!stable) return schedulePoll(path, check);
    pendingStabilityChecks_.erase(entry);
    // A copy: the callback may stop or restart this watcher.
    const FolderWatching::NewMedia report = onNewMedia_;
    if (report) report(QUrl::fromLocalFile(path), check->kind);
}

void FolderWatcher::writerClosed(const QString& path) {
    const auto entry = pendingStabilityChecks_.find(path);
    if (entry == pendingStabilityChecks_.end()) return;
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode))
        entry->second->sizeWhenClosed = status.st_size;
}

WatchFolderService::WatchFolderService(DelayScheduler& scheduler)
    : screenCaptures_(WatchSlot::screenCaptures, scheduler), customFolder_(WatchSlot::customFolder, scheduler) {}

FolderWatcher& WatchFolderService::watcher(WatchSlot slot) {
    return slot == WatchSlot::screenCaptures ? screenCaptures_ : customFolder_;
}

const FolderWatcher& WatchFolderService::watcher(WatchSlot slot) const {
    return slot == WatchSlot::screenCaptures ? screenCaptures_ : customFolder_;
}

} // namespace TamsioMac
