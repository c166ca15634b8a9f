/*
 * Table-driven tests cover the separate steps of VideoMetadataInspector. They name a codec and
 * flag HDR from format descriptions, turn a four-character code into text and parse date strings.
 * They also pick a creation date, a GPS location and a camera name from lists of metadata items.
 * Items come from the MetadataItems builders, so each row states only the key and text that
 * matter. Each parameterised suite names its instances after the row's name field.
 */
#include "MetadataItemBuilders.h"

#include "VideoCore/Metadata/VideoMetadataInspector.h"

#include <gtest/gtest.h>

using namespace VideoCore;
using MetadataItems::utc;
using namespace std::chrono;

namespace {

using CodecAndHDR = VideoMetadataInspector::CodecAndHDR;

// Only the subtype and an optional transfer function are set; every other field keeps its default.
FormatDescription video(std::uint32_t subtype, std::optional<std::string> transfer = std::nullopt) {
    FormatDescription description;
    description.mediaSubType = subtype;
    description.transferFunction = std::move(transfer);
    return description;
}

// ---- Codec names and HDR ----

struct CodecCase {
    std::string name;
    std::vector<FormatDescription> descriptions;
    bool hdrCharacteristic;
    CodecAndHDR expected;
};

class CodecNames : public testing::TestWithParam<CodecCase> {};

// Only the first description decides the result. In these rows the second expected flag is set
// only when the name comes out as HEVC. The third flag is HDR, set by a PQ or HLG transfer or by
// the characteristic flag, which also holds when there is no description at all.
TEST_P(CodecNames, FollowTheFirstDescription) {
    EXPECT_EQ(VideoMetadataInspector::extractCodecAndHDR(GetParam().descriptions, GetParam().hdrCharacteristic),
              GetParam().expected);
}

// The HDR transfer texts come from FormatDescription's constants, so the rows use the same strings
// the inspector compares against.
const std::string pq(FormatDescription::transferFunctionPQ);
const std::string hlg(FormatDescription::transferFunctionHLG);

// Codes missing from the name table fall back to their own four characters, such as ap4x, avc3,
// hev1, or png with its trailing space. A code with a byte at or above 0x80 yields "----", and one
// made only of spaces and tabs yields "Video".
INSTANTIATE_TEST_SUITE_P(
    InspectorSteps, CodecNames,
    testing::Values(
        CodecCase{"NoDescription", {}, false, {"Unknown", false, false}},
        CodecCase{"NoDescriptionKeepsTheCharacteristic", {}, true, {"Unknown", false, true}},
        CodecCase{"ProRes4444", {video(fourCharCode("ap4h"))}, false, {"ProRes", false, false}},
        CodecCase{"ProResProxy", {video(fourCharCode("apco"))}, false, {"ProRes", false, false}},
        CodecCase{"ProResXQIsNotInTheTable", {video(fourCharCode("ap4x"))}, false, {"ap4x", false, false}},
        CodecCase{"H264", {video(fourCharCode("avc1"))}, false, {"H.264", false, false}},
        CodecCase{"H264InBandParameters", {video(fourCharCode("avc3"))}, false, {"avc3", false, false}},
        CodecCase{"HEVC", {video(fourCharCode("hvc1"))}, false, {"HEVC", true, false}},
        CodecCase{"Muxa", {video(fourCharCode("muxa"))}, false, {"HEVC", true, false}},
        CodecCase{"HEVCInBandParameters", {video(fourCharCode("hev1"))}, false, {"hev1", false, false}},
        CodecCase{"HighByte", {video(0x8076656E)}, false, {"----", false, false}},
        CodecCase{"FourSpaces", {video(fourCharCode("    "))}, false, {"Video", false, false}},
        CodecCase{"SpacesAndTabs", {video(fourCharCode(" \t\t "))}, false, {"Video", false, false}},
        CodecCase{"TrailingSpaceKept", {video(fourCharCode("png "))}, false, {"png ", false, false}},
        CodecCase{"OnlyTheFirstCounts", {video(fourCharCode("mp4v")), video(fourCharCode("hvc1"), pq)}, false,
                  {"mp4v", false, false}},
        CodecCase{"PQ", {video(fourCharCode("hvc1"), pq)}, false, {"HEVC", true, true}},
        CodecCase{"HLG", {video(fourCharCode("hvc1"), hlg)}, false, {"HEVC", true, true}},
        CodecCase{"BT709IsNotHDR", {video(fourCharCode("hvc1"), "ITU_R_709_2")}, false, {"HEVC", true, false}},
        CodecCase{"CharacteristicWinsOverTransfer", {video(fourCharCode("avc1"), "ITU_R_709_2")}, true,
                  {"H.264", false, true}}),
    [](const auto& info) { return info.param.name; });

// A 0x7F byte is kept as its raw character, while a 0xFF byte in the last position still turns the
// whole text into "----".
TEST(InspectorSteps, FourCharacterTexts) {
    EXPECT_EQ(VideoMetadataInspector::fourCCString(fourCharCode("avc1")), "avc1");
    EXPECT_EQ(VideoMetadataInspector::fourCCString(0x7F414243), "\x7F" "ABC");
    EXPECT_EQ(VideoMetadataInspector::fourCCString(0x616263FF), "----");
}

// ---- Date texts ----

struct DateCase {
    std::string name;
    std::string text;
    std::optional<Date> expected;
};

class DateTexts : public testing::TestWithParam<DateCase> {};

// Only full date-times with seconds and a zone are read. The zone may be Z, an offset with a colon
// or a compact offset, and fractional seconds are optional. The result is the UTC instant, so
// 11:20:30+01:00 and 05:20:30-05:00 both give 10:20:30Z. Impossible days, hour 24, trailing text
// and a dot without digits give nullopt.
TEST_P(DateTexts, ReadInOneOfThreeForms) {
    EXPECT_EQ(VideoMetadataInspector::parseDateString(GetParam().text), GetParam().expected);
}

// The reference instant is shared by the date rows and by the item tests below.
const Date march1 = utc(2024, 3, 1, 10, 20, 30);

INSTANTIATE_TEST_SUITE_P(
    InspectorSteps, DateTexts,
    testing::Values(DateCase{"FractionalUTC", "2024-03-01T10:20:30.250Z", march1 + milliseconds(250)},
                    DateCase{"FractionalWithOffset", "2024-03-01T11:20:30.5+01:00", march1 + milliseconds(500)},
                    DateCase{"WholeSecondsUTC", "2024-03-01T10:20:30Z", march1},
                    DateCase{"ColonOffset", "2024-03-01T05:20:30-05:00", march1},
                    DateCase{"CompactOffset", "2024-03-01T11:20:30+0100", march1},
                    DateCase{"LeapDay", "2024-02-29T00:00:00Z", utc(2024, 2, 29, 0, 0, 0)},
                    DateCase{"ExifStyle", "2024:03:01 10:20:30", std::nullopt},
                    DateCase{"DateOnly", "2024-03-01", std::nullopt},
                    DateCase{"NoZone", "2024-03-01T10:20:30", std::nullopt},
                    DateCase{"NotALeapYear", "2023-02-29T00:00:00Z", std::nullopt},
                    DateCase{"Hour24", "2024-03-01T24:00:00Z", std::nullopt},
                    DateCase{"TrailingText", "2024-03-01T10:20:30Z and more", std::nullopt},
                    DateCase{"DotWithoutDigits", "2024-03-01T10:20:30.Z", std::nullopt},
                    DateCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return info.param.name; });

// ---- Creation date, location and camera from items ----

TEST(InspectorSteps, AssetCreationDateWinsOverEveryItem) {
    // The asset-level common creationDate item is returned as is, even though an item with a
    // readable, different date follows it.
    auto asset = MetadataItems::common("creationDate", march1);
    std::vector<MetadataItem> items{MetadataItems::creationDate("2020-01-01T00:00:00Z")};
    EXPECT_EQ(VideoMetadataInspector::extractCreationDate(asset, items), march1);
}

TEST(InspectorSteps, CreationDateSearchGoesOnPastUnreadableItems) {
    // The asset item fails to load, so the search moves on to the items. It passes over a make
    // item, an EXIF-style date it cannot parse and an item that fails to load, then takes the
    // user-data ©day text.
    auto unreadableAsset = MetadataItems::unloadable(MetadataItems::common("creationDate", march1));
    std::vector<MetadataItem> items{MetadataItems::make(), MetadataItems::creationDate("2024:03:01 10:20:30"),
                                    MetadataItems::unloadable(MetadataItems::creationDate()),
                                    MetadataItems::userData("udta/%A9day", "\u00A9day", "", "2024-03-01T10:20:30Z")};
    EXPECT_EQ(VideoMetadataInspector::extractCreationDate(unreadableAsset, items), march1);
    // With no asset date and no date items among the items, the answer is nullopt.
    EXPECT_EQ(VideoMetadataInspector::extractCreationDate(std::nullopt, {MetadataItems::make()}), std::nullopt);
}

TEST(InspectorSteps, FirstParsableLocationIsTheAnswer) {
    // The first location item fails to load and the second has latitude 91, outside the valid
    // range, so both are passed over. The user-data location is the first that parses, and the
    // last item is never reached.
    std::vector<MetadataItem> items{MetadataItems::make(), MetadataItems::unloadable(MetadataItems::location()),
                                    MetadataItems::location("+91.0000+000.0000/"),
                                    MetadataItems::userDataLocation("+48.8584+002.2945/"),
                                    MetadataItems::location("+1+1/")};
    EXPECT_EQ(VideoMetadataInspector::extractGPS(items), (GeoCoordinate{48.8584, 2.2945}));
    // A text that is not in ISO 6709 form gives no coordinate.
    EXPECT_EQ(VideoMetadataInspector::extractGPS({MetadataItems::location("somewhere")}), std::nullopt);
}

struct CameraCase {
    std::string name;
    std::vector<MetadataItem> items;
    std::optional<std::string> expected;
};

class CameraModel : public testing::TestWithParam<CameraCase> {};

// Make and model are trimmed and joined with a space. A model that already names the make,
// ignoring letter case, is used alone.
TEST_P(CameraModel, JoinsMakeAndModel) {
    EXPECT_EQ(VideoMetadataInspector::extractCameraModel(GetParam().items), GetParam().expected);
}

// This make item lives in the user-data key space but shares the common key "make" with the
// QuickTime make item.
MetadataItem userDataMake(std::string text) {
    return MetadataItems::userData("udta/%A9mak", "\u00A9mak", "make", std::move(text));
}

// A later item with the same common key replaces an earlier one, whatever its key space. A later
// make with no value removes the earlier make, and a blank make gives an empty string rather than
// nullopt.
INSTANTIATE_TEST_SUITE_P(
    InspectorSteps, CameraModel,
    testing::Values(
        CameraCase{"NoItems", {}, std::nullopt},
        CameraCase{"MakeAndModel", {MetadataItems::make("Vendor"), MetadataItems::model("Cam 7")}, "Vendor Cam 7"},
        CameraCase{"ModelNamesTheMakeInAnyCase", {MetadataItems::make("vendor"), MetadataItems::model("VENDOR CAM 7")},
                   "VENDOR CAM 7"},
        CameraCase{"MakeTrimmedWithoutModel", {MetadataItems::make("  Vendor \n")}, "Vendor"},
        CameraCase{"BlankMakeGivesEmptyText", {MetadataItems::make("   ")}, ""},
        CameraCase{"ModelAlone", {MetadataItems::model(" Cam 7 ")}, "Cam 7"},
        CameraCase{"LaterMakeWithoutTextLeavesNone",
                   {MetadataItems::make("Vendor"), MetadataItems::withoutValue(MetadataItems::make())}, std::nullopt},
        CameraCase{"LaterItemReplaces", {MetadataItems::make("Old"), userDataMake("New"), MetadataItems::model("X")},
                   "New X"},
        CameraCase{"OtherItemsOnly", {MetadataItems::artist()}, std::nullopt}),
    [](const auto& info) { return info.param.name; });

} // namespace
