/*
 * Turns a VideoFixture into ffmpeg command lines and runs them through runTool. encodeArguments
 * gives each requested source (video, tone, cover) an input index, then sets each output stream's
 * codec and options by those indices. makeVideo either runs that command directly or captures a
 * streamed Matroska from standard output. For a rotation it encodes an upright temporary file and
 * stream-copies it with a display matrix. Small helpers copy a prefix of a file and read one
 * container tag.
 */
#include "Fixtures/VideoFixtures.h"

#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>

namespace TamsioTest {

namespace {

std::string number(double value) {
    std::ostringstream text;
    // The classic locale keeps a '.' decimal point whatever the global locale, so 29.97 stays
    // "29.97" in filter arguments.
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

void addMovieFlags(std::vector<std::string>& argv, const VideoFixture& f) {
    // The flags are concatenated: both give "+use_metadata_tags+faststart", and with neither no
    // -movflags is added.
    std::string flags = std::string(f.quickTimeMetadata ? "+use_metadata_tags" : "") + (f.fastStart ? "+faststart" : "");
    if (!flags.empty()) argv.insert(argv.end(), {"-movflags", flags});
}

std::vector<std::string> encodeArguments(const std::filesystem::path& path, const VideoFixture& f) {
    const std::string duration = number(f.durationSeconds);
    std::vector<std::string> argv{"ffmpeg", "-v", "error", "-y", "-nostdin"};
    // Inputs are numbered in the order they are added, so without video the tone is input 0 and
    // the cover is input 1. The value -1 marks an absent source.
    int input = 0, videoInput = -1, audioInput = -1, coverInput = -1;
    if (f.video) {
        // A source that already has options ("color=c=gray") takes the size after ':', and a bare
        // one after '='. For example, the default gives
        // "testsrc2=size=320x180:rate=30:duration=1".
        const char* separator = f.videoSource.find('=') == std::string::npos ? "=" : ":";
        argv.insert(argv.end(), {"-f", "lavfi", "-i",
                                 f.videoSource + separator + "size=" + std::to_string(f.width) + "x" +
                                     std::to_string(f.height) + ":rate=" +
                                     (f.exactFrameRate.empty() ? number(f.frameRate) : f.exactFrameRate) +
                                     ":duration=" + duration});
        videoInput = input++;
    }
    if (f.audioChannels > 0) {
        argv.insert(argv.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + duration});
        audioInput = input++;
    }
    if (f.coverArt) {
        argv.insert(argv.end(), {"-f", "lavfi", "-i", "color=c=red:size=64x64:duration=1"});
        coverInput = input++;
    }

    if (videoInput >= 0) {
        argv.insert(argv.end(), {"-map", std::to_string(videoInput) + ":v", "-c:v:0", f.codec});
        // The options name output video stream 0, so they do not also apply to the cover picture.
        if (f.codec == "libx264") argv.insert(argv.end(), {"-preset:v:0", "ultrafast"});
        if (f.bFrames) argv.insert(argv.end(), {"-bf:v:0", "2"});
        if (f.frames > 0) argv.insert(argv.end(), {"-frames:v:0", std::to_string(f.frames)});
        if (f.codec == "libx265") argv.insert(argv.end(), {"-preset:v:0", "ultrafast", "-x265-params:v:0", "log-level=none"});
        if (f.codec == "prores_ks") argv.insert(argv.end(), {"-profile:v:0", "0"});
        if (!f.tag.empty()) argv.insert(argv.end(), {"-tag:v:0", f.tag});
        if (!f.bitRate.empty()) argv.insert(argv.end(), {"-b:v:0", f.bitRate});
        // A transfer forces 10-bit 4:2:0 and BT.2020 tags. Otherwise H.264 and H.265 are pinned to
        // 8-bit 4:2:0.
        if (!f.transfer.empty())
            argv.insert(argv.end(), {"-filter:v:0", "format=yuv420p10le", "-color_primaries:v:0", "bt2020",
                                     "-color_trc:v:0", f.transfer, "-colorspace:v:0", "bt2020nc"});
        else if (f.codec == "libx264" || f.codec == "libx265")
            argv.insert(argv.end(), {"-pix_fmt:v:0", "yuv420p"});
    }
    if (audioInput >= 0) {
        argv.insert(argv.end(), {"-map", std::to_string(audioInput) + ":a", "-c:a", f.audioCodec, "-ac",
                                 std::to_string(f.audioChannels)});
    }
    if (coverInput >= 0) {
        // The cover is the output video stream after the main one: index 1 with video, 0 without.
        // It is encoded as a single PNG frame and marked as an attached picture.
        argv.insert(argv.end(), {"-map", std::to_string(coverInput) + ":v", "-c:v:" + std::to_string(videoInput + 1),
                                 "png", "-frames:v:" + std::to_string(videoInput + 1), "1",
                                 "-disposition:v:" + std::to_string(videoInput + 1), "attached_pic"});
    }
    for (const auto& [key, value] : f.metadata) argv.insert(argv.end(), {"-metadata", key + "=" + value});
    if (!f.creationTime.empty()) argv.insert(argv.end(), {"-metadata", "creation_time=" + f.creationTime});
    addMovieFlags(argv, f);
    // A streamed fixture goes to standard output as Matroska, whatever the path's extension.
    if (f.streamed) argv.insert(argv.end(), {"-f", "matroska", "-"});
    else argv.push_back(path.string());
    return argv;
}

} // namespace

std::filesystem::path makeVideo(const std::filesystem::path& path, const VideoFixture& fixture) {
    if (fixture.streamed) {
        // The captured standard output is the whole file.
        writeFile(path, runTool(encodeArguments(path, fixture)).out);
        return path;
    }
    if (fixture.rotationDegrees == 0) {
        runTool(encodeArguments(path, fixture));
        return path;
    }
    // ffmpeg sets a display matrix only when it copies a stream.
    auto upright = path.parent_path() / ("upright-" + path.filename().string());
    runTool(encodeArguments(upright, fixture));
    // -map_metadata 0 carries the container metadata over. The movie flags are applied again
    // because the copy writes a new container.
    std::vector<std::string> argv{"ffmpeg", "-v", "error", "-y", "-nostdin", "-i", upright.string(), "-map", "0",
                                  "-c", "copy", "-map_metadata", "0", "-metadata:s:v:0",
                                  "rotate=" + std::to_string(fixture.rotationDegrees)};
    addMovieFlags(argv, fixture);
    argv.push_back(path.string());
    runTool(argv);
    // The upright file is removed only after the copy has read it.
    std::filesystem::remove(upright);
    return path;
}

std::filesystem::path makeTruncatedCopy(const std::filesystem::path& source, const std::filesystem::path& path,
                                        std::size_t bytes) {
    // substr clamps the count, so a count past the end copies the whole file.
    writeFile(path, readFile(source).substr(0, bytes));
    return path;
}

std::string probeFormatTag(const std::filesystem::path& path, const std::string& tag) {
    auto result = runTool({"ffprobe", "-v", "error", "-show_entries", "format_tags=" + tag, "-of",
                           "default=noprint_wrappers=1:nokey=1", path.string()});
    std::string value = result.out;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

} // namespace TamsioTest
