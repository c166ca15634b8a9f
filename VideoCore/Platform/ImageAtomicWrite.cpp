#include "VideoCore/Platform/ImageAtomicWrite.h"

#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/TemporaryFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace VideoCore {

namespace {

[[noreturn]] void throwErrno(int error) { throw PlatformError(std::strerror(error), "POSIX", error); }

void writeAll(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            throwErrno(errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

void writeImageFileAtomically(const std::filesystem::path& url, const void* data, std::size_t size) {
    TemporaryFileGuard staging(createUniqueFile(url.parent_path(), ".tamsio-", 8, ".partial"));
    {
        FileDescriptor file{::open(staging.path().c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC)};
        if (file.fd < 0) throwErrno(errno);
        writeAll(file.fd, static_cast<const unsigned char*>(data), size);
        int fd = file.fd;
        file.fd = -1;
        if (::close(fd) != 0) throwErrno(errno);
    }
    if (std::rename(staging.path().c_str(), url.c_str()) != 0) throwErrno(errno);
    staging.release();
}

} // namespace VideoCore
