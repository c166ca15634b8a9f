// MOV-to-MP4 conversion: a lossless remux whenever MPEG-4 can hold the streams as they are, a
// transcode otherwise, and no file left behind by a remux that fails.

#include "Fixtures/Process.h"
#include "Fixtures/RemuxFixtures.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/TranscodeFixtures.h"
#include "Fixtures/VideoFixtures.h"
#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Engine/LibraryLogging.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

using namespace VideoCore;
using namespace TamsioTest;

namespace {

// Calls silenceLibraryLogging once during static initialisation, before any test runs. The bool
// exists only so that the call has a place to happen.
const bool librariesSilenced = (silenceLibraryLogging(), true);

// A lossless remux's plan carries this single warning and no other.
const std::vector<std::string> losslessRemux = {"lossless_remux"};

// Progress values as they arrive, from whichever thread.
struct ProgressLog {
    // Guards `values`, because the callback may be invoked from threads other than the test's.
    std::mutex mutex;
    std::vector<double> values;

    ProgressCallback callback() {
        return [this](double value) {
            std::lock_guard guard(mutex);
            values.push_back(value);
        };
    }
};

// The engine writes into TMPDIR; each test gets a folder of its own there.
class RemuxTest : public testing::Test {
protected:
    // Points TMPDIR at this test's own folder, overwriting any value, so the engine's output and
    // temporary files land where filesIn can count them. TearDown removes the variable again.
    void SetUp() override { setenv("TMPDIR", temporary.path().c_str(), 1); }
    void TearDown() override { unsetenv("TMPDIR"); }

    // `folder` holds the sources, and `temporary` is the folder TMPDIR points to.
    TemporaryFolder folder;
    TemporaryFolder temporary;
    HardwareVideoCompressor compressor;
};

struct RemuxCase {
    std::string name;
    VideoFixture source;
    VideoCodecChoice planCodec;
};

// Makes gtest print the case by its name.
void PrintTo(const RemuxCase& c, std::ostream* out) { *out << c.name; }

class RemuxLossless : public RemuxTest, public testing::WithParamInterface<RemuxCase> {};

TEST_P(RemuxLossless, CopiesTheStreamsBitForBitAndKeepsTheTurn) {
    const auto& c = GetParam();
    const auto source = makeVideo(folder / "clip.final.mov", c.source);
    ProgressLog progress;

    // HEVC is requested even for the H.264 source, and the plan's codec must still be the
    // source's, because a remux keeps the streams as they are.
    const auto result = compressor.convertToMP4(source, MetadataPolicy::stripLocationOnly, VideoCodecChoice::hevc,
                                                progress.callback());

    EXPECT_EQ(result.plan.warnings, losslessRemux);
    EXPECT_EQ(result.plan.codec, c.planCodec);
    EXPECT_EQ(result.plan.container, VideoContainerFormat::mp4);
    // For a remux the estimated size is the actual output size, and there is no size target.
    EXPECT_EQ(result.plan.estimatedOutputBytes, result.compressedSizeBytes);
    EXPECT_FALSE(result.plan.targetMaxBytes);
    EXPECT_EQ(result.passesUsed, 1);
    EXPECT_FALSE(result.wasPreview);
    EXPECT_EQ(result.originalSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(source)));
    EXPECT_EQ(result.compressedSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(result.outputURL)));
    EXPECT_EQ(result.outputURL.parent_path(), temporary.path());
    // The output is named after the source stem with its inner dot kept, then an underscore, six
    // uppercase hexadecimal characters and ".mp4".
    EXPECT_TRUE(std::regex_match(result.outputURL.filename().string(), std::regex("clip\\.final_[0-9A-F]{6}\\.mp4")))
        << result.outputURL;

    // Equal packet hashes for video and sound show that both streams were copied bit for bit.
    EXPECT_EQ(streamHash(result.outputURL, "v"), streamHash(source, "v"));
    EXPECT_EQ(streamHash(result.outputURL, "a"), streamHash(source, "a"));
    const auto streams = probeStreamEntries(result.outputURL);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("codec_tag_string"), probeStreamEntries(source)[0].at("codec_tag_string"));
    // The output's video stream must still report a rotation of 90.
    EXPECT_EQ(streams[0].at("rotation"), "90");

    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.back(), 1.0);
    // Progress never goes backwards and ends at exactly 1.0.
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
}

// The last argument names each instantiation after its case.
INSTANTIATE_TEST_SUITE_P(Remux, RemuxLossless,
                         testing::Values(RemuxCase{"H264", phoneRecording(), VideoCodecChoice::h264},
                                         RemuxCase{"HEVC", phoneRecording("libx265", "hvc1"), VideoCodecChoice::hevc}),
                         [](const auto& info) { return info.param.name; });

class RemuxPolicy : public RemuxTest, public testing::WithParamInterface<MetadataPolicyCase> {};

TEST_P(RemuxPolicy, WritesOnlyTheAllowedMetadata) {
    const auto& c = GetParam();
    const auto source = makeVideo(folder / "phone.mov", phoneRecording());

    // Called without a progress callback.
    const auto result = compressor.convertToMP4(source, c.policy, VideoCodecChoice::h264);

    EXPECT_EQ(result.plan.warnings, losslessRemux);
    EXPECT_TRUE(result.hadGPSInSource);
    EXPECT_EQ(result.hasGPSInOutput, c.keepsLocation);
    // A creation date is reported exactly when the policy keeps make and date.
    EXPECT_EQ(result.preservedCreationDate.has_value(), c.keepsMakeAndDate);
    expectPhoneMetadata(result.outputURL, c);
}

INSTANTIATE_TEST_SUITE_P(Remux, RemuxPolicy, testing::ValuesIn(metadataPolicyCases()),
                         [](const auto& info) { return info.param.name; });

// ProRes video and PCM sound cannot go into MP4 unchanged, so the conversion transcodes them to
// H.264 and AAC without the lossless warning. The single file left in the temporary folder shows
// that the refused remux left nothing behind.
TEST_F(RemuxTest, ProResWithPCMFallsBackToATranscode) {
    const auto source = makeVideo(folder / "studio.mov", proResRecording());

    const auto result = compressor.convertToMP4(source, MetadataPolicy::preserveTimeline, VideoCodecChoice::h264);

    EXPECT_EQ(std::find(result.plan.warnings.begin(), result.plan.warnings.end(), "lossless_remux"),
              result.plan.warnings.end());
    const auto streams = probeStreamEntries(result.outputURL);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("codec_name"), "h264");
    EXPECT_EQ(streams[1].at("codec_name"), "aac");
    EXPECT_EQ(filesIn(temporary.path()).size(), 1u) << "only the transcode's file";
}

TEST_F(RemuxTest, ASourceWithoutSoundIsRemuxedAlone) {
    const auto source = makeVideo(folder / "silent.mov", VideoFixture{});

    const auto result = compressor.convertToMP4(source, MetadataPolicy::preserveTimeline, VideoCodecChoice::hevc);

    EXPECT_EQ(result.plan.warnings, losslessRemux);
    EXPECT_EQ(streamHash(result.outputURL, "v"), streamHash(source, "v"));
    EXPECT_EQ(probeStreamEntries(result.outputURL).size(), 1u);
}

TEST_F(RemuxTest, ACutOffSourceFailsCleanly) {
    // The fast-start copy puts the movie header first, so the copy cut to half its media still
    // opens. Both the remux and the fallback must then throw without leaving a file in the
    // temporary folder.
    const auto whole = makeFastStartCopy(makeVideo(folder / "plain.mov", phoneRecording()), folder / "whole.mov");
    const auto source = makeCutOffCopy(whole, folder / "cut.mov", 0.5);

    EXPECT_ANY_THROW(compressor.convertToMP4(source, MetadataPolicy::preserveTimeline, VideoCodecChoice::h264));
    EXPECT_EQ(filesIn(temporary.path()), std::vector<std::string>{}) << "neither the remux nor the transcode kept a file";
}

TEST_F(RemuxTest, ACancelledTaskEndsWithTheTaskCancellationAndNoFile) {
    const auto source = makeVideo(folder / "phone.mov", phoneRecording());
    CancellationToken cancellation;
    // The token is cancelled before the call, so the conversion must end with TaskCancelledError
    // rather than some other error, and write nothing.
    cancellation.cancel();

    EXPECT_THROW(compressor.convertToMP4(source, MetadataPolicy::preserveTimeline, VideoCodecChoice::h264, {},
                                         cancellation),
                 TaskCancelledError);
    EXPECT_EQ(filesIn(temporary.path()), std::vector<std::string>{});
}

} // namespace
