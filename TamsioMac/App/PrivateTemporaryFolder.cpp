#include "TamsioMac/App/PrivateTemporaryFolder.h"

#include "VideoCore/Platform/System/SystemCall.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace TamsioMac {
namespace {

constexpr mode_t privateMode = 0700;

// Opening without following a link, then asking the opened folder, leaves no gap between the
// check and the use for someone to swap the name.
bool claimOwnFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), privateMode) != 0 && errno != EEXIST) return false;
    const VideoCore::FileDescriptor opened(VideoCore::retryingOnInterrupt(
        [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
    const int fd = opened.get();
    if (fd < 0) return false;
    struct stat status {};
    bool usable = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
    if (usable && (status.st_mode & 0777) != privateMode) usable = ::fchmod(fd, privateMode) == 0;
    return usable;
}

// Ours, and only ours to enter and write to. Asked of the opened folder, so the answer is about
// the folder itself wherever its name leads.
bool isPrivateFolderOfOurs(const std::filesystem::path& folder) {
    const VideoCore::FileDescriptor opened(VideoCore::retryingOnInterrupt(
        [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    struct stat status {};
    return opened.isOpen() && ::fstat(opened.get(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 0777) == privateMode;
}

} // namespace

std::optional<std::filesystem::path> preparePrivateTemporaryFolder(const std::filesystem::path& base) {
    const std::string name = "tamsio-" + std::to_string(::geteuid());
    const auto folder = base / name;
    if (claimOwnFolder(folder)) return folder;

    std::string pattern = (base / (name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    return std::filesystem::path(pattern);
}

std::filesystem::path instanceChannelFolder(const std::filesystem::path& runtimeFolder,
                                            const std::filesystem::path& privateFolder) {
    if (runtimeFolder.is_absolute() && isPrivateFolderOfOurs(runtimeFolder)) return runtimeFolder;
    return privateFolder;
}

} // namespace TamsioMac
