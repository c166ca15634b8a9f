#include "VideoCore/Platform/System/FileMove.h"

#include "VideoCore/Platform/System/SystemCall.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace VideoCore {

namespace {

constexpr mode_t newFileMode = 0666;
constexpr mode_t permissionBits = 0777;

// The process's file mode creation mask. Read from /proc: setting the mask to read it back would
// change it for every thread for that moment.
mode_t creationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// What a new file of the user would get, narrowed to `limit`.
mode_t newFileModeWithin(std::filesystem::perms limit) {
    return newFileMode & ~creationMask() & static_cast<mode_t>(limit & std::filesystem::perms::all);
}

int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int result = retryingOnInterrupt(
        [&] { return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE); });
    if (result == 0 || (errno != EINVAL && errno != ENOSYS)) return result == 0 ? 0 : errno;
    // A filesystem without RENAME_NOREPLACE: a hard link is just as exclusive.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

int renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    return retryingOnInterrupt([&] { return ::rename(from.c_str(), to.c_str()); }) == 0 ? 0 : errno;
}

// The file to be placed, opened without following a link. It must be a regular file and, when
// it is one of our temporary files, still the very file we made: in a directory others may write
// to, the name could meanwhile lead to something of theirs.
FileDescriptor openForPlacing(const std::filesystem::path& source, struct stat& info) {
    FileDescriptor file(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return FileDescriptor();
    if (auto made = temporaryFileIdentity(source);
        made && (made->device != info.st_dev || made->inode != info.st_ino))
        return FileDescriptor();
    return file;
}

// Whether the entry now at `destination` is the file we placed; when it is not (the source name
// was swapped between our check and the rename), the stranger is taken away again.
bool placedIsOurs(const std::filesystem::path& destination, const struct stat& placed) {
    struct stat info {};
    if (::lstat(destination.c_str(), &info) == 0 && info.st_dev == placed.st_dev && info.st_ino == placed.st_ino)
        return true;
    ::unlink(destination.c_str());
    return false;
}

bool copyAll(int from, int to) {
    off_t offset = 0;
    for (;;) {
        const ssize_t copied =
            retryingOnInterrupt([&] { return ::copy_file_range(from, &offset, to, nullptr, 1 << 30, 0); });
        if (copied > 0) continue;
        if (copied == 0) return true;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
        break;
    }
    // Filesystems (or kernels) that cannot copy between themselves: plain reads and writes.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = retryingOnInterrupt([&] { return ::pread(from, buffer, sizeof buffer, offset); });
        if (got <= 0) return got == 0;
        if (writeAll(to, buffer, static_cast<std::size_t>(got)) != 0) return false;
        offset += got;
    }
}

// Copies the open source next to `destination` under a temporary name, gives the copy `mode`,
// then lands it with `land` and deletes the source.
template <typename Land>
MoveOutcome copyThenLand(const std::filesystem::path& source, int sourceFd, const std::filesystem::path& destination,
                         mode_t mode, Land land) {
    std::filesystem::path staged;
    try {
        staged = createUniqueFile(destination.parent_path(), ".tamsio-", 8, ".partial");
    } catch (...) {
        return MoveOutcome::failed;
    }
    TemporaryFileGuard guard(staged);
    struct stat info {};
    try {
        FileDescriptor copy(openFileForWriting(staged));
        if (!copyAll(sourceFd, copy.get()) || ::fchmod(copy.get(), mode) != 0 || ::fstat(copy.get(), &info) != 0)
            return MoveOutcome::failed;
        if (copy.close() != 0) return MoveOutcome::failed;
    } catch (...) {
        return MoveOutcome::failed;
    }
    int landed = land(staged, destination);
    if (landed == EEXIST) return MoveOutcome::destinationExists;
    if (landed != 0) return MoveOutcome::failed;
    guard.release();
    forgetTemporaryFile(staged);
    if (!placedIsOurs(destination, info)) return MoveOutcome::failed;
    ::unlink(source.c_str());
    forgetTemporaryFile(source);
    return MoveOutcome::moved;
}

} // namespace

MoveOutcome moveFileWithoutReplacing(const std::filesystem::path& source, const std::filesystem::path& destination,
                                     std::filesystem::perms permissionLimit) {
    struct stat info {};
    FileDescriptor file = openForPlacing(source, info);
    const mode_t mode = newFileModeWithin(permissionLimit);
    if (!file.isOpen() || ::fchmod(file.get(), mode) != 0) return MoveOutcome::failed;
    int result = renameNoReplace(source, destination);
    if (result == EEXIST) return MoveOutcome::destinationExists;
    if (result == EXDEV) return copyThenLand(source, file.get(), destination, mode, renameNoReplace);
    if (result != 0 || !placedIsOurs(destination, info)) return MoveOutcome::failed;
    forgetTemporaryFile(source);
    return MoveOutcome::moved;
}

MoveOutcome moveFileReplacing(const std::filesystem::path& source, const std::filesystem::path& destination,
                              std::filesystem::perms permissionLimit) {
    // Only a file, or a symbolic link itself, is replaced: never a folder, and never a device,
    // pipe or socket, whose name a rename would take over as if it were a file.
    mode_t mode = newFileModeWithin(permissionLimit);
    struct stat existing {};
    if (::lstat(destination.c_str(), &existing) == 0) {
        if (S_ISREG(existing.st_mode)) mode = existing.st_mode & permissionBits;
        else if (!S_ISLNK(existing.st_mode)) return MoveOutcome::failed;
    }
    struct stat info {};
    FileDescriptor file = openForPlacing(source, info);
    if (!file.isOpen() || ::fchmod(file.get(), mode) != 0) return MoveOutcome::failed;
    auto replacing = [](const std::filesystem::path& from, const std::filesystem::path& to) {
        struct stat target {};
        if (::lstat(to.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode)) return EISDIR;
        return renameReplacing(from, to);
    };
    int result = replacing(source, destination);
    if (result == EXDEV) return copyThenLand(source, file.get(), destination, mode, replacing);
    if (result != 0 || !placedIsOurs(destination, info)) return MoveOutcome::failed;
    forgetTemporaryFile(source);
    return MoveOutcome::moved;
}

} // namespace VideoCore
