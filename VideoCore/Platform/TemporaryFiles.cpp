/*
 * Makes uniquely named temporary files. A random version 4 UUID, read from getrandom and formatted
 * in upper-case hex, supplies the name, and an exclusive open claims it. TemporaryFileGuard
 * deletes the file at scope exit unless it was released. No registry or descriptor is kept here;
 * the file is closed as soon as it exists.
 */
#include "VideoCore/Platform/TemporaryFiles.h"

#include "VideoCore/Platform/PlatformError.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace VideoCore {

std::string newUUIDString() {
    std::uint8_t bytes[16];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw PlatformError(std::strerror(errno), "POSIX", errno);
        }
        filled += static_cast<std::size_t>(got);
    }
    // For example, byte 6 of 0xA7 becomes 0x47 and byte 8 of 0xFF becomes 0xBF, leaving 122 random
    // bits.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant

    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        // Dashes go before bytes 4, 6, 8 and 10, giving the 8-4-4-4-12 grouping and 36 characters
        // in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

// A count above 36 yields all 36 characters, since substr stops at the end of the string.
std::string uuidPrefix(std::size_t count) { return newUUIDString().substr(0, count); }

std::filesystem::path temporaryDirectory() {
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
        int fd;
        do {
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        lastError = errno;
        // Only a name clash earns another try; any other error, such as no permission, ends the
        // loop at once and is thrown.
        if (lastError != EEXIST) break;
    }
    throw PlatformError(std::strerror(lastError), "POSIX", lastError);
}

TemporaryFileGuard::~TemporaryFileGuard() {
    if (!released_ && !path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
}

std::filesystem::path TemporaryFileGuard::release() noexcept {
    released_ = true;
    return path_;
}

} // namespace VideoCore
