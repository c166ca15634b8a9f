#pragma once

#include "VideoCore/Platform/PlatformError.h"

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace VideoCore {

// Runs `call`, a system call that answers -1 and sets errno when it fails, again for as long as a
// signal interrupts it (EINTR), and returns its last result with errno as that call left it.
template <typename Call>
auto retryingOnInterrupt(Call&& call) {
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

// The PlatformError of a failed system call: the system's text for the errno `code`, in the POSIX
// domain, led by what was being done when `context` says it.
PlatformError errnoError(int code);
PlatformError errnoError(std::string_view context, int code);

// Writes all `size` bytes at the descriptor's position, however many calls that takes. Returns 0,
// or the errno of the write that failed (EIO for one that wrote nothing).
int writeAll(int fd, const void* data, std::size_t size) noexcept;

// The owner of an open file descriptor, closed when the owner goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    ~FileDescriptor();

    int get() const noexcept { return fd_; }
    bool isOpen() const noexcept { return fd_ >= 0; }
    // Closes it now and returns 0, or the close's errno: on a network file system a close can be
    // the first to report that a write failed.
    int close() noexcept;

private:
    int fd_ = -1;
};

} // namespace VideoCore
