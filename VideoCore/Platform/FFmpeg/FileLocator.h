#pragma once

#include <filesystem>
#include <string>

namespace VideoCore::ffmpeg {

// The name under which FFmpeg sees a local file: "file:" keeps a colon in the path (as in
// "concat:x.mp4") from being read as the name of another of the library's protocols.
inline std::string fileLocator(const std::filesystem::path& path) { return "file:" + path.string(); }

} // namespace VideoCore::ffmpeg
