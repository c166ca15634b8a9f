#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace TamsioTest {

// A one-second 640x360 grey recording with a red square in its top-left corner as stored, turned
// for display by `rotationDegrees` (a display matrix set by a stream copy).
std::filesystem::path makeOrientationMarkerVideo(const std::filesystem::path& path, int rotationDegrees);

// A copy of `source` with its index moved in front of the media data, so that a truncated copy
// still opens and breaks off only while its samples are read.
std::filesystem::path makeFastStartCopy(const std::filesystem::path& source, const std::filesystem::path& path);

// ffprobe's entries of every stream, by name ("codec_name", "codec_tag_string", "width",
// "r_frame_rate", "color_primaries", "sample_rate", "channels", "profile", ...); a stream that
// carries a display matrix has the entry "rotation".
std::vector<std::map<std::string, std::string>> probeStreamEntries(const std::filesystem::path& path);

// The container's duration in seconds.
double probeDuration(const std::filesystem::path& path);

// The first video stream's frames, counted by decoding them, and its duration in seconds.
struct VideoTiming {
    long frames = 0;
    double durationSeconds = 0;
};
VideoTiming probeVideoTiming(const std::filesystem::path& path);

// The first frame as packed RGB, three bytes a pixel, row by row.
struct RGBFrame {
    int width = 0;
    int height = 0;
    std::string pixels;

    // True when the pixel is clearly red.
    bool isRed(int x, int y) const;
};
RGBFrame decodeFirstFrame(const std::filesystem::path& path);

// Files in `folder` (not recursive), by name.
std::vector<std::string> filesIn(const std::filesystem::path& folder);

} // namespace TamsioTest
