/*
 * Builds a short sample movie in a temporary folder, runs it through HardwareVideoCompressor with
 * each case's request, and reads the output back with VideoMetadataInspector. Each case pairs the
 * sample's shape with a request and states the size limit and whether a location should survive.
 * This lets one test cover both a target-size pass that keeps the location and an archive pass
 * that strips it. The output is deleted when the test ends, whether it passed or not.
 */
#include "Fixtures/SampleVideoFixtures.h"
#include "Fixtures/TemporaryFolder.h"

#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Metadata/VideoMetadataInspector.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace VideoCore;
using TamsioTest::makeSampleVideo;
using TamsioTest::SampleVideoOptions;
using TamsioTest::TemporaryFolder;

namespace {

struct SampleCompressionCase {
    std::string name;
    SampleVideoOptions sample;
    CompressionRequest request;
    std::int64_t maxOutputBytes; // 0: no size limit
    bool gpsInOutput;
};

void PrintTo(const SampleCompressionCase& c, std::ostream* out) { *out << c.name; }

// Every sample lasts three seconds at 8,000,000 bits per second, about 3,000,000 bytes at that
// rate, so the first case's 1,000,000-byte limit holds only if the engine really shrinks it.
SampleVideoOptions sample(std::int64_t width, std::int64_t height, bool rotatePortrait90) {
    SampleVideoOptions options;
    options.width = width;
    options.height = height;
    options.durationSeconds = 3;
    options.bitRateBps = 8'000'000;
    options.rotatePortrait90 = rotatePortrait90;
    return options;
}

// Only mode, codec, container and metadata policy vary between cases; the resolution cap stays
// automatic and the remaining fields are the same for both.
CompressionRequest request(CompressionMode mode, VideoCodecChoice codec, VideoContainerFormat container,
                           MetadataPolicy policy) {
    return {mode, codec, container, VideoResolutionCap::automatic, false, policy, false, std::nullopt};
}

class SampleThroughTheEngine : public testing::TestWithParam<SampleCompressionCase> {};

// The sample movie is what a phone would record; the engine must take it like any other video.
TEST_P(SampleThroughTheEngine, CompressesAndKeepsWhatThePolicyKeeps) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    auto source = makeSampleVideo(folder.path(), c.sample);

    auto result = HardwareVideoCompressor().compress(source, c.request);
    const std::filesystem::path output = result.outputURL;
    // Declared before the first ASSERT, which returns from the test at once on failure, so a
    // failed check still removes the output.
    struct RemoveOnExit {
        std::filesystem::path path;
        ~RemoveOnExit() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } removeOutput{output};

    ASSERT_TRUE(std::filesystem::exists(output));
    EXPECT_EQ(result.compressedSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(output)));
    if (c.maxOutputBytes > 0) {
        EXPECT_LE(result.compressedSizeBytes, c.maxOutputBytes);
    }
    // The sample always carries a location, so hasGPSInOutput alone shows whether the policy kept
    // it.
    EXPECT_TRUE(result.hadGPSInSource);
    EXPECT_EQ(result.hasGPSInOutput, c.gpsInOutput);

    auto inspection = VideoMetadataInspector().inspect(output);
    EXPECT_NEAR(inspection.durationSeconds, c.sample.durationSeconds, 0.1);
    EXPECT_TRUE(inspection.hasAudio);
    EXPECT_EQ(inspection.hasGPS, c.gpsInOutput);
    EXPECT_EQ(inspection.creationDate, TamsioTest::sampleCreationDate());
    EXPECT_EQ(inspection.cameraModel, "Apple iPhone 16 Pro");
    EXPECT_EQ(inspection.isPortrait(), c.sample.rotatePortrait90) << "the turn is kept as players show it";
}

INSTANTIATE_TEST_SUITE_P(
    SyntheticVideoGenerator, SampleThroughTheEngine,
    testing::Values(
        SampleCompressionCase{"TargetSizeKeepsTheCameraMetadata", sample(1280, 720, false),
                              request(CompressionMode::targetSize(TargetSizePreset::custom(1)), VideoCodecChoice::h264,
                                      VideoContainerFormat::mov, MetadataPolicy::preserveTimeline),
                              1'000'000, true},
        SampleCompressionCase{"ArchiveOfAPortraitSampleDropsTheLocation", sample(640, 360, true),
                              request(CompressionMode::archive(ArchiveQualityPreset::balanced), VideoCodecChoice::hevc,
                                      VideoContainerFormat::mp4, MetadataPolicy::stripLocationOnly),
                              0, false}),
    [](const auto& info) { return info.param.name; });

} // namespace
