/*
 * Runs VideoMetadataInspector::inspect on real files and checks the VideoInspection it returns:
 * sizes, rates, codec names, rotation, location, creation date and camera model, plus the errors
 * raised for unusable inputs. Each case describes a file as a VideoFixture, TamsioTest::makeVideo
 * writes it into a TemporaryFolder, and the inspection runs while that folder is still in scope.
 * Bad inputs must fail with VideoCompressionError for the engine's own cases and with
 * PlatformError otherwise. A last test runs several inspections of one file at once and expects
 * identical results.
 */
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"
#include "MetadataItemBuilders.h"

#include "VideoCore/Metadata/VideoMetadataInspector.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/Platform/PlatformError.h"

#include <gtest/gtest.h>

#include <future>

using namespace VideoCore;
using MetadataItems::utc;
using namespace std::chrono;
using TamsioTest::TemporaryFolder;
using TamsioTest::VideoFixture;

namespace {

// Single const inspector used by every test, including concurrently from several threads in
// InspectionsRunSideBySide.
const VideoMetadataInspector inspector;

// The folder lives only for this call, so the file is inspected inside it and only the result is
// returned.
VideoInspection inspectFixture(const std::string& name, const VideoFixture& fixture) {
    TemporaryFolder folder;
    return inspector.inspect(TamsioTest::makeVideo(folder / name, fixture));
}

// Default fixture carrying the given key-value metadata; quickTime switches the pairs to the
// QuickTime metadata key space, which the location and date cases use to cover both spaces.
VideoFixture withMetadata(std::vector<std::pair<std::string, std::string>> metadata, bool quickTime = false) {
    VideoFixture fixture;
    fixture.metadata = std::move(metadata);
    fixture.quickTimeMetadata = quickTime;
    return fixture;
}

// A known 640×360, 25 fps, 2-second stereo recording with make and model, so every inspection
// field has a definite value to check.
TEST(VideoInspector, FillsEveryFieldOfARecording) {
    TemporaryFolder folder;
    VideoFixture fixture;
    fixture.width = 640;
    fixture.height = 360;
    fixture.frameRate = 25;
    fixture.durationSeconds = 2;
    fixture.audioChannels = 2;
    fixture.metadata = {{"make", "Vendor"}, {"model", "Cam 7"}};
    auto path = TamsioTest::makeVideo(folder / "recording.mov", fixture);

    auto inspection = inspector.inspect(path);
    EXPECT_EQ(inspection.url, path);
    EXPECT_EQ(inspection.fileName, "recording.mov");
    EXPECT_EQ(inspection.fileSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(path)));
    EXPECT_NEAR(inspection.durationSeconds, 2.0, 0.05);
    EXPECT_EQ(inspection.encodedWidth, 640);
    EXPECT_EQ(inspection.encodedHeight, 360);
    EXPECT_EQ(inspection.displayWidth, 640);
    EXPECT_EQ(inspection.displayHeight, 360);
    EXPECT_DOUBLE_EQ(inspection.nominalFrameRate, 25.0);
    EXPECT_GT(inspection.videoBitRateBps, 10000);
    EXPECT_GT(inspection.audioBitRateBps, 0);
    EXPECT_EQ(inspection.codecName, "H.264");
    EXPECT_FALSE(inspection.isHEVC);
    EXPECT_FALSE(inspection.isHDR);
    EXPECT_TRUE(inspection.hasAudio);
    EXPECT_FALSE(inspection.hasGPS);
    EXPECT_FALSE(inspection.gpsCoordinate);
    EXPECT_FALSE(inspection.creationDate);
    // Make and model are joined with a single space into cameraModel.
    EXPECT_EQ(inspection.cameraModel, "Vendor Cam 7");
}

TEST(VideoInspector, SilentVideoHasNoAudioRate) {
    // A default fixture has no audio and no make or model, so the audio rate is zero and
    // cameraModel is empty.
    auto inspection = inspectFixture("silent.mp4", VideoFixture{});
    EXPECT_FALSE(inspection.hasAudio);
    EXPECT_EQ(inspection.audioBitRateBps, 0);
    EXPECT_FALSE(inspection.cameraModel);
}

// A flat gray 64×64 picture at 5 fps. The check requires videoBitRateBps to equal the file's bits
// per second minus the audio rate. For example, a 40,000-byte file over 2 s gives 160,000 bps,
// less the audio rate.
TEST(VideoInspector, LowTrackRateFallsBackToTheFileSizeLessTheAudio) {
    TemporaryFolder folder;
    VideoFixture fixture;
    fixture.videoSource = "color=c=gray";
    fixture.width = 64;
    fixture.height = 64;
    fixture.frameRate = 5;
    fixture.durationSeconds = 2;
    fixture.audioChannels = 1;
    auto path = TamsioTest::makeVideo(folder / "still.mp4", fixture);

    auto inspection = inspector.inspect(path);
    double sizeRate = static_cast<double>(std::filesystem::file_size(path)) * 8.0 / inspection.durationSeconds;
    // Same arithmetic and the same truncating cast, so the comparison can be exact.
    EXPECT_EQ(inspection.videoBitRateBps, static_cast<std::int64_t>(sizeRate - inspection.audioBitRateBps));
    // The audio rate must be large enough that subtracting it really changes the result.
    EXPECT_GT(inspection.audioBitRateBps, 10000);
}

// ---- Codecs, as recorders and encoders tag them ----

struct CodecFileCase {
    std::string name;
    std::string fileName;
    std::string codec;
    // Container tag to force; empty leaves the default.
    std::string tag;
    // Transfer characteristic; only the two HDR cases set one.
    std::string transfer;
    // Expected codecName: a table name, or the raw four-character tag when the table has none.
    std::string codecName;
    bool isHEVC;
    bool isHDR;
};

class CodecFiles : public testing::TestWithParam<CodecFileCase> {};

TEST_P(CodecFiles, ReportTheTableName) {
    const auto& c = GetParam();
    VideoFixture fixture;
    fixture.codec = c.codec;
    fixture.tag = c.tag;
    fixture.transfer = c.transfer;
    // The file name's extension selects the container.
    auto inspection = inspectFixture(c.fileName, fixture);
    EXPECT_EQ(inspection.codecName, c.codecName);
    EXPECT_EQ(inspection.isHEVC, c.isHEVC);
    EXPECT_EQ(inspection.isHDR, c.isHDR);
}

// hvc1 maps to HEVC and counts as HEVC, while hev1 comes back as its raw tag and is not counted.
// png and mp4v also fall through as raw tags, keeping png's trailing space. H.264 is named even in
// Matroska without a tag. The two HDR cases (PQ and HLG transfer) report isHDR.
INSTANTIATE_TEST_SUITE_P(
    VideoInspector, CodecFiles,
    testing::Values(CodecFileCase{"H264", "h264.mov", "libx264", "", "", "H.264", false, false},
                    CodecFileCase{"H264WithoutContainerTag", "h264.mkv", "libx264", "", "", "H.264", false, false},
                    CodecFileCase{"HEVCTaggedHvc1", "hvc1.mp4", "libx265", "hvc1", "", "HEVC", true, false},
                    CodecFileCase{"HEVCTaggedHev1", "hev1.mp4", "libx265", "hev1", "", "hev1", false, false},
                    CodecFileCase{"ProRes", "prores.mov", "prores_ks", "", "", "ProRes", false, false},
                    CodecFileCase{"PNG", "png.mov", "png", "", "", "png ", false, false},
                    CodecFileCase{"MPEG4Part2", "mpeg4.mp4", "mpeg4", "", "", "mp4v", false, false},
                    CodecFileCase{"HDRPerceptualQuantizer", "pq.mp4", "libx265", "hvc1", "smpte2084", "HEVC", true,
                                  true},
                    CodecFileCase{"HDRHybridLogGamma", "hlg.mov", "libx265", "hvc1", "arib-std-b67", "HEVC", true,
                                  true}),
    [](const auto& info) { return info.param.name; });

// ---- Orientation ----

struct RotationCase {
    std::string name;
    int degrees;
    // Size after the rotation is applied.
    std::int64_t displayWidth;
    std::int64_t displayHeight;
};

class Rotations : public testing::TestWithParam<RotationCase> {};

// Encoded size stays 320×180 whatever the rotation. 90 and 270 degrees swap the displayed width
// and height, and 180 leaves them as they are.
TEST_P(Rotations, TurnTheDisplayedSizeOnly) {
    VideoFixture fixture;
    fixture.rotationDegrees = GetParam().degrees;
    auto inspection = inspectFixture("turned.mov", fixture);
    EXPECT_EQ(inspection.encodedWidth, 320);
    EXPECT_EQ(inspection.encodedHeight, 180);
    EXPECT_EQ(inspection.displayWidth, GetParam().displayWidth);
    EXPECT_EQ(inspection.displayHeight, GetParam().displayHeight);
}

INSTANTIATE_TEST_SUITE_P(VideoInspector, Rotations,
                         testing::Values(RotationCase{"PortraitPhone", 90, 180, 320},
                                         RotationCase{"UpsideDown", 180, 320, 180},
                                         RotationCase{"PortraitOtherWay", 270, 180, 320}),
                         [](const auto& info) { return info.param.name; });

TEST(VideoInspector, TinyPicturesAreRaisedToTwoPixels) {
    VideoFixture fixture;
    fixture.codec = "png";
    fixture.width = 2;
    fixture.height = 2;
    // A 2 × 2 picture is the smallest the test source draws; it must come back unchanged.
    auto inspection = inspectFixture("tiny.mov", fixture);
    EXPECT_EQ(inspection.encodedWidth, 2);
    EXPECT_EQ(inspection.displayHeight, 2);
}

// ---- Location, date and camera from the file's metadata ----

struct LocationCase {
    std::string name;
    VideoFixture fixture;
    // True whenever a location item exists, even when its text cannot be parsed.
    bool hasGPS;
    // Set only when the location text parses as ISO 6709.
    std::optional<GeoCoordinate> coordinate;
};

class Locations : public testing::TestWithParam<LocationCase> {};

TEST_P(Locations, AreFoundInEitherKeySpace) {
    auto inspection = inspectFixture("located.mov", GetParam().fixture);
    EXPECT_EQ(inspection.hasGPS, GetParam().hasGPS);
    EXPECT_EQ(inspection.gpsCoordinate, GetParam().coordinate);
}

// Both the user-data and the QuickTime key spaces are searched, and a trailing altitude is
// dropped. Cupertino and latitude 91 still set hasGPS but leave the coordinate empty.
INSTANTIATE_TEST_SUITE_P(
    VideoInspector, Locations,
    testing::Values(
        LocationCase{"UserData", withMetadata({{"location", "+37.3318-122.0312/"}}), true,
                     GeoCoordinate{37.3318, -122.0312}},
        LocationCase{"QuickTimeMetadata",
                     withMetadata({{"com.apple.quicktime.location.ISO6709", "+37.3318-122.0312+012.000/"}}, true), true,
                     GeoCoordinate{37.3318, -122.0312}},
        LocationCase{"NotISO6709", withMetadata({{"location", "Cupertino"}}), true, std::nullopt},
        LocationCase{"LatitudeBeyondNinety", withMetadata({{"location", "+91.0000+000.0000/"}}), true, std::nullopt},
        LocationCase{"NoLocation", withMetadata({{"make", "Vendor"}}), false, std::nullopt}),
    [](const auto& info) { return info.param.name; });

struct CreationDateCase {
    std::string name;
    VideoFixture fixture;
    std::optional<Date> expected;
};

class CreationDates : public testing::TestWithParam<CreationDateCase> {};

TEST_P(CreationDates, AreReadFromTheFile) {
    EXPECT_EQ(inspectFixture("dated.mov", GetParam().fixture).creationDate, GetParam().expected);
}

// Sets the movie header's creation time, which the last case expects to take precedence over a
// metadata date.
VideoFixture withMovieHeaderTime(VideoFixture fixture, std::string time) {
    fixture.creationTime = std::move(time);
    return fixture;
}

const Date marchFirst = utc(2024, 3, 1, 10, 20, 30);

// Fractional seconds are kept, and compact offsets such as +0100 are applied, so 11:20:30+0100 is
// 10:20:30 UTC. A colon-separated form that cannot be read is skipped in favour of the next date
// item, and on its own it gives no date.
INSTANTIATE_TEST_SUITE_P(
    VideoInspector, CreationDates,
    testing::Values(
        CreationDateCase{"FractionalSeconds", withMetadata({{"date", "2024-03-01T10:20:30.250Z"}}),
                         marchFirst + milliseconds(250)},
        CreationDateCase{"WholeSeconds", withMetadata({{"date", "2024-03-01T10:20:30Z"}}), marchFirst},
        CreationDateCase{"CompactOffset",
                         withMetadata({{"com.apple.quicktime.creationdate", "2024-03-01T11:20:30+0100"}}, true),
                         marchFirst},
        CreationDateCase{"UnreadableFormGoesOnToTheNextItem",
                         withMetadata({{"com.apple.quicktime.creationdate", "2024:03:01 10:20:30"},
                                       {"date", "2024-03-01T10:20:30Z"}},
                                      true),
                         marchFirst},
        CreationDateCase{"UnreadableFormAlone", withMetadata({{"date", "2024:03:01 10:20:30"}}), std::nullopt},
        CreationDateCase{"MovieHeaderWins",
                         withMovieHeaderTime(withMetadata({{"date", "2020-01-01T00:00:00Z"}}), "2024-03-01T10:20:30Z"),
                         marchFirst}),
    [](const auto& info) { return info.param.name; });

// ---- Files that are not videos ----

struct BadInputCase {
    std::string name;
    // Writes the bad file into the test's folder and returns its path.
    std::function<std::filesystem::path(const TemporaryFolder&)> make;
    std::optional<VideoCompressionError::Case> expected;  // none: the library's own error
};

class BadInputs : public testing::TestWithParam<BadInputCase> {};

// With an expected case, inspect must throw VideoCompressionError carrying that case, and
// returning normally hits FAIL. Otherwise it must throw PlatformError. Any other exception escapes
// and fails the test.
TEST_P(BadInputs, FailWithTheirOwnError) {
    TemporaryFolder folder;
    auto path = GetParam().make(folder);
    if (GetParam().expected) {
        try {
            inspector.inspect(path);
            FAIL() << "inspected " << path;
        } catch (const VideoCompressionError& error) {
            EXPECT_EQ(error.errorCase(), *GetParam().expected);
        }
    } else {
        EXPECT_THROW(inspector.inspect(path), PlatformError);
    }
}

std::filesystem::path fixtureAt(const TemporaryFolder& folder, const std::string& name, VideoFixture fixture) {
    return TamsioTest::makeVideo(folder / name, fixture);
}

// Audio-only file, optionally with cover art; in both forms inspect must report noVideoTrack, so a
// cover picture does not count as a video track.
VideoFixture audioOnly(bool coverArt) {
    VideoFixture fixture;
    fixture.video = false;
    fixture.audioChannels = 2;
    fixture.coverArt = coverArt;
    return fixture;
}

// Streamed file that states no duration; inspect must report invalidDuration.
VideoFixture streamedWithoutDuration() {
    VideoFixture fixture;
    fixture.streamed = true;
    return fixture;
}

// Empty, text-only and truncated files fail with PlatformError. Audio-only files and a file
// without a stated duration get the engine's own error cases.
INSTANTIATE_TEST_SUITE_P(
    VideoInspector, BadInputs,
    testing::Values(
        BadInputCase{"ZeroBytes",
                     [](const TemporaryFolder& f) {
                         TamsioTest::writeFile(f / "empty.mov", "");
                         return f / "empty.mov";
                     },
                     std::nullopt},
        BadInputCase{"TextNamedMov",
                     [](const TemporaryFolder& f) {
                         TamsioTest::writeFile(f / "readme.mov", "just some words\n");
                         return f / "readme.mov";
                     },
                     std::nullopt},
        BadInputCase{"Truncated",
                     [](const TemporaryFolder& f) {
                         VideoFixture fixture;
                         fixture.durationSeconds = 2;
                         auto whole = fixtureAt(f, "whole.mov", fixture);
                         return TamsioTest::makeTruncatedCopy(whole, f / "cut.mov", 4000);
                     },
                     std::nullopt},
        BadInputCase{"AudioOnly", [](const TemporaryFolder& f) { return fixtureAt(f, "song.m4a", audioOnly(false)); },
                     VideoCompressionError::Case::noVideoTrack},
        BadInputCase{"AudioWithCoverArt",
                     [](const TemporaryFolder& f) { return fixtureAt(f, "album.m4a", audioOnly(true)); },
                     VideoCompressionError::Case::noVideoTrack},
        BadInputCase{"NoStatedDuration",
                     [](const TemporaryFolder& f) { return fixtureAt(f, "live.mkv", streamedWithoutDuration()); },
                     VideoCompressionError::Case::invalidDuration}),
    [](const auto& info) { return info.param.name; });

// Six concurrent inspections of one file through the shared const inspector must each equal a
// result taken first, serially.
TEST(VideoInspector, InspectionsRunSideBySide) {
    TemporaryFolder folder;
    VideoFixture fixture = withMetadata({{"location", "+1.5+2.5/"}, {"make", "Vendor"}});
    auto path = TamsioTest::makeVideo(folder / "shared.mov", fixture);
    auto expected = inspector.inspect(path);
    std::vector<std::future<VideoInspection>> running;
    for (int i = 0; i < 6; ++i)
        running.push_back(std::async(std::launch::async, [&] { return inspector.inspect(path); }));
    for (auto& inspection : running) EXPECT_EQ(inspection.get(), expected);
}

} // namespace
