#include "VideoCore/Platform/FFmpeg/OutputFile.h"

#include "VideoCore/Platform/System/SourceFile.h"
#include "VideoCore/Platform/System/SystemCall.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace VideoCore::ffmpeg {

namespace {

// The output is written, and read back to move the index to the front, in pieces of this size.
// The muxer asks for a flush after every packet; holding the bytes until a whole piece is ready
// turns a write per packet (an audio packet is a few hundred bytes) into one per piece, as
// FFmpeg's own file output does, and the read-back takes the media data in the same big pieces.
constexpr int outputBufferBytes = 256 * 1024;

// One view of the output file: its descriptor and a position of its own, so that the muxer's
// writer and its reader of the same file never move each other's place.
struct OutputTarget {
    int fd;
    bool ownsDescriptor;
    std::int64_t position = 0;
};

int writeTarget(void* opaque, std::uint8_t* buffer, int size) {
    auto& target = *static_cast<OutputTarget*>(opaque);
    for (int done = 0; done < size;) {
        const ssize_t put = retryingOnInterrupt(
            [&] { return ::pwrite(target.fd, buffer + done, static_cast<std::size_t>(size - done), target.position); });
        if (put <= 0) return AVERROR(put < 0 ? errno : EIO);
        done += static_cast<int>(put);
        target.position += put;
    }
    return size;
}

int readTarget(void* opaque, std::uint8_t* buffer, int size) {
    auto& target = *static_cast<OutputTarget*>(opaque);
    const auto count = static_cast<std::size_t>(size);
    const ssize_t got = retryingOnInterrupt([&] { return ::pread(target.fd, buffer, count, target.position); });
    if (got < 0) return AVERROR(errno);
    if (got == 0) return AVERROR_EOF;
    target.position += got;
    return static_cast<int>(got);
}

std::int64_t seekTarget(void* opaque, std::int64_t offset, int whence) {
    auto& target = *static_cast<OutputTarget*>(opaque);
    struct stat info {};
    if (::fstat(target.fd, &info) != 0) return AVERROR(errno);
    if (whence & AVSEEK_SIZE) return info.st_size;
    const std::int64_t reached = seekedPosition(target.position, info.st_size, offset, whence & ~AVSEEK_FORCE);
    if (reached < 0) return AVERROR(EINVAL);
    return target.position = reached;
}

AVIOContext* makeIO(int fd, bool writable, bool ownsDescriptor) {
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(outputBufferBytes));
    if (!buffer) return nullptr;
    auto* target = new OutputTarget{fd, ownsDescriptor};
    AVIOContext* io = avio_alloc_context(buffer, outputBufferBytes, writable ? 1 : 0, target, readTarget,
                                         writable ? writeTarget : nullptr, seekTarget);
    if (!io) {
        av_free(buffer);
        delete target;
        return nullptr;
    }
    if (writable) io->min_packet_size = outputBufferBytes;
    return io;
}

// Frees `io` and its target; returns the close's errno, or 0.
int freeIO(AVIOContext* io) noexcept {
    auto* target = static_cast<OutputTarget*>(io->opaque);
    int closed = 0;
    if (target->ownsDescriptor && ::close(target->fd) != 0) closed = errno;
    delete target;
    av_freep(&io->buffer);
    avio_context_free(&io);
    return closed;
}

int reopenOutput(AVFormatContext* context, AVIOContext** pb, const char* url, int flags, AVDictionary**) {
    if (flags != AVIO_FLAG_READ || !context->pb || !context->url || std::strcmp(url, context->url) != 0)
        return AVERROR(EPERM);
    auto* output = static_cast<OutputTarget*>(context->pb->opaque);
    *pb = makeIO(output->fd, false, false);
    return *pb ? 0 : AVERROR(ENOMEM);
}

int closeReopened(AVFormatContext*, AVIOContext* pb) {
    if (pb) freeIO(pb);
    return 0;
}

} // namespace

int openOutputFile(AVFormatContext* context, const std::filesystem::path& path) noexcept {
    int fd;
    try {
        fd = openFileForWriting(path);
    } catch (const PlatformError& error) {
        return AVERROR(error.code() > 0 ? error.code() : EIO);
    } catch (...) {
        return AVERROR(ENOMEM);
    }
    AVIOContext* io = makeIO(fd, true, true);
    if (!io) {
        ::close(fd);
        return AVERROR(ENOMEM);
    }
    context->pb = io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->io_open = reopenOutput;
    context->io_close2 = closeReopened;
    return 0;
}

PlatformError outputFileError(const std::filesystem::path& path, int code) {
    switch (code) {
    case AVERROR(ENOSPC):
    case AVERROR(EDQUOT):
    case AVERROR(EFBIG):
    case AVERROR(EIO):
    case AVERROR(EROFS):
        return errnoError("Could not write to " + path.parent_path().string(), AVUNERROR(code));
    default:
        return makeError(code);
    }
}

int closeOutputFile(AVFormatContext* context) noexcept {
    if (!context || !context->pb) return 0;
    AVIOContext* io = context->pb;
    context->pb = nullptr;
    avio_flush(io);
    const int written = io->error;
    const int closed = freeIO(io);
    if (written < 0) return written;
    return closed != 0 ? AVERROR(closed) : 0;
}

} // namespace VideoCore::ffmpeg
