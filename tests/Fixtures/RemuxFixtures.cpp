/*
 * Builds and inspects media for remux tests: phone-style and ProRes fixtures for makeVideo, the
 * expected outcome of each metadata policy, and checks that run exiftool, ffmpeg and ffprobe
 * through runTool, so a failing tool also fails the test. topLevelBoxes and makeCutOffCopy work on
 * the raw bytes returned by readFile.
 */
#include "Fixtures/RemuxFixtures.h"

#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace TamsioTest {

VideoFixture phoneRecording(std::string codec, std::string tag) {
    VideoFixture fixture;
    fixture.codec = std::move(codec);
    fixture.tag = std::move(tag);
    fixture.audioChannels = 2;
    fixture.rotationDegrees = 90;
    // Makes ffmpeg write every key as QuickTime metadata, which these dotted keys need in order to
    // be stored.
    fixture.quickTimeMetadata = true;
    fixture.metadata = {{"com.apple.quicktime.location.ISO6709", "+37.3318-122.0312/"},
                        {"com.apple.quicktime.make", "Vendor"},
                        {"com.apple.quicktime.creationdate", "2024-03-01T10:20:30Z"}};
    return fixture;
}

VideoFixture proResRecording() {
    VideoFixture fixture;
    fixture.codec = "prores_ks";
    fixture.audioChannels = 2;
    fixture.audioCodec = "pcm_s16le";
    return fixture;
}

std::vector<MetadataPolicyCase> metadataPolicyCases() {
    using VideoCore::MetadataPolicy;
    // Each case holds a name, a policy, whether the location survives and whether make and
    // creation date survive. Only PreserveTimeline keeps the location, and StripAllPrivacy keeps
    // neither item.
    return {{"PreserveTimeline", MetadataPolicy::preserveTimeline, true, true},
            {"StripLocationOnly", MetadataPolicy::stripLocationOnly, false, true},
            {"StripAllPrivacy", MetadataPolicy::stripAllPrivacy, false, false}};
}

void expectPhoneMetadata(const std::filesystem::path& file, const MetadataPolicyCase& expected) {
    // With -s -s exiftool prints bare tag names, so a line reads "Make: Vendor". The date comes
    // back in exiftool's colon form, which is why the check looks for "2024:03:01 10:20:30".
    const std::string tags = runTool({"exiftool", "-s", "-s", "-QuickTime:GPSCoordinates", "-QuickTime:Make",
                                      "-QuickTime:CreationDate", file.string()})
                                 .out;
    EXPECT_EQ(tags.find("GPSCoordinates") != std::string::npos, expected.keepsLocation) << tags;
    EXPECT_EQ(tags.find("Make: Vendor") != std::string::npos, expected.keepsMakeAndDate) << tags;
    EXPECT_EQ(tags.find("CreationDate: 2024:03:01 10:20:30") != std::string::npos, expected.keepsMakeAndDate) << tags;
}

std::string streamHash(const std::filesystem::path& file, const std::string& kind) {
    // The stream copy skips decoding, so the hash covers the packets as stored. "-" sends the hash
    // lines to standard output, where runTool collects them.
    return runTool({"ffmpeg", "-v", "error", "-nostdin", "-i", file.string(), "-map", "0:" + kind, "-c", "copy", "-f",
                    "streamhash", "-hash", "md5", "-"})
        .out;
}

std::string probeEntries(const std::filesystem::path& file, const std::string& entries) {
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
    // Each box starts with a 4-byte big-endian size and a 4-byte type; a size of 1 means a 64-bit
    // size follows the type. A size below 8, including 0 or a 64-bit size that cannot be read,
    // stops the walk, since it cannot advance the offset.
    while (offset + 8 <= bytes.size()) {
        std::uint64_t size = bigEndian(offset, 4);
        boxes.push_back(bytes.substr(offset + 4, 4));
        if (size == 1 && offset + 16 <= bytes.size()) size = bigEndian(offset + 8, 8);
        if (size < 8) break;
        offset += size;
    }
    return boxes;
}

std::filesystem::path makeCutOffCopy(const std::filesystem::path& source, const std::filesystem::path& path,
                                     double fraction) {
    const std::string bytes = readFile(source);
    // The first occurrence of the text "mdat" is taken as the sample data box's type, and the data
    // starts just after it.
    const auto mdat = bytes.find("mdat");
    EXPECT_NE(mdat, std::string::npos) << source;
    const std::size_t dataStart = mdat == std::string::npos ? 0 : mdat + 4;
    // Example: in a 1000-byte file with "mdat" at 100, dataStart is 104, and fraction 0.5 keeps
    // 104 + 448 = 552 bytes.
    const auto kept = dataStart + static_cast<std::size_t>(static_cast<double>(bytes.size() - dataStart) * fraction);
    return makeTruncatedCopy(source, path, kept);
}

} // namespace TamsioTest
