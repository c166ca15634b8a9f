/*
 * End-to-end tests write a synthetic video and filter its metadata through VideoMetadataInspector
 * under a policy. They re-encode the video track into a new container with those items, then read
 * the result back twice. The first read uses the library's own MediaAsset and inspector, the
 * second uses exiftool as an independent reader. rewrite performs the transcode and exifTags
 * returns exiftool's tags as JSON. The parameterised case runs every policy in both mov and mp4,
 * and two more tests cover user-data sources and items made by the inspector.
 */
#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"
#include "MetadataItemBuilders.h"

#include "VideoCore/Metadata/VideoMetadataInspector.h"
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"
#include "VideoCore/Platform/FFmpeg/Read/TranscodeReader.h"
#include "VideoCore/Platform/FFmpeg/Write/TranscodeWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace VideoCore;
using MetadataItems::utc;
using TamsioTest::TemporaryFolder;

namespace {

// One inspector is shared by all tests, and only const members are called on it.
const VideoMetadataInspector roundTripInspector;

// Re-encodes the video track of `source` into `destination` with exactly `items` as its metadata.
void rewrite(const std::filesystem::path& source, const std::filesystem::path& destination,
             VideoContainerFormat container, const std::vector<MetadataItem>& items) {
    MediaAsset asset(source);
    // The first video track sets the output size; front() requires the source to have at least one
    // video track.
    const AssetTrack video = asset.tracks(AssetTrack::MediaType::video).front();
    const auto width = static_cast<std::int64_t>(video.naturalSize.width);
    const auto height = static_cast<std::int64_t>(video.naturalSize.height);

    TranscodeReader reader(source);
    auto output = reader.addVideoCompositionOutput(video.streamIndex, {width, height, 30, AffineTransform::identity()});
    ASSERT_TRUE(output);
    TranscodeWriter writer(destination, container);
    auto input = writer.addVideoInput({VideoCodecChoice::h264, width, height, 30, 500'000, 30});
    ASSERT_TRUE(input);
    // Items go to the writer before writing starts. Their order matters, because the read-back
    // check compares the lists in order.
    writer.setMetadata(items);
    ASSERT_TRUE(reader.startReading());
    ASSERT_TRUE(writer.startWriting());
    writer.startSession(0);
    while (auto sample = output->copyNextSampleBuffer()) ASSERT_TRUE(input->append(*sample));
    input->markAsFinished();
    writer.finishWriting();
    // If the status is not completed, the writer's error text, when there is one, is printed with
    // the failure.
    ASSERT_EQ(writer.status(), AssetWriter::Status::completed) << (writer.error() ? writer.error()->what() : "");
}

// Every tag an independent reader finds in the file, by group ("Keys:GPSCoordinates").
nlohmann::json exifTags(const std::filesystem::path& path) {
    // -j asks for JSON, -n for numeric values and -G1 for a group prefix on each tag. The :all
    // options limit output to the Keys, UserData and ItemList groups. exiftool returns an array
    // with one object per file, so index 0 is this file, and SourceFile is removed so that only
    // metadata tags remain.
    auto result = TamsioTest::runTool({"exiftool", "-j", "-n", "-G1", "-Keys:all", "-UserData:all",
                                       "-ItemList:all", path.string()});
    auto tags = nlohmann::json::parse(result.out).at(0);
    tags.erase("SourceFile");
    return tags;
}

struct RoundTripCase {
    std::string name;
    MetadataPolicy policy;
    VideoContainerFormat container;
    bool keepsLocation;
    bool keepsAnything;
};

class MetadataRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(MetadataRoundTrip, ReadsBackWhatWasWritten) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    TamsioTest::VideoFixture fixture;
    fixture.quickTimeMetadata = true;
    fixture.metadata = {{"com.apple.quicktime.location.ISO6709", "+37.3318-122.0312+010.000/"},
                        {"com.apple.quicktime.make", "Vendor"},
                        {"com.apple.quicktime.model", "Cam 7"},
                        {"com.apple.quicktime.creationdate", "2024-03-01T11:20:30+0100"},
                        {"com.apple.quicktime.software", "Not copied"}};
    auto source = TamsioTest::makeVideo(folder / "source.mov", fixture);
    // The source's inspected creation date is passed to filteredMetadata together with the policy
    // and the container.
    auto sourceInspection = roundTripInspector.inspect(source);
    auto items = roundTripInspector.filteredMetadata(MediaAsset(source).metadata(), sourceInspection.creationDate, c.policy,
                                            c.container);

    auto output = folder / ("output." + std::string(fileExtension(c.container)));
    rewrite(source, output, c.container, items);

    // Our own reader sees exactly the written values, in order.
    std::vector<std::string> written, read;
    // stringValue is dereferenced, so every filtered item and every item read back must hold a
    // string.
    for (const auto& item : items) written.push_back(*item.stringValue());
    const MediaAsset rewritten(output);
    for (const auto& item : rewritten.metadata()) read.push_back(*item.stringValue());
    // The comparison is ordered, so the writer must keep the item order and add no items of its
    // own.
    EXPECT_EQ(read, written);

    auto inspection = roundTripInspector.inspect(output);
    EXPECT_EQ(inspection.hasGPS, c.keepsLocation);
    // Only latitude and longitude are expected; the altitude in the source text is not part of the
    // coordinate.
    EXPECT_EQ(inspection.gpsCoordinate,
              c.keepsLocation ? std::optional<GeoCoordinate>(GeoCoordinate{37.3318, -122.0312}) : std::nullopt);
    // The source date 11:20:30+01:00 comes back as the instant 10:20:30 UTC.
    EXPECT_EQ(inspection.creationDate,
              c.keepsAnything ? std::optional<Date>(utc(2024, 3, 1, 10, 20, 30)) : std::nullopt);
    // Make and model, stored in separate items, are joined into one camera name.
    EXPECT_EQ(inspection.cameraModel, c.keepsAnything ? std::optional<std::string>("Vendor Cam 7") : std::nullopt);

    // And so does an independent reader: QuickTime keys only, nothing the muxer made up.
    auto tags = exifTags(output);
    // When nothing is kept, not a single tag of the three groups may remain.
    if (!c.keepsAnything) {
        EXPECT_TRUE(tags.empty()) << tags.dump();
        return;
    }
    EXPECT_EQ(tags.value("Keys:Make", ""), "Vendor");
    EXPECT_EQ(tags.value("Keys:Model", ""), "Cam 7");
    EXPECT_TRUE(tags.contains("Keys:CreationDate")) << tags.dump();
    EXPECT_EQ(tags.contains("Keys:GPSCoordinates"), c.keepsLocation) << tags.dump();
    EXPECT_FALSE(tags.contains("Keys:Software")) << tags.dump();
    // rfind with position 0 is a prefix test, so every tag must belong to the Keys group.
    for (const auto& [key, value] : tags.items()) EXPECT_EQ(key.rfind("Keys:", 0), 0u) << key;
    // Empty probe results show the muxer wrote neither a plain location tag nor an encoder tag.
    EXPECT_EQ(TamsioTest::probeFormatTag(output, "location"), "");
    EXPECT_EQ(TamsioTest::probeFormatTag(output, "encoder"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Metadata, MetadataRoundTrip,
    testing::Values(
        RoundTripCase{"MovPreserve", MetadataPolicy::preserveTimeline, VideoContainerFormat::mov, true, true},
        RoundTripCase{"MovStripLocation", MetadataPolicy::stripLocationOnly, VideoContainerFormat::mov, false, true},
        RoundTripCase{"MovStripAll", MetadataPolicy::stripAllPrivacy, VideoContainerFormat::mov, false, false},
        RoundTripCase{"Mp4Preserve", MetadataPolicy::preserveTimeline, VideoContainerFormat::mp4, true, true},
        RoundTripCase{"Mp4StripLocation", MetadataPolicy::stripLocationOnly, VideoContainerFormat::mp4, false, true},
        RoundTripCase{"Mp4StripAll", MetadataPolicy::stripAllPrivacy, VideoContainerFormat::mp4, false, false}),
    [](const auto& info) { return info.param.name; });

// Location, date and title given as user data in the source must come out in mp4 as QuickTime
// keys. No creation date is passed in, so the date comes from the items themselves.
TEST(MetadataRoundTrip, UserDataSourceComesBackAsQuickTimeMetadata) {
    TemporaryFolder folder;
    TamsioTest::VideoFixture fixture;
    fixture.metadata = {{"location", "+48.8584+002.2945/"}, {"date", "2024-03-01T10:20:30Z"}, {"title", "Tower"}};
    auto source = TamsioTest::makeVideo(folder / "source.mov", fixture);
    auto items = roundTripInspector.filteredMetadata(MediaAsset(source).metadata(), std::nullopt,
                                            MetadataPolicy::preserveTimeline, VideoContainerFormat::mp4);
    rewrite(source, folder / "output.mp4", VideoContainerFormat::mp4, items);

    auto inspection = roundTripInspector.inspect(folder / "output.mp4");
    EXPECT_EQ(inspection.gpsCoordinate, (GeoCoordinate{48.8584, 2.2945}));
    EXPECT_EQ(inspection.creationDate, utc(2024, 3, 1, 10, 20, 30));
    EXPECT_EQ(TamsioTest::probeFormatTag(folder / "output.mp4", "com.apple.quicktime.title"), "Tower");
    EXPECT_EQ(TamsioTest::probeFormatTag(folder / "output.mp4", "com.apple.quicktime.location.ISO6709"),
              "+48.8584+002.2945/");
}

TEST(MetadataRoundTrip, MadeItemsReadBack) {
    TemporaryFolder folder;
    auto source = TamsioTest::makeVideo(folder / "source.mov");
    // For each container, a file is written that holds only the two items the inspector makes.
    for (auto container : allCases<VideoContainerFormat>()) {
        auto output = folder / ("made." + std::string(fileExtension(container)));
        rewrite(source, output, container,
                {VideoMetadataInspector::makeISO6709LocationItem(-33.85678, 151.21530),
                 VideoMetadataInspector::makeCreationDateItem(utc(2023, 12, 31, 23, 59, 59), container)});
        auto inspection = roundTripInspector.inspect(output);
        // The coordinate comes back with four decimals: -33.85678 is stored as -33.8568 and
        // 151.21530 as 151.2153, which is also what exiftool reports.
        EXPECT_EQ(inspection.gpsCoordinate, (GeoCoordinate{-33.8568, 151.2153}));
        EXPECT_EQ(inspection.creationDate, utc(2023, 12, 31, 23, 59, 59));
        EXPECT_EQ(exifTags(output).value("Keys:GPSCoordinates", ""), "-33.8568 151.2153");
    }
}

} // namespace
