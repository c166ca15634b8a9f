/*
 * Helpers for remux tests that inspect movie files through ffmpeg, ffprobe and raw bytes. They
 * cover hashes of one stream kind's packets, plain key=value probe output, the list of top-level
 * box types, a copy with its header moved to the front, a copy cut off inside the media data, and
 * a listing of files by name prefix.
 */
#include "Support/RemuxFixtures.h"

#include "Support/Process.h"
#include "Support/TemporaryFolder.h"
#include "Support/VideoFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace TamsioTest {

std::string streamHash(const std::filesystem::path& file, const std::string& kind) {
    // The streamhash muxer hashes packets copied without re-encoding, so files holding the same
    // media in different layouts hash alike.
    return runTool({"ffmpeg", "-v", "error", "-nostdin", "-i", file.string(), "-map", "0:" + kind, "-c", "copy", "-f",
                    "streamhash", "-hash", "md5", "-"})
        .out;
}

std::string probeEntries(const std::filesystem::path& file, const std::string& entries) {
    // nw=1 drops the section wrappers, leaving bare key=value lines.
    return runTool({"ffprobe", "-v", "error", "-show_entries", entries, "-of", "default=nw=1", file.string()}).out;
}

std::vector<std::string> topLevelBoxes(const std::filesystem::path& file) {
    const std::string bytes = readFile(file);
    auto bigEndian = [&](std::size_t offset, int count) {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
        return value;
    };
    std::vector<std::string> boxes;
    std::size_t offset = 0;
    // Each box is a 4-byte big-endian size and a 4-byte type, e.g. size 32 moves the offset to 32;
    // size 1 means a 64-bit size follows, and a size below 8, including 0, stops the walk after
    // its type is recorded.
    while (offset + 8 <= bytes.size()) {
        std::uint64_t size = bigEndian(offset, 4);
        boxes.push_back(bytes.substr(offset + 4, 4));
        if (size == 1 && offset + 16 <= bytes.size()) size = bigEndian(offset + 8, 8);
        if (size < 8) break;
        offset += size;
    }
    return boxes;
}

std::filesystem::path makeFastStartCopy(const std::filesystem::path& source, const std::filesystem::path& path) {
    // +faststart writes the movie header before the media data; streams are copied, not
    // re-encoded.
    runTool({"ffmpeg", "-v", "error", "-y", "-nostdin", "-i", source.string(), "-map", "0", "-c", "copy", "-movflags",
             "+faststart", path.string()});
    return path;
}

std::filesystem::path makeCutOffCopy(const std::filesystem::path& source, const std::filesystem::path& path,
                                     double fraction) {
    const std::string bytes = readFile(source);
    const auto mdat = bytes.find("mdat");
    EXPECT_NE(mdat, std::string::npos) << source;
    // With no mdat text the expectation fails, but the cut is still taken, counted from the start
    // of the file.
    const std::size_t dataStart = mdat == std::string::npos ? 0 : mdat + 4;
    // Keeps everything through the first "mdat" text plus the fraction of the rest, e.g. mdat at
    // 40 in 1044 bytes with 0.5 keeps 44 + 500 = 544.
    const auto kept = dataStart + static_cast<std::size_t>(static_cast<double>(bytes.size() - dataStart) * fraction);
    return makeTruncatedCopy(source, path, kept);
}

std::vector<std::string> filesStartingWith(const std::filesystem::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code form gives an empty listing for a missing folder instead of throwing; names
    // come in directory order, which is unspecified.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(prefix)) names.push_back(name);
    }
    return names;
}

} // namespace TamsioTest
