#include "VideoCore/Platform/ImageAtomicWrite.h"

#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/TemporaryFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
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
    // A temporary file of ours is seen by no one until it is placed: written in place, through
    // the descriptor it was created with, it keeps the identity its placing checks for.
    const bool ownTemporary = temporaryFileIdentity(url).has_value();
    std::optional<TemporaryFileGuard> staging;
    if (!ownTemporary) staging.emplace(createUniqueFile(url.parent_path(), ".tamsio-", 8, ".partial"));
    {
        FileDescriptor file{openFileForWriting(ownTemporary ? url : staging->path())};
        writeAll(file.fd, static_cast<const unsigned char*>(data), size);
        int fd = file.fd;
        file.fd = -1;
        if (::close(fd) != 0) throwErrno(errno);
    }
    if (ownTemporary) return;
    if (std::rename(staging->path().c_str(), url.c_str()) != 0) throwErrno(errno);
    forgetTemporaryFile(staging->release());
}

} // namespace VideoCore
