/*
 * Opens generated movies through MediaAsset and checks what it reports: metadata items with their
 * identifiers, common keys and key spaces, the creation date, track descriptions, the displayed
 * size under rotation, descriptor release, and failures on unreadable input. Each test builds its
 * own file in a TemporaryFolder from a VideoFixture, so no test depends on another's output. A
 * final group drives MetadataKeyTable directly in both directions: from a key the library reports
 * to an item, and from an item back to the key that is written.
 */
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"

#include "VideoCore/Models/MetadataIdentifiers.h"
#include "VideoCore/Platform/FFmpeg/MetadataKeyTable.h"
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"
#include "VideoCore/Platform/PlatformError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iterator>

using namespace VideoCore;
using TamsioTest::TemporaryFolder;
using TamsioTest::VideoFixture;

namespace {

// A metadata item reduced to the three parts these tests compare; the stream operator lets gtest
// print a readable row when vectors differ, with "-" standing for an absent identifier or common
// key.
struct Address {
    std::optional<std::string> identifier;
    std::optional<std::string> commonKey;
    std::string value;

    friend bool operator==(const Address&, const Address&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Address& a) {
        return out << a.identifier.value_or("-") << " (" << a.commonKey.value_or("-") << ") = " << a.value;
    }
};

std::vector<Address> addresses(const std::vector<MetadataItem>& items) {
    std::vector<Address> result;
    // An item without a string value is recorded with an empty value rather than skipped, so a
    // missing value still shows up as a mismatch.
    for (const auto& item : items) result.push_back({item.identifier, item.commonKey, item.stringValue().value_or("")});
    return result;
}

TEST(MediaAsset, ReadsUserDataAsItemsAndDropsLibraryKeys) {
    TemporaryFolder folder;
    VideoFixture fixture;
    fixture.metadata = {{"location", "+37.3318-122.0312/"}, {"make", "Vendor"}, {"model", "Cam 7"},
                        {"date", "2024-03-01T10:20:30Z"}, {"artist", "Someone"}};
    MediaAsset asset(TamsioTest::makeVideo(folder / "udta.mov", fixture));

    // Only the five written keys appear, so any key the library adds on its own must be dropped.
    // The date key is given the common key creationDate.
    std::vector<Address> expected{{"udta/%A9ART", "artist", "Someone"},
                                  {"udta/%A9day", "creationDate", "2024-03-01T10:20:30Z"},
                                  {"udta/%A9mak", "make", "Vendor"},
                                  {"udta/%A9mod", "model", "Cam 7"},
                                  {"udta/%A9xyz", "location", "+37.3318-122.0312/"}};
    auto actual = addresses(asset.metadata());
    // The order of user data items is not fixed by this test, so both sides are sorted by
    // identifier before comparing.
    std::sort(actual.begin(), actual.end(), [](auto& a, auto& b) { return a.identifier < b.identifier; });
    EXPECT_EQ(actual, expected);
    for (const auto& item : asset.metadata()) EXPECT_EQ(item.keySpace, "udta");
    // The asset's creation date comes from the date item when the fixture sets no movie header
    // time.
    ASSERT_TRUE(asset.creationDate());
    EXPECT_EQ(asset.creationDate()->stringValue(), "2024-03-01T10:20:30Z");
}

TEST(MediaAsset, ReadsQuickTimeMetadataWithItsKeys) {
    TemporaryFolder folder;
    VideoFixture fixture;
    fixture.quickTimeMetadata = true;
    fixture.metadata = {{"com.apple.quicktime.location.ISO6709", "+48.8584+002.2945/"},
                        {"com.apple.quicktime.make", "Vendor"},
                        {"com.apple.quicktime.creationdate", "2024-03-01T10:20:30+0100"},
                        {"com.example.custom", "kept as read"}};
    MediaAsset asset(TamsioTest::makeVideo(folder / "mdta.mp4", fixture));

    std::vector<Address> expected{
        {"mdta/com.apple.quicktime.location.ISO6709", "location", "+48.8584+002.2945/"},
        {"mdta/com.apple.quicktime.make", "make", "Vendor"},
        {"mdta/com.apple.quicktime.creationdate", "creationDate", "2024-03-01T10:20:30+0100"},
        {"mdta/com.example.custom", std::nullopt, "kept as read"}};
    // Unlike user data, these items are compared in the order they were written, with no sorting.
    // A reverse-DNS key outside the table keeps its identifier but gets no common key.
    EXPECT_EQ(addresses(asset.metadata()), expected);
}

TEST(MediaAsset, ReadsAnMp4LocationBoxOnceAndTheMovieHeaderTimeAsTheAssetDate) {
    TemporaryFolder folder;
    VideoFixture fixture;
    fixture.metadata = {{"location", "+37.3318-122.0312/"}, {"date", "1999-01-01T00:00:00Z"}};
    fixture.creationTime = "2024-03-01T10:20:30Z";
    MediaAsset asset(TamsioTest::makeVideo(folder / "loci.mp4", fixture));

    // The location is written once but could be reported both from the box and as a tag; exactly
    // one item with the location common key must remain.
    auto locations = std::count_if(asset.metadata().begin(), asset.metadata().end(),
                                   [](const MetadataItem& item) { return item.commonKey == "location"; });
    EXPECT_EQ(locations, 1);
    ASSERT_TRUE(asset.creationDate());
    // The movie header time (2024) wins over the date tag (1999) as the asset's creation date, and
    // it must parse to a point in time, not only to a string.
    auto date = asset.creationDate()->dateValue();
    ASSERT_TRUE(date);
    // Expected instant is 2024-03-01 10:20:30 on the system clock, matching the trailing Z of the
    // fixture string.
    EXPECT_EQ(*date, std::chrono::sys_days(std::chrono::year(2024) / 3 / 1) + std::chrono::hours(10) +
                         std::chrono::minutes(20) + std::chrono::seconds(30));
}

TEST(MediaAsset, DescribesVideoAndAudioTracksButNotCoverArt) {
    TemporaryFolder folder;
    VideoFixture fixture;
    fixture.width = 640;
    fixture.height = 360;
    fixture.frameRate = 25;
    fixture.durationSeconds = 2;
    fixture.audioChannels = 6;
    fixture.coverArt = true;
    MediaAsset asset(TamsioTest::makeVideo(folder / "tracks.mp4", fixture));

    EXPECT_NEAR(asset.durationSeconds(), 2.0, 0.1);
    // Cover art is stored as a picture stream; exactly one video track proves it is not counted as
    // one.
    ASSERT_EQ(asset.tracks(AssetTrack::MediaType::video).size(), 1u);
    ASSERT_EQ(asset.tracks(AssetTrack::MediaType::audio).size(), 1u);
    auto video = asset.tracks(AssetTrack::MediaType::video).front();
    EXPECT_EQ(video.naturalSize, (Size{640, 360}));
    EXPECT_EQ(video.preferredTransform, AffineTransform::identity());
    EXPECT_FLOAT_EQ(video.nominalFrameRate, 25.0f);
    // Only a loose lower bound, since the encoder's exact bitrate varies.
    EXPECT_GT(video.estimatedDataRate, 10000.0f);
    ASSERT_EQ(video.formatDescriptions.size(), 1u);
    EXPECT_EQ(video.formatDescriptions[0].mediaSubType, fourCharCode("avc1"));
    auto audio = asset.tracks(AssetTrack::MediaType::audio).front();
    ASSERT_EQ(audio.formatDescriptions.size(), 1u);
    EXPECT_EQ(audio.formatDescriptions[0].mediaSubType, fourCharCode("mp4a"));
    EXPECT_EQ(audio.formatDescriptions[0].channelsPerFrame, 6);
    EXPECT_GT(audio.estimatedDataRate, 0.0f);
}

// Descriptors this process holds open.
std::size_t openDescriptorCount() {
    // Counts entries under the Linux /proc/self/fd folder; the iterator holds one descriptor of
    // its own while counting, and it does so for both counts, so comparing them stays fair.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

// The asset reads its source through a descriptor of its own; closing the asset gives it back,
// whichever way the asset was opened, so a long batch never runs out of descriptors.
TEST(MediaAsset, ClosingReleasesTheSourceFile) {
    TemporaryFolder folder;
    const auto source = TamsioTest::makeVideo(folder / "short.mov", VideoFixture());
    const std::size_t before = openDescriptorCount();
    // Both packet reading modes are checked, since each may open the source its own way.
    for (auto reading : {MediaAsset::PacketReading::parsed, MediaAsset::PacketReading::asStored}) {
        // Each asset is destroyed at the end of its loop statement, so three opens per mode would
        // leak three descriptors each if closing did not release them.
        for (int i = 0; i < 3; ++i) MediaAsset asset(source, reading);
    }
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST(MediaAsset, QuarterTurnsSwapTheDisplayedSize) {
    TemporaryFolder folder;
    for (int degrees : {90, 270}) {
        VideoFixture fixture;
        fixture.rotationDegrees = degrees;
        MediaAsset asset(TamsioTest::makeVideo(folder / ("r" + std::to_string(degrees) + ".mov"), fixture));
        const auto& track = asset.tracks().front();
        // The displayed size is the natural size passed through the track's transform, which is
        // checked here as 180 wide and 320 tall for both turns.
        auto shown = track.preferredTransform.transformedSize(track.naturalSize);
        EXPECT_NEAR(shown.width, 180, 1e-9) << degrees;
        EXPECT_NEAR(shown.height, 320, 1e-9) << degrees;
        // In a quarter-turn rotation matrix the b component is the sine of the angle, +1 at 90
        // degrees and -1 at 270, hence the absolute value.
        EXPECT_EQ(std::fabs(track.preferredTransform.b), 1.0) << degrees;
    }
}

struct UnreadableCase {
    std::string name;
    // Builds the bad input inside the given folder and returns the path to open.
    std::function<std::filesystem::path(const TemporaryFolder&)> make;
};

class UnreadableFiles : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableFiles, ThrowTheLibraryError) {
    TemporaryFolder folder;
    auto path = GetParam().make(folder);
    try {
        MediaAsset asset(path);
        FAIL() << "opened " << path;
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.domain(), "FFmpeg");
        EXPECT_LT(error.code(), 0);
        EXPECT_STRNE(error.what(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    MediaAsset, UnreadableFiles,
    testing::Values(
        UnreadableCase{"Missing", [](const TemporaryFolder& f) { return f / "missing.mov"; }},
        UnreadableCase{"ZeroBytes",
                       [](const TemporaryFolder& f) {
                           TamsioTest::writeFile(f / "empty.mov", "");
                           return f / "empty.mov";
                       }},
        UnreadableCase{"TextNamedMov",
                       [](const TemporaryFolder& f) {
                           TamsioTest::writeFile(f / "notes.mov", "These are not the frames you are looking for.\n");
                           return f / "notes.mov";
                       }},
        UnreadableCase{"CutBeforeItsIndex",
                       [](const TemporaryFolder& f) {
                           VideoFixture fixture;
                           fixture.durationSeconds = 2;
                           auto whole = TamsioTest::makeVideo(f / "whole.mov", fixture);
                           // Keeps only the first half of a two-second movie's bytes.
                           return TamsioTest::makeTruncatedCopy(whole, f / "cut.mov",
                                                                std::filesystem::file_size(whole) / 2);
                       }},
        UnreadableCase{"Folder", [](const TemporaryFolder& f) { return f.path(); }}),
    [](const auto& info) { return info.param.name; });

TEST(MediaAsset, NamesThatLookLikeProtocolsAreLocalFiles) {
    // A relative name such as "subfile:..." or "http:..." must open the file of that name, never
    // select another of the library's protocols.
    TemporaryFolder folder;
    TamsioTest::makeVideo(folder / "http:example.mov");
    // An empty regular file named like the library's pipe protocol must fail as an unreadable
    // file, not read from a pipe.
    TamsioTest::writeFile(folder / "pipe:0", "");
    auto previous = std::filesystem::current_path();
    // The names are opened relative to the working directory, which is restored at the end.
    std::filesystem::current_path(folder.path());
    EXPECT_EQ(MediaAsset("http:example.mov").tracks().size(), 1u);
    EXPECT_THROW(MediaAsset("pipe:0"), PlatformError);
    std::filesystem::current_path(previous);
}

// ---- The key table, both ways ----

struct KeyCase {
    std::string name;
    std::string libraryKey;
    // An absent identifier means the library key is dropped on read; an absent written key means
    // the item has no key to write back.
    std::optional<std::string> identifier;
    std::optional<std::string> writtenKey;
};

class KeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, ReadsAndWritesUnderQuickTimeKeys) {
    auto item = MetadataKeyTable::itemForLibraryKey(GetParam().libraryKey, "value");
    if (!GetParam().identifier) {
        EXPECT_FALSE(item);
        return;
    }
    ASSERT_TRUE(item);
    EXPECT_EQ(item->identifier, GetParam().identifier);
    // Round trip: the item read from a library key maps back to the key used for writing, which
    // for user data names is the reverse-DNS form rather than the short name read.
    EXPECT_EQ(MetadataKeyTable::libraryKeyForItem(*item), GetParam().writtenKey);
}

INSTANTIATE_TEST_SUITE_P(
    MediaAsset, KeyTable,
    testing::Values(
        KeyCase{"UserDataLocation", "location", "udta/%A9xyz", "com.apple.quicktime.location.ISO6709"},
        KeyCase{"UserDataDate", "date", "udta/%A9day", "com.apple.quicktime.creationdate"},
        KeyCase{"UserDataMake", "make", "udta/%A9mak", "com.apple.quicktime.make"},
        KeyCase{"UserDataTitle", "title", "udta/%A9nam", "com.apple.quicktime.title"},
        KeyCase{"QuickTimeModel", "com.apple.quicktime.model", "mdta/com.apple.quicktime.model",
                "com.apple.quicktime.model"},
        KeyCase{"OtherReverseDNSKey", "com.example.thing", "mdta/com.example.thing", "com.example.thing"},
        KeyCase{"UnknownUserDataName", "comment", "udta/comment", std::nullopt},
        KeyCase{"Encoder", "encoder", std::nullopt, std::nullopt},
        KeyCase{"Brand", "major_brand", std::nullopt, std::nullopt},
        KeyCase{"MovieHeaderTime", "creation_time", std::nullopt, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(MediaAsset, CommonKeyItemsAreWrittenUnderQuickTimeKeys) {
    MetadataItem location;
    location.keySpace = "comn";
    location.key = std::string("location");
    // An item in the comn key space is mapped by its key.
    EXPECT_EQ(MetadataKeyTable::libraryKeyForItem(location), "com.apple.quicktime.location.ISO6709");
    MetadataItem creation;
    creation.commonKey = "creationDate";
    // An item with only a common key set maps through that key.
    EXPECT_EQ(MetadataKeyTable::libraryKeyForItem(creation), "com.apple.quicktime.creationdate");
    MetadataItem bare;
    bare.identifier = "mdta/location";
    bare.keySpace = "mdta";
    bare.key = std::string("location");
    // A bare mdta key that is not a listed common key or reverse-DNS key has no written form, even
    // though its name matches a common key.
    EXPECT_EQ(MetadataKeyTable::libraryKeyForItem(bare), std::nullopt);
}

} // namespace
