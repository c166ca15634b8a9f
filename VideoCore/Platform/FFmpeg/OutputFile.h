#pragma once

#include "VideoCore/Platform/FFmpeg/FFmpegRAII.h"

#include <filesystem>

namespace VideoCore::ffmpeg {

// Gives the muxer `context` its output, the file at `path`, written through a descriptor from
// openFileForWriting (for our temporary files, the one they were created through), never by
// name. The MP4 muxer's reopening of its own output (to move the index to the front) is served
// from the same descriptor; it may open nothing else. Returns 0 or a negative FFmpeg error code.
int openOutputFile(AVFormatContext* context, const std::filesystem::path& path) noexcept;

// The error of a muxer call on the output file at `path` that returned `code`. When the file
// system refused the bytes (a full disk, a quota, a file-size limit, a failing device) the text
// names the folder, so the user knows which disk to clear; any other code is the muxer's own.
PlatformError outputFileError(const std::filesystem::path& path, int code);

// closeOutputFile is declared with the format context's owner in FFmpegRAII.h.

} // namespace VideoCore::ffmpeg
