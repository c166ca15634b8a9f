#include "TamsioMac/Services/WatchFolderService.h"

#include "TamsioMac/App/AppPreferences.h"
#include "TamsioMac/App/OutputPlacement.h"
#include "TamsioMac/Models/RawValueText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace TamsioMac {

namespace {

// Changes to the folder's list of names, and the folder's own move. File contents are not
// watched: a recording's every write would wake us. A close after writing only says that a file
// may have changed: a writer that writes in pieces closes after each one.
constexpr std::uint32_t entryEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_MOVE_SELF;
constexpr std::uint32_t contentEvents = IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO;

// Names that are never taken: hidden files, our own outputs, files still being downloaded.
bool isExcludedName(const QString& name) {
    return name.startsWith(QLatin1Char('.')) || isOutputFileName(name) ||
           name.endsWith(QLatin1String(".tmp")) || name.endsWith(QLatin1String(".part"));
}

// Calls `visit` with every name in the opened `folder` but the hidden ones, in listing order, and
// the listing's descriptor. False when the folder cannot be listed.
template <typename Visit>
bool forEachVisibleName(int folder, Visit&& visit) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return false;
    DIR* listing = ::fdopendir(listed);
    if (!listing) {
        ::close(listed);
        return false;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.') continue;
        visit(::dirfd(listing), entry->d_name);
    }
    ::closedir(listing);
    return true;
}

bool sameFolder(const QString& first, const QString& second) {
    const QString canonicalFirst = QFileInfo(first).canonicalFilePath();
    if (!canonicalFirst.isEmpty()) return canonicalFirst == QFileInfo(second).canonicalFilePath();
    return QDir::cleanPath(first) == QDir::cleanPath(second);
}

bool isUTF8(const char* name) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = decoder(QByteArrayView(name));
    return !decoder.hasError();
}

// A file's folder path and its name in that folder.
std::pair<QString, QString> splitPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return {path.left(std::max<qsizetype>(slash, 1)), path.mid(slash + 1)};
}

std::int64_t modifiedNanoseconds(const struct stat& status) {
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

} // namespace

struct FolderWatcher::StabilityCheck {
    MediaKind kind;
    // Where the file is: its covered folder, and its name there as the system spells it. Kept
    // from the start so that each of a flood's thousands of polls is a stat and nothing more.
    QString folder;
    QByteArray encodedName;
    std::int64_t lastSize = -1;
    int firstSeenAtPoll = 0;
    int polls = 0;
};

FolderWatcher::PollGathering::PollGathering(FolderWatcher& watcher) : watcher_(watcher) { ++watcher_.gatherings_; }

FolderWatcher::PollGathering::~PollGathering() {
    if (--watcher_.gatherings_ == 0) watcher_.scheduleGatheredPolls();
}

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

QString FolderWatcher::screenRecordingsFolder() const {
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return videos.isEmpty() ? QString() : QDir::cleanPath(videos + QStringLiteral("/Screencasts"));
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
    fileDescriptor_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fileDescriptor_ < 0 || !addFolder(folder)) {
        stopWatching();
        return false;
    }
    if (slot_ == WatchSlot::screenCaptures) coverScreenRecordings(folder);
    onNewMedia_ = std::move(onNewMedia);
    onlyScreenCapturePatterns_ = onlyScreenCapturePatterns;
    // Taken after the watches are in place, so a file that lands in between is either here or told.
    knownFiles_.clear();
    for (const auto& [covered, opened] : folderDescriptors_)
        knownFiles_.unite(snapshotPaths(covered, opened.descriptor));
    source_ = new QSocketNotifier(fileDescriptor_, QSocketNotifier::Read, this);
    connect(source_, &QSocketNotifier::activated, this, &FolderWatcher::processPendingEvents);
    return true;
}

// The folder is resolved once, here, and from then on reached through its descriptor, never by its
// path again: the path may be given to a link to a folder of ours that its owner cannot read. The
// kernel's watch goes on the opened folder itself.
bool FolderWatcher::addFolder(const QString& folder) {
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const QByteArray opened = "/proc/self/fd/" + QByteArray::number(descriptor);
    const int watch =
        ::inotify_add_watch(fileDescriptor_, opened.constData(), entryEvents | contentEvents | IN_ONLYDIR);
    if (watch < 0) {
        ::close(descriptor);
        return false;
    }
    watchedFolders_[watch] = folder;
    folderDescriptors_[folder] = {descriptor, QFile::encodeName(folder)};
    return true;
}

// Looks at `path` in its covered folder without following a link; errno's value on failure, ENOENT
// when the folder is no longer covered.
int FolderWatcher::statInCoveredFolder(const QString& path, struct stat& status) const {
    const auto [folder, name] = splitPath(path);
    return statInCoveredFolder(folder, QFile::encodeName(name), status);
}

int FolderWatcher::statInCoveredFolder(const QString& folder, const QByteArray& encodedName,
                                       struct stat& status) const {
    const auto covered = folderDescriptors_.find(folder);
    if (covered == folderDescriptors_.end()) return ENOENT;
    const bool looked =
        ::fstatat(covered->second.descriptor, encodedName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    return looked ? 0 : errno;
}

// A report names a file by its path, so it is made only while the folder's path still leads to
// the folder watched.
bool FolderWatcher::stillAtItsPath(const QString& folder) const {
    const auto covered = folderDescriptors_.find(folder);
    struct stat atPath {}, watched {};
    if (covered == folderDescriptors_.end() || ::stat(covered->second.encodedPath.constData(), &atPath) != 0 ||
        ::fstat(covered->second.descriptor, &watched) != 0)
        return false;
    return atPath.st_dev == watched.st_dev && atPath.st_ino == watched.st_ino;
}

// The recorder's folder may not exist yet: its parent is then watched until it appears. A parent
// that is a covered folder already has its own watch, whose events are kept (IN_MASK_ADD).
void FolderWatcher::coverScreenRecordings(const QString& mainFolder) {
    const QString recordings = screenRecordingsFolder();
    if (recordings.isEmpty() || sameFolder(recordings, mainFolder)) return;
    if (!QFileInfo(recordings).isDir()) {
        const QString parent = QFileInfo(recordings).path();
        const int watch = ::inotify_add_watch(fileDescriptor_, QFile::encodeName(parent).constData(),
                                              IN_CREATE | IN_MOVED_TO | IN_ONLYDIR | IN_MASK_ADD);
        if (watch < 0) return;
        const bool ownWatch = !watchedFolders_.count(watch);
        // Made between the look above and the watch, no event tells of it: it counts as there at the start.
        if (!QFileInfo(recordings).isDir()) {
            awaitedFolder_ = recordings;
            awaitedParent_ = parent;
            if (ownWatch) awaitingWatch_ = watch;
            return;
        }
        if (ownWatch) ::inotify_rm_watch(fileDescriptor_, watch);
    }
    addFolder(recordings);
}

// Everything in a folder that has just appeared is new.
void FolderWatcher::coverAwaitedFolder() {
    const QString folder = std::exchange(awaitedFolder_, QString());
    awaitedParent_.clear();
    if (awaitingWatch_ >= 0) ::inotify_rm_watch(fileDescriptor_, std::exchange(awaitingWatch_, -1));
    if (addFolder(folder)) scanForNewFiles(folder, onlyScreenCapturePatterns_);
}

void FolderWatcher::lookAgainWhenChanged(const QString& path) {
    const PollGathering gathering(*this);
    const auto reported = reportedFiles_.find(path);
    if (!isWatching() || reported == reportedFiles_.end()) return;
    struct stat status {};
    if (statInCoveredFolder(path, status) != 0 || !S_ISREG(status.st_mode)) return;
    // Changed between its report and now: its writer may be done already, and no event will come.
    if (status.st_size != reported->second.size || modifiedNanoseconds(status) != reported->second.modifiedNanoseconds)
        scheduleWhenStable(path, reported->second.kind);
    else
        lookAgain_.insert(path);
}

void FolderWatcher::stopWatching() {
    foundNames_.clear();
    pendingStabilityChecks_.clear();
    gatheredPolls_.clear();
    duePolls_.clear();
    lookAgain_.clear();
    reportedFiles_.clear();
    watchedFolders_.clear();
    for (const auto& [folder, opened] : folderDescriptors_) ::close(opened.descriptor);
    folderDescriptors_.clear();
    awaitedFolder_.clear();
    awaitedParent_.clear();
    awaitingWatch_ = -1;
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
    const PollGathering gathering(*this);
    QSet<QString> changedFolders;
    // The names the kernel told of, by folder: a flood of thousands is taken in from the events
    // alone, where listing the folder again for each batch would cost its whole size each time.
    std::vector<std::pair<QString, QByteArray>> appearedNames;
    QStringList changedFiles;
    bool awaitedAppeared = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = ::read(fileDescriptor_, buffer, sizeof buffer);
        if (length <= 0) break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // An overflowed queue lost names: a scan of every folder finds them again.
            if (event->mask & IN_Q_OVERFLOW) {
                for (const auto& [watch, folder] : watchedFolders_) changedFolders.insert(folder);
                awaitedAppeared |= !awaitedFolder_.isEmpty() && QFileInfo(awaitedFolder_).isDir();
                continue;
            }
            const auto covered = watchedFolders_.find(event->wd);
            const QString folder = covered != watchedFolders_.end() ? covered->second
                                   : event->wd == awaitingWatch_   ? awaitedParent_
                                                                   : QString();
            if (folder.isEmpty() || event->len == 0) {
                if (covered != watchedFolders_.end() && (event->mask & entryEvents)) changedFolders.insert(folder);
                continue;
            }
            const QString path = folder + QLatin1Char('/') + QFile::decodeName(event->name);
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && !awaitedFolder_.isEmpty() &&
                sameFolder(path, awaitedFolder_))
                awaitedAppeared = true;
            if (covered == watchedFolders_.end()) continue;
            if (event->mask & (IN_CREATE | IN_MOVED_TO)) appearedNames.emplace_back(folder, QByteArray(event->name));
            if (event->mask & contentEvents) changedFiles.append(path);
        }
    }
    if (awaitedAppeared) coverAwaitedFolder();
    for (const QString& folder : changedFolders) scanForNewFiles(folder, onlyScreenCapturePatterns_);
    for (const auto& [folder, rawName] : appearedNames) noteName(folder, rawName.constData(), onlyScreenCapturePatterns_);
    if (!appearedNames.empty()) lookAtFoundNames();
    for (const QString& path : changedFiles) {
        const auto reported = reportedFiles_.find(path);
        if (reported != reportedFiles_.end() && lookAgain_.remove(path)) scheduleWhenStable(path, reported->second.kind);
    }
}

QSet<QString> FolderWatcher::snapshotPaths(const QString& folder, int descriptor) {
    QSet<QString> paths;
    forEachVisibleName(descriptor,
                       [&](int, const char* name) { paths.insert(folder + QLatin1Char('/') + QFile::decodeName(name)); });
    return paths;
}

void FolderWatcher::scanForNewFiles(const QString& folder, bool onlyScreenCapturePatterns) {
    const auto covered = folderDescriptors_.find(folder);
    if (covered == folderDescriptors_.end()) return;
    forEachVisibleName(covered->second.descriptor,
                       [&](int, const char* rawName) { noteName(folder, rawName, onlyScreenCapturePatterns); });
    lookAtFoundNames();
}

void FolderWatcher::noteName(const QString& folder, const char* rawName, bool onlyScreenCapturePatterns) {
    if (rawName[0] == '.') return;
    const QString path = folder + QLatin1Char('/') + QFile::decodeName(rawName);
    if (knownFiles_.contains(path)) return;
    knownFiles_.insert(path);
    foundNames_.push_back({folder, QByteArray(rawName), onlyScreenCapturePatterns});
}

void FolderWatcher::lookAtFoundNames() {
    const PollGathering gathering(*this);
    for (int looked = 0; looked < namesLookedAtPerTurn && !foundNames_.empty(); ++looked) {
        const FoundName found = std::move(foundNames_.front());
        foundNames_.pop_front();
        const auto covered = folderDescriptors_.find(found.folder);
        if (covered == folderDescriptors_.end()) continue;
        const QString name = QFile::decodeName(found.rawName);
        if (isExcludedName(name)) continue;
        const QString path = found.folder + QLatin1Char('/') + name;
        const std::optional<MediaKind> kind = detectMediaKind(QUrl::fromLocalFile(path));
        if (!kind) continue;
        if (found.onlyScreenCapturePatterns && (*kind == MediaKind::pdf || *kind == MediaKind::audio)) continue;
        // Only a plain file of this folder: a link may lead anywhere, and reading a pipe or a
        // device would never end.
        struct stat status {};
        if (::fstatat(covered->second.descriptor, found.rawName.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        if (!isUTF8(found.rawName.constData())) {
            reportNameNotUTF8(found.folder, found.rawName.constData(), *kind);
            continue;
        }
        scheduleWhenStable(path, *kind);
    }
    if (foundNames_.empty() || foundNamesDue_) return;
    foundNamesDue_ = true;
    scheduler_.schedule(std::chrono::milliseconds(0), this, [this] {
        foundNamesDue_ = false;
        lookAtFoundNames();
    });
}

// Its path, read as text, leads nowhere: the file is told at once, by a URL that keeps its bytes,
// so that the user hears why it is not taken.
void FolderWatcher::reportNameNotUTF8(const QString& folder, const char* rawName, MediaKind kind) {
    const QByteArray path = QFile::encodeName(folder) + '/' + rawName;
    const QUrl url(QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/")));
    const FolderWatching::NewMedia report = onNewMedia_;
    if (report) report(url, kind);
}

void FolderWatcher::scheduleWhenStable(const QString& path, MediaKind kind) {
    auto check = std::make_shared<StabilityCheck>();
    check->kind = kind;
    const auto [folder, name] = splitPath(path);
    check->folder = folder;
    check->encodedName = QFile::encodeName(name);
    // Replaces any earlier check of the path, whose pending poll then finds itself outdated.
    pendingStabilityChecks_[path] = check;
    schedulePoll(path, check);
}

void FolderWatcher::schedulePoll(const QString& path, const std::shared_ptr<StabilityCheck>& check) {
    gatheredPolls_.push_back({path, check});
    if (gatherings_ == 0) scheduleGatheredPolls();
}

void FolderWatcher::scheduleGatheredPolls() {
    if (gatheredPolls_.empty()) return;
    scheduler_.schedule(pollInterval, this, [this, polls = std::exchange(gatheredPolls_, {})] {
        duePolls_.insert(duePolls_.end(), polls.begin(), polls.end());
        scheduleDuePolls();
    });
}

void FolderWatcher::scheduleDuePolls() {
    if (duePolls_.empty() || duePollsScheduled_) return;
    duePollsScheduled_ = true;
    scheduler_.schedule(std::chrono::milliseconds(0), this, [this] {
        duePollsScheduled_ = false;
        makeDuePolls();
    });
}

void FolderWatcher::makeDuePolls() {
    const PollGathering gathering(*this);
    for (int made = 0; made < pollsPerTurn && !duePolls_.empty(); ++made) {
        const Poll poll = std::move(duePolls_.front());
        duePolls_.pop_front();
        if (const auto check = poll.check.lock()) pollStability(poll.path, check);
    }
    scheduleDuePolls();
}

// A file is reported once the same positive size has been read on three polls in a row, whether
// or not its writer has closed it meanwhile. One that keeps changing is polled for as long as it
// changes: a long recording is never taken while it is still being written.
void FolderWatcher::pollStability(const QString& path, const std::shared_ptr<StabilityCheck>& check) {
    const auto entry = pendingStabilityChecks_.find(path);
    if (entry == pendingStabilityChecks_.end() || entry->second != check) return;
    const int poll = ++check->polls;

    struct stat status {};
    std::int64_t size = 0;
    if (const int problem = statInCoveredFolder(check->folder, check->encodedName, status); problem == 0) {
        if (!S_ISREG(status.st_mode)) {
            pendingStabilityChecks_.erase(entry);
            return;
        }
        size = status.st_size;
    } else if (problem == ENOENT || problem == ENOTDIR) {
        pendingStabilityChecks_.erase(entry);
        return;
    }

    bool stable = false;
    if (size > 0 && size == check->lastSize) {
        stable = poll == check->firstSeenAtPoll + stablePolls - 1;
    } else {
        check->lastSize = size;
        check->firstSeenAtPoll = poll;
    }
    if (!stable) return schedulePoll(path, check);
    pendingStabilityChecks_.erase(entry);
    if (!stillAtItsPath(check->folder)) return;
    reportedFiles_[path] = ReportedFile{check->kind, size, modifiedNanoseconds(status)};
    // A copy: the callback may stop or restart this watcher.
    const FolderWatching::NewMedia report = onNewMedia_;
    if (report) report(QUrl::fromLocalFile(path), check->kind);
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
