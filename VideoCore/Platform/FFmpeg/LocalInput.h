#pragma once

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"

extern "C" {
#include <libavutil/error.h>
}

#include <filesystem>

namespace VideoCore::ffmpeg {

// How often a call is tried while it reports a transient condition, before that result stands.
inline constexpr int maxTransientAttempts = 64;

// Runs `call` (an FFmpeg call returning a result code) again while it reports EINTR (a signal
// interrupted a system call) or EAGAIN (nothing to give yet), and returns its last result. Reading
// a local file, neither lasts; a steady run of them is an error, never a reason to spin forever.
template <typename Call>
int retryingTransient(Call call) {
    int result = call();
    for (int attempt = 1; (result == AVERROR(EINTR) || result == AVERROR(EAGAIN)) && attempt < maxTransientAttempts;
         ++attempt)
        result = call();
    return result;
}

// Opens the media file at `path` for demuxing. The file is opened once as a SourceFile (so only a
// regular file opens, and never blocks) and read through that descriptor: a name such as
// "pipe:0", "concat:a|b" or "http://..." never selects another of the library's protocols, and
// the allow-list keeps a playlist or reference inside the file to local files. Stream information
// is not probed. Throws PlatformError, its text led by the file's name, when it cannot open.
InputFormatContext openLocalInput(const std::filesystem::path& path);

} // namespace VideoCore::ffmpeg
