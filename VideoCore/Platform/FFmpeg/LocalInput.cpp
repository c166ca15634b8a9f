#include "VideoCore/Platform/FFmpeg/LocalInput.h"

#include "VideoCore/Platform/FFmpeg/FileLocator.h"
#include "VideoCore/Platform/System/SourceFile.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <string>

namespace VideoCore::ffmpeg {

namespace {

constexpr int inputBufferBytes = 64 * 1024;

// The demuxer's view of the source: the shared descriptor and a position of its own.
struct SourceReading {
    std::shared_ptr<const SourceFile> file;
    std::int64_t position = 0;
};

int readSource(void* opaque, std::uint8_t* buffer, int size) {
    auto& reading = *static_cast<SourceReading*>(opaque);
    std::int64_t got = reading.file->readAt(buffer, static_cast<std::size_t>(size), reading.position);
    if (got < 0) return AVERROR(static_cast<int>(-got));
    if (got == 0) return AVERROR_EOF;
    reading.position += got;
    return static_cast<int>(got);
}

std::int64_t seekSource(void* opaque, std::int64_t offset, int whence) {
    auto& reading = *static_cast<SourceReading*>(opaque);
    const std::int64_t size = reading.file->size();
    if (whence & AVSEEK_SIZE) return size;
    const std::int64_t reached = seekedPosition(reading.position, size, offset, whence & ~AVSEEK_FORCE);
    if (reached < 0) return AVERROR(EINVAL);
    return reading.position = reached;
}

// An input context that reads `file` through a custom I/O context; nothing is opened by name.
InputFormatContext openThrough(const std::shared_ptr<const SourceFile>& file, const std::string& locator, int& result) {
    InputFormatContext context(avformat_alloc_context());
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(inputBufferBytes));
    auto* reading = new SourceReading{file};
    AVIOContext* io =
        buffer && context ? avio_alloc_context(buffer, inputBufferBytes, 0, reading, readSource, nullptr, seekSource)
                          : nullptr;
    if (!io) {
        av_free(buffer);
        delete reading;
        result = AVERROR(ENOMEM);
        return nullptr;
    }
    context->pb = io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    result = av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = context.release();
    if (result >= 0) {
        result = avformat_open_input(&raw, locator.c_str(), nullptr, &options);
    } else {
        avformat_free_context(raw);
        raw = nullptr;
    }
    av_dict_free(&options);
    // On failure the library has freed the format context, but never a custom I/O context.
    if (result < 0) releaseCustomInput(io);
    return InputFormatContext(raw);
}

} // namespace

void releaseCustomInput(AVIOContext* io) noexcept {
    if (!io) return;
    delete static_cast<SourceReading*>(io->opaque);
    av_freep(&io->buffer);
    avio_context_free(&io);
}

InputFormatContext openLocalInput(const std::filesystem::path& path) {
    std::shared_ptr<const SourceFile> file;
    try {
        file = SourceFile::open(path);
    } catch (const SourceFileError& error) {
        // Reported as the library's own failures are, with its kind of code.
        throw PlatformError(error.what(), "FFmpeg", AVERROR(error.code()));
    }
    // The name is only a label here: a reference inside the file is held to local files.
    const std::string locator = fileLocator(path);
    InputFormatContext context;
    int result = retryingTransient([&] {
        int opened = 0;
        context = openThrough(file, locator, opened);
        return opened;
    });
    if (result < 0) throw PlatformError(describingSource(path, errorText(result)), "FFmpeg", result);
    return context;
}

} // namespace VideoCore::ffmpeg
