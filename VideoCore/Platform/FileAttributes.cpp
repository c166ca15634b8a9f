/*
 * Reads a file's size with stat, which follows symbolic links, retrying while the call is
 * interrupted; any other failure yields nothing.
 */
#include "VideoCore/Platform/FileAttributes.h"

#include <cerrno>
#include <sys/stat.h>

namespace VideoCore {

std::optional<std::int64_t> fileSizeAttribute(const std::filesystem::path& path) noexcept {
    struct stat attributes {};
    int result;
    do {
        result = ::stat(path.c_str(), &attributes);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return std::nullopt;
    return static_cast<std::int64_t>(attributes.st_size);
}

} // namespace VideoCore
