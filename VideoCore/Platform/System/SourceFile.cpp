/*
 * Opens input files read-only as shared SourceFile objects and turns failures into SourceFileError
 * messages aimed at the user. A file is checked to be regular by a look before the open and by
 * fstat after it, since the name can change between the two. A process-wide list of held sources
 * lets open() and fileSize() hand back the already open file for a path instead of touching the
 * name again.
 */
#include "VideoCore/Platform/System/SourceFile.h"

#include "VideoCore/Platform/System/SystemCall.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace VideoCore {

namespace {

// A path over the system's limit is shown by its start: the whole would bury the message.
constexpr std::size_t shownPathBytes = 96;

// For example, a 200-byte path is shown as its first 96 bytes followed by "...".
std::string shownPath(const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (text.size() <= shownPathBytes) return text;
    return text.substr(0, shownPathBytes) + "...";
}

std::string kindProblem(mode_t mode) {
    if (S_ISDIR(mode)) return "Is a directory";
    if (S_ISFIFO(mode)) return "Is a named pipe (FIFO), not a regular file";
    if (S_ISCHR(mode)) return "Is a character device, not a regular file";
    if (S_ISBLK(mode)) return "Is a block device, not a regular file";
    if (S_ISSOCK(mode)) return "Is a socket, not a regular file";
    if (S_ISLNK(mode)) return "Is a symbolic link, not a regular file";
    return "Is not a regular file";
}

bool isSymbolicLink(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// What the failed stat or open of `path` with `code` means to someone who can act on it.
std::string openProblem(const std::filesystem::path& path, int code) {
    // Only a few codes get their own text; every other code falls back to strerror.
    switch (code) {
    case ENOENT:
        // ENOENT on a name that is itself a link means the link points nowhere.
        if (isSymbolicLink(path)) return "Is a symbolic link to nothing: its target does not exist";
        break;
    case ELOOP: return "Too many levels of symbolic links: the links form a loop";
    case ENAMETOOLONG:
        // PATH_MAX counts the terminating NUL, so the limit reported is one byte less.
        if (path.native().size() >= PATH_MAX)
            return "The path is " + std::to_string(path.native().size()) + " bytes long, over the system's limit of " +
                   std::to_string(PATH_MAX - 1) + " bytes";
        return "A name in the path is longer than the system's limit of " + std::to_string(NAME_MAX) + " bytes";
    case ENXIO: // opening a socket
        return kindProblem(S_IFSOCK);
    default: break;
    }
    return std::strerror(code);
}

SourceFileError failedOpen(const std::filesystem::path& path, int code) {
    using Kind = SourceFileError::Kind;
    // A dangling link is not a missing file: it stays Kind::other, so only a name that is truly
    // absent counts as missing.
    const Kind kind = code == ENOENT && !isSymbolicLink(path) ? Kind::missingFile
                      : code == ENXIO                         ? Kind::notRegularFile
                                                              : Kind::other;
    return SourceFileError(path, code, openProblem(path, code), kind);
}

SourceFileError notRegularFile(const std::filesystem::path& path, mode_t mode) {
    // Always uses code EINVAL, whatever kind of entry was found.
    return SourceFileError(path, EINVAL, kindProblem(mode), SourceFileError::Kind::notRegularFile);
}

// The sources held open by running jobs. Never destroyed: a job may still let go of its source
// while the process exits.
struct HeldSources {
    std::mutex mutex;
    std::vector<std::shared_ptr<const SourceFile>> files;
};

HeldSources& heldSources() {
    static HeldSources* const held = new HeldSources;
    return *held;
}

} // namespace

HeldSource::HeldSource(std::shared_ptr<const SourceFile> file) : file_(std::move(file)) {
    std::lock_guard lock(heldSources().mutex);
    // The registry keeps its own shared_ptr, so the file stays open for as long as it is held.
    heldSources().files.push_back(file_);
}

HeldSource::~HeldSource() {
    std::lock_guard lock(heldSources().mutex);
    auto& files = heldSources().files;
    // Removes the first entry for this very object. A file held twice has two entries, and each
    // destructor removes one of them.
    files.erase(std::find(files.begin(), files.end(), file_));
}

// A linear scan under the lock that compares paths as given, with no resolution. It returns the
// first match.
std::shared_ptr<const SourceFile> HeldSource::at(const std::filesystem::path& path) {
    std::lock_guard lock(heldSources().mutex);
    for (const auto& file : heldSources().files)
        if (file->path() == path) return file;
    return nullptr;
}

SourceFileError::SourceFileError(const std::filesystem::path& path, int code, const std::string& problem, Kind kind)
    : PlatformError(path.empty() ? problem : shownPath(path) + ": " + problem, "POSIX", code), kind_(kind) {}

std::string describingSource(const std::filesystem::path& path, const std::string& description) {
    return shownPath(path) + ": " + description;
}

std::shared_ptr<const SourceFile> SourceFile::open(const std::filesystem::path& path, FinalLink finalLink) {
    if (path.empty()) throw SourceFileError(path, ENOENT, "No file was given.", SourceFileError::Kind::other);
    // A held source is returned before any look at the name, so the caller shares the open file
    // even if the name now leads elsewhere.
    if (auto held = HeldSource::at(path)) return held;
    const bool followLink = finalLink == FinalLink::followed;
    // A look before the open keeps a device from being opened at all; opening one can act.
    struct stat info {};
    // lstat when the final link is not followed, so that a link there is reported as not a regular
    // file.
    const auto look = [&] { return followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info); };
    if (retryingOnInterrupt(look) != 0) throw failedOpen(path, errno);
    if (!S_ISREG(info.st_mode)) throw notRegularFile(path, info.st_mode);

    // O_NOFOLLOW makes a final link fail with ELOOP. O_NONBLOCK and O_NOCTTY keep a special file
    // that slipped in after the look from blocking or becoming the terminal.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = retryingOnInterrupt([&] { return ::open(path.c_str(), flags); });
    // A link put at the name since the look.
    if (fd < 0 && errno == ELOOP && !followLink && isSymbolicLink(path)) throw notRegularFile(path, S_IFLNK);
    if (fd < 0) throw failedOpen(path, errno);
    // The name may have been given to something else between the look and the open.
    if (::fstat(fd, &info) != 0) {
        // errno is saved first because close may change it.
        int code = errno;
        ::close(fd);
        throw SourceFileError(path, code, std::strerror(code), SourceFileError::Kind::other);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw notRegularFile(path, info.st_mode);
    }
    // The size is fixed at open time; fileSize reports this size for a held source.
    return std::shared_ptr<const SourceFile>(new SourceFile(fd, path, static_cast<std::int64_t>(info.st_size)));
}

// Runs when the last shared owner lets go.
SourceFile::~SourceFile() { ::close(fd_); }

// Worked example: position 10, SEEK_CUR, offset -4 gives 6; size 100, SEEK_END, offset 5 gives
// 105. A result past the end is allowed, while a negative result, an overflow or an unknown whence
// gives -1.
std::int64_t seekedPosition(std::int64_t position, std::int64_t size, std::int64_t offset, int whence) noexcept {
    std::int64_t base;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = position; break;
    case SEEK_END: base = size; break;
    default: return -1;
    }
    if (offset > INT64_MAX - base || base + offset < 0) return -1;
    return base + offset;
}

// Returns the byte count (0 at end of file) or a negated errno. pread uses no shared file offset,
// so readers on separate threads can share this descriptor.
std::int64_t SourceFile::readAt(void* buffer, std::size_t count, std::int64_t offset) const noexcept {
    if (offset < 0) return -EINVAL;
    const ssize_t got = retryingOnInterrupt([&] { return ::pread(fd_, buffer, count, static_cast<off_t>(offset)); });
    return got < 0 ? -errno : static_cast<std::int64_t>(got);
}

} // namespace VideoCore
