/*
 * Helpers for POSIX calls: errno codes become PlatformError in the POSIX domain, writes are
 * completed across short writes, and a descriptor is owned and closed once.
 */
#include "VideoCore/Platform/System/SystemCall.h"

#include <cstring>
#include <string>
#include <unistd.h>

namespace VideoCore {

PlatformError errnoError(int code) { return PlatformError(std::strerror(code), "POSIX", code); }

PlatformError errnoError(std::string_view context, int code) {
    std::string text(context);
    text += ": ";
    text += std::strerror(code);
    return PlatformError(std::move(text), "POSIX", code);
}

int writeAll(int fd, const void* data, std::size_t size) noexcept {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = retryingOnInterrupt([&] { return ::write(fd, bytes, size); });
        if (written < 0) return errno;
        // A write that reports zero bytes would otherwise loop forever, so it is returned as EIO
        // instead.
        if (written == 0) return EIO;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::close() noexcept {
    const int fd = fd_;
    // Marked closed before close runs, so the destructor never closes the number a second time,
    // even when close fails.
    fd_ = -1;
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
}

} // namespace VideoCore
