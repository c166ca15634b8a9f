// The lossless metadata scrub: every copied stream stays bit for bit the source's, the new movie
// carries only what the policy allows, and a failed scrub leaves no file behind.

#include "Fixtures/Process.h"
#include "Fixtures/RemuxFixtures.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/TranscodeFixtures.h"
#include "Fixtures/VideoFixtures.h"
#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Engine/LibraryLogging.h"
#include "VideoCore/Models/VideoCompressionError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

using namespace VideoCore;
using namespace TamsioTest;

namespace {

// Calls silenceLibraryLogging once, during static initialization of this file and before any test
// runs; the comma expression lets a void call initialize a namespace-scope constant.
const bool scrubLibrariesSilenced = (silenceLibraryLogging(), true);

// leftovers() filters on this prefix, and the success test's regex expects the same prefix
// followed by eight uppercase hex digits and ".mov".
constexpr const char* scrubPrefix = "Tamsio_Clean_";

// The engine writes into TMPDIR; each test gets a folder of its own there, so that what it leaves
// behind can be counted.
class ScrubTest : public testing::Test {
protected:
    // Pointing TMPDIR at this test's own folder is what gives meaning to the output-directory
    // check and the leftover count; the overwrite flag 1 replaces any inherited value. TearDown
    // unsets it so that TMPDIR no longer names this test's folder after the test.
    void SetUp() override { setenv("TMPDIR", temporary.path().c_str(), 1); }
    void TearDown() override { unsetenv("TMPDIR"); }

    // Only names that start with the scrub prefix count, so unrelated files in the temporary
    // folder do not fail the no-leftover checks.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& name : filesIn(temporary.path())) {
            if (name.starts_with(scrubPrefix)) names.push_back(name);
        }
        return names;
    }

    // Sources are made here, apart from the engine's output folder, so the output-directory and
    // leftover checks see only what the scrub wrote.
    TemporaryFolder folder;
    TemporaryFolder temporary;
    HardwareVideoCompressor compressor;
};

// The container's metadata keys as ffprobe lists them, without the file-type brands.
std::string metadataKeys(const std::filesystem::path& file) {
    // Splits the probe output on '\n'; a last line without a newline is still taken because end
    // falls back to the string's size. Lines naming "brand" or "minor_version" are dropped, so
    // output holding only "TAG:major_brand=qt  \n" gives "".
    const std::string tags = probeEntries(file, "format_tags");
    std::string keys;
    for (std::size_t start = 0, end; start < tags.size(); start = end + 1) {
        end = tags.find('\n', start);
        if (end == std::string::npos) end = tags.size();
        const std::string line = tags.substr(start, end - start);
        if (line.find("brand") == std::string::npos && line.find("minor_version") == std::string::npos) {
            keys += line + "\n";
        }
    }
    return keys;
}

// Each MetadataPolicyCase supplies the policy and the expected flags keepsLocation and
// keepsMakeAndDate that the checks below compare against.
class ScrubPolicy : public ScrubTest, public testing::WithParamInterface<MetadataPolicyCase> {};

TEST_P(ScrubPolicy, KeepsEveryStreamAndOnlyTheAllowedMetadata) {
    const auto& c = GetParam();
    const auto source = makeVideo(folder / "phone.mov", phoneRecording("libx265", "hvc1"));

    const auto result = compressor.stripMetadataLosslessly(source, c.policy);

    // regex_match has to match the whole file name, so any extra characters around the pattern
    // fail the check.
    EXPECT_TRUE(std::regex_match(result.outputURL.filename().string(), std::regex("Tamsio_Clean_[0-9A-F]{8}\\.mov")))
        << result.outputURL;
    EXPECT_EQ(result.outputURL.parent_path(), temporary.path());
    // Equal stream hashes for "v" and "a" are what show that the copy is lossless: the packets
    // match the source's.
    EXPECT_EQ(streamHash(result.outputURL, "v"), streamHash(source, "v"));
    EXPECT_EQ(streamHash(result.outputURL, "a"), streamHash(source, "a"));
    // The rotation is checked under every policy, so even the strictest scrub must keep rotation
    // 90 on the video stream.
    EXPECT_EQ(probeEntries(result.outputURL, "stream_side_data=rotation"), "rotation=90\n");
    EXPECT_EQ(result.originalSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(source)));
    EXPECT_EQ(result.outputSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(result.outputURL)));
    EXPECT_TRUE(result.hadGPSInSource);
    EXPECT_EQ(result.hasGPSInOutput, c.keepsLocation);
    EXPECT_EQ(result.preservedCreationDate.has_value(), c.keepsMakeAndDate);

    expectPhoneMetadata(result.outputURL, c);
    // Only the strip-all policy requires that no keys remain once the brand lines are removed.
    if (c.policy == MetadataPolicy::stripAllPrivacy) {
        EXPECT_EQ(metadataKeys(result.outputURL), "") << "no item at all, not even a creation date";
    }
}

// Test names come from each case's name, so those names must be unique and valid as gtest
// parameter names.
INSTANTIATE_TEST_SUITE_P(Scrub, ScrubPolicy, testing::ValuesIn(metadataPolicyCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ScrubTest, WritesAQuickTimeMovieFromAnMP4AndCopiesOnlyTheFirstSound) {
    VideoFixture fixture;
    fixture.audioChannels = 1;
    const auto single = makeVideo(folder / "single.mp4", fixture);
    // A second, different sound track after the first.
    const auto source = folder / "two-sounds.mp4";
    // "-map 0 -map 1" takes every stream from both inputs: the fixture's mono sound is copied
    // unchanged as the first track, and an 880 Hz sine encoded as AAC becomes the second.
    runTool({"ffmpeg", "-v", "error", "-y", "-nostdin", "-i", single.string(), "-f", "lavfi", "-i",
             "sine=frequency=880:sample_rate=48000:duration=1", "-map", "0", "-map", "1", "-c:v", "copy", "-c:a:0",
             "copy", "-c:a:1", "aac", source.string()});

    const auto result = compressor.stripMetadataLosslessly(source, MetadataPolicy::preserveTimeline);

    EXPECT_EQ(result.outputURL.extension(), ".mov");
    // Although the input is MP4, the output must be QuickTime: ftyp is the first box and the major
    // brand is "qt  ", a four-character code padded with two spaces.
    EXPECT_EQ(topLevelBoxes(result.outputURL).front(), "ftyp");
    EXPECT_EQ(probeEntries(result.outputURL, "format_tags=major_brand"), "TAG:major_brand=qt  \n");
    // Exactly one video and one audio stream means the second sound track was dropped.
    EXPECT_EQ(probeEntries(result.outputURL, "stream=codec_type"), "codec_type=video\ncodec_type=audio\n");
    // Matching the single-track file's audio hash proves that the kept track is the first one.
    EXPECT_EQ(streamHash(result.outputURL, "a"), streamHash(single, "a"));
}

TEST_F(ScrubTest, KeepsProResAndPCMAsTheyAre) {
    const auto source = makeVideo(folder / "prores.mov", proResRecording());

    const auto result = compressor.stripMetadataLosslessly(source, MetadataPolicy::stripAllPrivacy);

    EXPECT_EQ(streamHash(result.outputURL, "v"), streamHash(source, "v"));
    EXPECT_EQ(streamHash(result.outputURL, "a"), streamHash(source, "a"));
}

struct FailureCase {
    std::string name;
    // Makes the source in the folder and returns it.
    std::function<std::filesystem::path(const std::filesystem::path& folder)> makeSource;
    VideoCompressionError::Case expected;
    // Only for exportFailed: the message starts with this.
    std::string messagePrefix;
};

// Lets gtest print a failing parameter as its name instead of as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ScrubFailure : public ScrubTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ScrubFailure, FailsWithItsErrorAndLeavesNoFile) {
    const auto& c = GetParam();
    const auto source = c.makeSource(folder.path());
    try {
        compressor.stripMetadataLosslessly(source, MetadataPolicy::stripLocationOnly);
        // ADD_FAILURE records the failure but lets the test go on, so the leftover check below
        // still runs.
        ADD_FAILURE() << "the scrub succeeded";
    } catch (const VideoCompressionError& error) {
        EXPECT_EQ(error.errorCase(), c.expected) << error.what();
        // rfind(prefix, 0) returns 0 only when the message starts with the prefix; an empty prefix
        // always gives 0, so the NoVideoTrack case checks the error case alone.
        EXPECT_EQ(std::string(error.what()).rfind(c.messagePrefix, 0), 0u) << error.what();
    }
    EXPECT_TRUE(leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Scrub, ScrubFailure,
    testing::Values(
        FailureCase{"CutOffMidFile",
                    [](const std::filesystem::path& folder) {
                        // The fast-start copy puts the header before the media, so the cut copy
                        // still opens and the scrub fails only while copying, which is why
                        // exportFailed is expected.
                        auto whole = makeFastStartCopy(makeVideo(folder / "plain.mov", phoneRecording("libx265", "hvc1")),
                                                       folder / "whole.mov");
                        return makeCutOffCopy(whole, folder / "cut.mov", 0.5);
                    },
                    VideoCompressionError::Case::exportFailed, "Video compression failed: "},
        FailureCase{"NoVideoTrack",
                    [](const std::filesystem::path& folder) {
                        VideoFixture fixture;
                        fixture.video = false;
                        fixture.audioChannels = 2;
                        // An audio-only file has to be refused with noVideoTrack, and nothing may
                        // be written.
                        return makeVideo(folder / "sound.m4a", fixture);
                    },
                    VideoCompressionError::Case::noVideoTrack, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(ScrubTest, ACancelledTaskDeletesThePartialFile) {
    const auto source = makeVideo(folder / "phone.mov", phoneRecording("libx265", "hvc1"));
    CancellationToken cancellation;
    // The token is cancelled before the call, so the scrub must throw cancelled and remove
    // whatever partial file it began.
    cancellation.cancel();
    try {
        compressor.stripMetadataLosslessly(source, MetadataPolicy::preserveTimeline, cancellation);
        ADD_FAILURE() << "the scrub succeeded";
    } catch (const VideoCompressionError& error) {
        EXPECT_EQ(error.errorCase(), VideoCompressionError::Case::cancelled);
    }
    EXPECT_TRUE(leftovers().empty());
}

} // namespace
