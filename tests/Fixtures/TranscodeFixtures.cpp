/*
 * Makes transcode test inputs and reads back what ffmpeg and ffprobe report about results, every
 * run going through runTool so tool failures fail the test. probeStreamEntries flattens ffprobe's
 * JSON into per-stream text maps, which decodeFirstFrame uses for the frame size before decoding
 * raw RGB that RGBFrame::isRed inspects.
 */
#include "Fixtures/TranscodeFixtures.h"

#include "Fixtures/Process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace TamsioTest {

std::filesystem::path makeOrientationMarkerVideo(const std::filesystem::path& path, int rotationDegrees) {
    // The upright encode goes to a sibling file. The stream copy then adds the rotation as a
    // display matrix without re-encoding, so the stored pixels keep the red square at the top
    // left.
    auto upright = path.parent_path() / ("marker-" + path.filename().string());
    runTool({"ffmpeg", "-v", "error", "-y", "-nostdin", "-f", "lavfi", "-i",
             "color=c=gray:size=640x360:rate=30:duration=1,drawbox=x=0:y=0:w=80:h=80:color=red:t=fill", "-c:v",
             "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", upright.string()});
    runTool({"ffmpeg", "-v", "error", "-y", "-nostdin", "-i", upright.string(), "-c", "copy", "-metadata:s:v:0",
             "rotate=" + std::to_string(rotationDegrees), path.string()});
    std::filesystem::remove(upright);
    return path;
}

std::filesystem::path makeFastStartCopy(const std::filesystem::path& source, const std::filesystem::path& path) {
    runTool({"ffmpeg", "-v", "error", "-y", "-nostdin", "-i", source.string(), "-map", "0", "-c", "copy", "-movflags",
             "+faststart", path.string()});
    return path;
}

std::vector<std::map<std::string, std::string>> probeStreamEntries(const std::filesystem::path& path) {
    auto result = runTool({"ffprobe", "-v", "error", "-show_streams", "-of", "json", path.string()});
    std::vector<std::map<std::string, std::string>> streams;
    // Parsing without exceptions makes unreadable output give an empty list instead of throwing.
    auto json = nlohmann::json::parse(result.out, nullptr, false);
    if (json.is_discarded()) return streams;
    for (const auto& stream : json.value("streams", nlohmann::json::array())) {
        std::map<std::string, std::string> entries;
        for (const auto& [key, value] : stream.items()) {
            // Strings are kept as they are, numbers as their JSON text (for example "360"), and
            // other values are skipped.
            if (value.is_string()) entries[key] = value.get<std::string>();
            else if (value.is_number()) entries[key] = value.dump();
        }
        for (const auto& sideData : stream.value("side_data_list", nlohmann::json::array()))
            if (sideData.contains("rotation")) entries["rotation"] = sideData["rotation"].dump();
        streams.push_back(std::move(entries));
    }
    return streams;
}

double probeDuration(const std::filesystem::path& path) {
    auto result = runTool({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                           "default=noprint_wrappers=1:nokey=1", path.string()});
    // std::stod throws when ffprobe prints no duration.
    return std::stod(result.out);
}

VideoTiming probeVideoTiming(const std::filesystem::path& path) {
    auto result = runTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                           "stream=nb_read_frames,duration", "-of", "json", path.string()});
    auto streams = nlohmann::json::parse(result.out, nullptr, false).value("streams", nlohmann::json::array());
    if (streams.empty()) return {};
    // A missing key reads as "0". The value is read as a string before conversion.
    auto number = [&](const char* key) { return streams[0].contains(key) ? streams[0][key].get<std::string>() : "0"; };
    return {std::stol(number("nb_read_frames")), std::stod(number("duration"))};
}

bool RGBFrame::isRed(int x, int y) const {
    // Three bytes per pixel, row by row: in a 640-wide frame, pixel (10, 2) starts at (2 * 640 +
    // 10) * 3 = 3870. A pixel beyond the decoded bytes reads as not red.
    std::size_t offset = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    if (offset + 2 >= pixels.size()) return false;
    auto channel = [&](std::size_t i) { return static_cast<unsigned char>(pixels[offset + i]); };
    return channel(0) > 180 && channel(1) < 90 && channel(2) < 90;
}

RGBFrame decodeFirstFrame(const std::filesystem::path& path) {
    RGBFrame frame;
    for (const auto& stream : probeStreamEntries(path)) {
        // The size comes from the first video stream. Without one, width and height stay 0.
        if (stream.count("codec_type") && stream.at("codec_type") == "video") {
            frame.width = std::stoi(stream.at("width"));
            frame.height = std::stoi(stream.at("height"));
            break;
        }
    }
    // -noautorotate: the frame exactly as stored, so a display matrix left behind would show.
    auto result = runTool({"ffmpeg", "-v", "error", "-nostdin", "-noautorotate", "-i", path.string(), "-frames:v", "1",
                           "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    frame.pixels = result.out;
    return frame;
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder give an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace TamsioTest
