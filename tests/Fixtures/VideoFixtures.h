#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace TamsioTest {

// A small media file made with the ffmpeg command line from lavfi test sources. The defaults give a
// one-second 320x180 H.264 video at 30 fps without sound or metadata; the container follows the
// output's extension (.mov, .mp4, .m4a, .mkv, ...).
struct VideoFixture {
    bool video = true;
    std::string videoSource = "testsrc2";  // any lavfi video source ("color=c=gray", "mandelbrot")
    int width = 320;
    int height = 180;
    double frameRate = 30;
    std::string exactFrameRate;  // a rational such as "60000/1001"; empty: frameRate
    double durationSeconds = 1;
    int frames = 0;              // only this many frames; 0: as many as the duration holds
    bool bFrames = false;        // libx264 with B-frames (composition offsets and an edit list)
    std::string codec = "libx264";  // libx265, prores_ks, png, mpeg4, ...
    std::string tag;                // sample-entry tag ("hvc1", "hev1"); empty: the muxer's default
    std::string bitRate;            // "-b:v" ("2M"); empty: the encoder's default quality
    int rotationDegrees = 0;        // display matrix: 90, 180, 270 (set by a stream copy)
    // Container metadata as ffmpeg keys and texts. User-data names ("location", "make", "model",
    // "date") are written as user data, QuickTime keys ("com.apple.quicktime.make") need
    // `quickTimeMetadata`.
    std::vector<std::pair<std::string, std::string>> metadata;
    bool quickTimeMetadata = false;  // -movflags use_metadata_tags: every key as QuickTime metadata
    bool fastStart = false;          // -movflags +faststart: the index before the media data
    std::string creationTime;        // the movie header's time ("2024-03-01T10:20:30Z"); empty: none
    std::string transfer;            // "smpte2084" (PQ) or "arib-std-b67" (HLG): 10-bit BT.2020
    int audioChannels = 0;           // 0: no sound; 1, 2, 6, ...: a 440 Hz tone in AAC
    std::string audioCodec = "aac";  // pcm_s16le for ProRes-style recordings
    bool coverArt = false;           // a still picture attached as cover art
    // Written as a stream to a pipe (Matroska), so the container states no duration.
    bool streamed = false;
};

// Writes the fixture to `path` and returns the path; fails the test when ffmpeg fails.
std::filesystem::path makeVideo(const std::filesystem::path& path, const VideoFixture& fixture = {});

// Copies the first `bytes` bytes of `source` to `path`.
std::filesystem::path makeTruncatedCopy(const std::filesystem::path& source, const std::filesystem::path& path,
                                        std::size_t bytes);

// ffprobe's value of one container tag of `path` ("" when missing).
std::string probeFormatTag(const std::filesystem::path& path, const std::string& tag);

} // namespace TamsioTest
