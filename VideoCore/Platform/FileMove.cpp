/*
 * Moves a file with a rename when source and destination share a filesystem. On EXDEV it copies to
 * a unique staged name in the destination folder, renames that into place and deletes the source.
 * One landing rule refuses any existing name; the other replaces files but never a folder.
 */
#include "VideoCore/Platform/FileMove.h"

#include "VideoCore/Platform/TemporaryFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VideoCore {

namespace {

// Returns 0 or an errno value. EINVAL or ENOSYS mean the filesystem or kernel lacks the flag, so a
// hard link is tried instead; any other error is returned as is.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    int result;
    do {
        result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    } while (result != 0 && errno == EINTR);
    if (result == 0 || (errno != EINVAL && errno != ENOSYS)) return result == 0 ? 0 : errno;
    // A filesystem without RENAME_NOREPLACE: a hard link is just as exclusive.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

int renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    int result;
    do {
        result = ::rename(from.c_str(), to.c_str());
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// lstat means a symbolic link to a folder does not count as a folder here.
bool isDirectory(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Copies `source` next to `destination` under a temporary name, then lands it with `land`.
template <typename Land>
MoveOutcome copyThenLand(const std::filesystem::path& source, const std::filesystem::path& destination, Land land) {
    std::filesystem::path staged;
    try {
        staged = createUniqueFile(destination.parent_path(), ".tamsio-", 8, ".partial");
    } catch (...) {
        return MoveOutcome::failed;
    }
    TemporaryFileGuard guard(staged);
    std::error_code error;
    std::filesystem::copy_file(source, staged, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return MoveOutcome::failed;
    // The guard removes the staged copy on every early return and is released only after landing;
    // a failed removal of the source still counts as moved.
    int landed = land(staged, destination);
    if (landed == EEXIST) return MoveOutcome::destinationExists;
    if (landed != 0) return MoveOutcome::failed;
    guard.release();
    std::filesystem::remove(source, error);
    return MoveOutcome::moved;
}

} // namespace

MoveOutcome moveFileWithoutReplacing(const std::filesystem::path& source, const std::filesystem::path& destination) {
    int result = renameNoReplace(source, destination);
    if (result == 0) return MoveOutcome::moved;
    if (result == EEXIST) return MoveOutcome::destinationExists;
    if (result == EXDEV) return copyThenLand(source, destination, renameNoReplace);
    return MoveOutcome::failed;
}

MoveOutcome moveFileReplacing(const std::filesystem::path& source, const std::filesystem::path& destination) {
    if (isDirectory(destination)) return MoveOutcome::failed;
    int result = renameReplacing(source, destination);
    if (result == 0) return MoveOutcome::moved;
    if (result == EXDEV) {
        return copyThenLand(source, destination, [](const auto& staged, const auto& to) {
            // The destination is checked again after the copy, since a folder may have taken the
            // name meanwhile; EISDIR then ends as failed.
            return isDirectory(to) ? EISDIR : renameReplacing(staged, to);
        });
    }
    return MoveOutcome::failed;
}

} // namespace VideoCore
