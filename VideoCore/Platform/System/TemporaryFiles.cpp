#include "VideoCore/Platform/System/TemporaryFiles.h"

#include "VideoCore/Platform/System/PartialFileJournal.h"
#include "VideoCore/Platform/System/SystemCall.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VideoCore {

namespace {

struct LiveFile {
    int fd; // the creating descriptor while the file is written, else -1
    FileIdentity identity;
    std::uint64_t order; // when it was made, counted
};

// The live temporary files of the process, by path. Never destroyed: a thread removing them on a
// termination signal may still walk it while the process exits.
struct Registry {
    std::mutex mutex;
    std::map<std::string, LiveFile, std::less<>> files;
    int openDescriptors = 0;
    std::uint64_t made = 0;
};

// A caller that never releases or places its file (one that writes it by other means) would
// otherwise hold a descriptor for the life of the process. Past this many, the oldest is closed; its file
// is then opened by name, without following links, and checked to be the same file.
constexpr int maxKeptDescriptors = 32;

Registry& registry() {
    static Registry* const live = new Registry;
    return *live;
}

FileIdentity identityOf(const struct stat& info) {
    return FileIdentity{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
}

void closeDescriptor(LiveFile& file) noexcept {
    if (file.fd < 0) return;
    ::close(file.fd);
    file.fd = -1;
    --registry().openDescriptors;
}

// Called with the registry locked, before a descriptor is added.
void makeRoomForDescriptor() noexcept {
    if (registry().openDescriptors < maxKeptDescriptors) return;
    LiveFile* oldest = nullptr;
    for (auto& [path, file] : registry().files)
        if (file.fd >= 0 && (!oldest || file.order < oldest->order)) oldest = &file;
    if (oldest) closeDescriptor(*oldest);
}

// Opens a name we did not keep a descriptor for: never through a link, never blocking on a pipe.
int openByName(const std::filesystem::path& path, const std::optional<FileIdentity>& expected) {
    int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (expected ? 0 : O_CREAT);
    const int fd = retryingOnInterrupt([&] { return ::open(path.c_str(), flags, 0600); });
    if (fd < 0) throw errnoError(errno);
    struct stat info {};
    int problem = 0;
    if (::fstat(fd, &info) != 0) problem = errno;
    else if (!S_ISREG(info.st_mode)) problem = EINVAL;
    // Same name, another file: someone replaced ours. (An inode number can be used again once
    // ours is deleted, but not for a file of someone else's.)
    else if (expected && (identityOf(info) != *expected || info.st_uid != ::geteuid())) problem = EEXIST;
    if (problem != 0) {
        ::close(fd);
        throw errnoError(problem);
    }
    return fd;
}

} // namespace

std::string newUUIDString() {
    std::uint8_t bytes[16];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t got = retryingOnInterrupt([&] { return getrandom(bytes + filled, sizeof bytes - filled, 0); });
        if (got < 0) throw errnoError(errno);
        filled += static_cast<std::size_t>(got);
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant

    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

std::string uuidPrefix(std::size_t count) { return newUUIDString().substr(0, count); }

namespace {

std::mutex chosenDirectoryMutex;
std::filesystem::path chosenDirectory;

} // namespace

void setTemporaryDirectory(std::filesystem::path directory) {
    std::lock_guard lock(chosenDirectoryMutex);
    chosenDirectory = std::move(directory);
}

std::filesystem::path temporaryDirectory() {
    {
        std::lock_guard lock(chosenDirectoryMutex);
        if (!chosenDirectory.empty()) return chosenDirectory;
    }
    std::error_code error;
    auto directory = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : directory;
}

std::filesystem::path createUniqueFile(const std::filesystem::path& directory, std::string_view prefix,
                                       std::size_t uuidCharacters, std::string_view extension) {
    int lastError = EEXIST;
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string name(prefix);
        name += uuidPrefix(uuidCharacters);
        name += extension;
        auto path = directory / name;
        // Made and listed in one step, so that a removal of every live file misses none.
        std::lock_guard lock(registry().mutex);
        const int fd = retryingOnInterrupt(
            [&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); });
        if (fd >= 0) {
            struct stat info {};
            if (::fstat(fd, &info) != 0) {
                lastError = errno;
                ::close(fd);
                ::unlink(path.c_str());
                break;
            }
            makeRoomForDescriptor();
            registry().files[path.native()] = LiveFile{fd, identityOf(info), registry().made++};
            ++registry().openDescriptors;
            journalTemporaryFileMade(path);
            return path;
        }
        lastError = errno;
        if (lastError != EEXIST) break;
    }
    // The folder is at fault here, not whatever the file was to be made from: say which.
    throw errnoError("Cannot create a file in " + directory.string(), lastError);
}

int openFileForWriting(const std::filesystem::path& path) {
    int fd = -1;
    std::optional<FileIdentity> expected;
    {
        std::lock_guard lock(registry().mutex);
        if (auto found = registry().files.find(path.native()); found != registry().files.end()) {
            expected = found->second.identity;
            if (found->second.fd >= 0) {
                fd = ::fcntl(found->second.fd, F_DUPFD_CLOEXEC, 0);
                if (fd < 0) throw errnoError(errno);
            }
        }
    }
    if (fd < 0) fd = openByName(path, expected);
    // A duplicate shares the file position: rewind it for a writer that writes where it stands.
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        int code = errno;
        ::close(fd);
        throw errnoError(code);
    }
    return fd;
}

std::optional<FileIdentity> temporaryFileIdentity(const std::filesystem::path& path) {
    std::lock_guard lock(registry().mutex);
    auto found = registry().files.find(path.native());
    if (found == registry().files.end()) return std::nullopt;
    return found->second.identity;
}

void forgetTemporaryFile(const std::filesystem::path& path) noexcept {
    std::lock_guard lock(registry().mutex);
    auto found = registry().files.find(path.native());
    if (found == registry().files.end()) return;
    closeDescriptor(found->second);
    registry().files.erase(found);
    journalTemporaryFileDone(path);
}

void removeTemporaryFilesForExit() noexcept {
    // Held until the process ends: a file made after this would outlive it.
    registry().mutex.lock();
    for (const auto& [path, file] : registry().files) ::unlink(path.c_str());
}

TemporaryFileGuard::~TemporaryFileGuard() {
    if (!released_ && !path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        forgetTemporaryFile(path_);
    }
}

std::filesystem::path TemporaryFileGuard::release() noexcept {
    released_ = true;
    std::lock_guard lock(registry().mutex);
    if (auto found = registry().files.find(path_.native()); found != registry().files.end())
        closeDescriptor(found->second);
    return path_;
}

} // namespace VideoCore
