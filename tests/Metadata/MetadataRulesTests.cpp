/*
 * Exercises the rules of VideoMetadataInspector that need no video file. It checks which metadata
 * items count as a location or a creation date, what filteredMetadata keeps for each policy and
 * container, how cloneMetadataItem re-addresses an item, the text of the items the inspector
 * makes, and how parseISO6709 reads location strings. Each group is a value-parameterised gtest
 * suite whose case name becomes the test name through the lambda passed to
 * INSTANTIATE_TEST_SUITE_P, so every name must be a unique, valid identifier. Items come from the
 * MetadataItems builders, plus local helpers that set exactly one address field and a dummy value.
 */
#include "MetadataItemBuilders.h"

#include "VideoCore/Metadata/VideoMetadataInspector.h"
#include "VideoCore/Models/InternetDateTime.h"

#include <gtest/gtest.h>

using namespace VideoCore;
using MetadataItems::utc;
using namespace std::chrono;

namespace {

// One const instance shared by the PolicyFilter cases, since filteredMetadata is called through an
// object; the other rules are static and are called on the class.
const VideoMetadataInspector rulesInspector;

// Item addressed by nothing but its key, with a dummy text value, so a case shows how the key on
// its own is classified or copied.
MetadataItem keyedOnly(MetadataItem::Key key) {
    MetadataItem item;
    item.key = std::move(key);
    item.value = std::string("x");
    return item;
}

// Item addressed by nothing but its identifier, with a dummy text value, so a case shows which
// identifier texts are searched.
MetadataItem identifiedOnly(std::string identifier) {
    MetadataItem item;
    item.identifier = std::move(identifier);
    item.value = std::string("x");
    return item;
}

// ---- Which items are locations and creation dates ----

struct KindCase {
    // Test name as gtest prints it, taken from this field by the suite's name lambda.
    std::string name;
    MetadataItem item;
    // Expected results of isLocationMetadata and isCreationDateMetadata; no case expects both, so
    // the two predicates must never both claim one item.
    bool isLocation;
    bool isCreationDate;
};

class ItemKinds : public testing::TestWithParam<KindCase> {};

// Both static predicates run on the same item, so each case also checks that the item is not
// mistaken for the other kind.
TEST_P(ItemKinds, AreToldApart) {
    EXPECT_EQ(VideoMetadataInspector::isLocationMetadata(GetParam().item), GetParam().isLocation);
    EXPECT_EQ(VideoMetadataInspector::isCreationDateMetadata(GetParam().item), GetParam().isCreationDate);
}

// The cases fix where each text is searched. An identifier containing GPS in capitals or a
// lowercase iso6709 counts as a location, but one containing xyz does not. A key text of the xyz
// atom counts, but a key text naming iso6709 does not, and a numeric key with no identifier is not
// recognised. The common key location or creationDate alone is enough, and an item with no address
// at all is neither kind.
INSTANTIATE_TEST_SUITE_P(
    MetadataRules, ItemKinds,
    testing::Values(
        KindCase{"QuickTimeLocation", MetadataItems::location(), true, false},
        KindCase{"UserDataLocation", MetadataItems::userDataLocation(), true, false},
        KindCase{"CommonKeyLocationAlone", MetadataItems::common("location", std::string("+1+2/")), true, false},
        KindCase{"CommonLocationIdentifier", identifiedOnly("common/location"), true, false},
        KindCase{"IdentifierMentionsGPSInCapitals", identifiedOnly("mdta/com.example.GPSPosition"), true, false},
        KindCase{"IdentifierMentionsISO6709", identifiedOnly("mdta/com.example.iso6709"), true, false},
        KindCase{"IdentifierIsNotSearchedForXyz", identifiedOnly("mdta/com.example.xyz"), false, false},
        KindCase{"KeyXyzAtomWithoutIdentifier", keyedOnly(std::string("\u00A9xyz")), true, false},
        KindCase{"KeyIsNotSearchedForISO6709", keyedOnly(std::string("com.example.iso6709")), false, false},
        KindCase{"NumericKeyWithoutIdentifier", keyedOnly(std::uint32_t{0xA978797A}), false, false},
        KindCase{"NoAddressAtAll", MetadataItem{}, false, false},
        KindCase{"Make", MetadataItems::make(), false, false},
        KindCase{"QuickTimeCreationDate", MetadataItems::creationDate(), false, true},
        KindCase{"UserDataCreationDate", MetadataItems::userData("udta/%A9day", "\u00A9day", "", "2024"), false, true},
        KindCase{"CommonCreationDateIdentifier", identifiedOnly("common/creationDate"), false, true},
        KindCase{"CommonKeyCreationDate", MetadataItems::common("creationDate", std::string("2024")), false, true}),
    [](const auto& info) { return info.param.name; });

// ---- The policy filter: what a new file keeps ----

struct FilterCase {
    // Test name printed by gtest.
    std::string name;
    // Items as read from the source file, in source order.
    std::vector<MetadataItem> source;
    // Date offered for a new creation-date item. In these cases it shows up only when the source
    // holds no creation-date item, whether loadable or not, and nullopt adds nothing.
    std::optional<Date> creationDate;
    MetadataPolicy policy;
    VideoContainerFormat container;
    // The exact output list, order included, since the test compares whole vectors.
    std::vector<MetadataItem> expected;
};

class PolicyFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(PolicyFilter, KeepsWhatThePolicyAllows) {
    const auto& c = GetParam();
    // Whole-vector equality: kept items stay in source order, and an appended date comes after
    // them.
    EXPECT_EQ(rulesInspector.filteredMetadata(c.source, c.creationDate, c.policy, c.container), c.expected);
}

// A typical recording, with location, make, model, creation date and artist. Artist never appears
// in any expected output, so this source shows that items off the allowlist are dropped.
const std::vector<MetadataItem> phoneRecording{MetadataItems::location(), MetadataItems::make(),
                                               MetadataItems::model(), MetadataItems::creationDate(),
                                               MetadataItems::artist()};
// Differs from the builders' own creation date, so seeing its text in an output proves the date
// was appended rather than copied.
const Date laterDate = utc(2025, 1, 2, 3, 4, 5);

// A creation-date item as the engine makes it for MOV: no data type of its own.
MetadataItem madeCreationDate(std::string text) {
    auto item = MetadataItems::creationDate(std::move(text));
    // Expected items must match field for field, and the engine's MOV creation-date item carries
    // no data type; the builder's data type is therefore removed, as
    // CreationDateItemIsAWholeSecondUTCText also checks.
    item.dataType.reset();
    return item;
}

// Expected MP4 form: each kept item is re-addressed by its common key and carries its value as
// text.
MetadataItem commonText(std::string_view key, std::string text) { return MetadataItems::common(key, std::move(text)); }

// MOV keeps each allowed item unchanged, while MP4 rebuilds it by common key. For example, the
// location builder's item becomes common location "+37.3318-122.0312/", and a user-data location
// turns into the same kind of text. An appended date is written as whole-second UTC text ending in
// Z. stripAllPrivacy yields an empty list even though a later date is offered.
INSTANTIATE_TEST_SUITE_P(
    MetadataRules, PolicyFilter,
    testing::Values(
        FilterCase{"MovPreserveKeepsEveryAllowlistedItemAsItIs", phoneRecording, laterDate,
                   MetadataPolicy::preserveTimeline, VideoContainerFormat::mov,
                   {MetadataItems::location(), MetadataItems::make(), MetadataItems::model(),
                    MetadataItems::creationDate()}},
        FilterCase{"MovStripLocationDropsOnlyTheLocation", phoneRecording, laterDate,
                   MetadataPolicy::stripLocationOnly, VideoContainerFormat::mov,
                   {MetadataItems::make(), MetadataItems::model(), MetadataItems::creationDate()}},
        FilterCase{"MovStripAllKeepsNothing", phoneRecording, laterDate, MetadataPolicy::stripAllPrivacy,
                   VideoContainerFormat::mov, {}},
        FilterCase{"Mp4PreserveReaddressesByCommonKey", phoneRecording, laterDate,
                   MetadataPolicy::preserveTimeline, VideoContainerFormat::mp4,
                   {commonText("location", "+37.3318-122.0312/"), commonText("make", "Vendor"),
                    commonText("model", "Cam 7"), commonText("creationDate", "2024-03-01T10:20:30+0100")}},
        FilterCase{"Mp4StripLocationDropsOnlyTheLocation", phoneRecording, laterDate,
                   MetadataPolicy::stripLocationOnly, VideoContainerFormat::mp4,
                   {commonText("make", "Vendor"), commonText("model", "Cam 7"),
                    commonText("creationDate", "2024-03-01T10:20:30+0100")}},
        FilterCase{"Mp4StripAllKeepsNothing", phoneRecording, laterDate, MetadataPolicy::stripAllPrivacy,
                   VideoContainerFormat::mp4, {}},
        FilterCase{"MovAppendsTheGivenDateLast", {MetadataItems::make(), MetadataItems::location()}, laterDate,
                   MetadataPolicy::stripLocationOnly, VideoContainerFormat::mov,
                   {MetadataItems::make(), madeCreationDate("2025-01-02T03:04:05Z")}},
        FilterCase{"Mp4AppendsTheGivenDateByCommonKey", {MetadataItems::make()}, laterDate,
                   MetadataPolicy::preserveTimeline, VideoContainerFormat::mp4,
                   {commonText("make", "Vendor"), commonText("creationDate", "2025-01-02T03:04:05Z")}},
        FilterCase{"EmptySourceWithDateGivesOneDate", {}, laterDate, MetadataPolicy::preserveTimeline,
                   VideoContainerFormat::mp4, {commonText("creationDate", "2025-01-02T03:04:05Z")}},
        FilterCase{"EmptySourceWithoutDateGivesNothing", {}, std::nullopt, MetadataPolicy::stripLocationOnly,
                   VideoContainerFormat::mov, {}},
        FilterCase{"UnloadableDateIsNeitherCopiedNorReplaced", {MetadataItems::unloadable(MetadataItems::creationDate())},
                   laterDate, MetadataPolicy::preserveTimeline, VideoContainerFormat::mov, {}},
        FilterCase{"ArtistIsNeverWritten", {MetadataItems::artist()}, std::nullopt, MetadataPolicy::preserveTimeline,
                   VideoContainerFormat::mov, {}},
        FilterCase{"UserDataLocationInMp4BecomesCommonLocationText", {MetadataItems::userDataLocation("+1.5+2.5/")},
                   std::nullopt, MetadataPolicy::preserveTimeline, VideoContainerFormat::mp4,
                   {commonText("location", "+1.5+2.5/")}}),
    [](const auto& info) { return info.param.name; });

// One cloneMetadataItem case; an expected nullopt means the item has no way to be copied into that
// container.
struct CloneCase {
    std::string name;
    MetadataItem item;
    VideoContainerFormat container;
    std::optional<MetadataItem> expected;
};

class ItemCopy : public testing::TestWithParam<CloneCase> {};

TEST_P(ItemCopy, AddressesTheCopyForItsContainer) {
    // cloneMetadataItem is static. For MOV it keeps the identifier, or falls back to key space and
    // key. For MP4 it needs a common key. It returns nothing for an item without a value or one
    // that failed to load.
    EXPECT_EQ(VideoMetadataInspector::cloneMetadataItem(GetParam().item, GetParam().container), GetParam().expected);
}

// User-data title with its identifier removed, so only key space, key and common key title remain;
// MOV must copy it through the key, and MP4 through the title common key.
MetadataItem userDataTitleWithoutIdentifier() {
    auto item = MetadataItems::userData("", "\u00A9nam", "title", "Holiday");
    item.identifier.reset();
    return item;
}

// Only a common key and a dummy value: MP4 could address this item, but MOV has nothing to use.
MetadataItem commonKeyOnly(std::string commonKey) {
    MetadataItem item;
    item.commonKey = std::move(commonKey);
    item.value = std::string("x");
    return item;
}

// Make item stripped of its common key, leaving only its identifier; the MP4 copy then has no
// address even though make is an allowed item.
MetadataItem makeWithoutCommonKey() {
    auto item = MetadataItems::make();
    item.commonKey.reset();
    return item;
}

INSTANTIATE_TEST_SUITE_P(
    MetadataRules, ItemCopy,
    testing::Values(
        CloneCase{"MovKeepsIdentifierDataTypeAndValue", MetadataItems::location(), VideoContainerFormat::mov,
                  MetadataItems::location()},
        CloneCase{"MovFallsBackToKeySpaceAndKey", userDataTitleWithoutIdentifier(), VideoContainerFormat::mov,
                  userDataTitleWithoutIdentifier()},
        CloneCase{"MovNeedsAnAddress", commonKeyOnly("title"), VideoContainerFormat::mov, std::nullopt},
        CloneCase{"Mp4TitleByCommonKey", userDataTitleWithoutIdentifier(), VideoContainerFormat::mp4,
                  MetadataItems::common("title", std::string("Holiday"))},
        CloneCase{"Mp4AllowlistedByIdentifierOnlyHasNoAddress", makeWithoutCommonKey(), VideoContainerFormat::mp4,
                  std::nullopt},
        CloneCase{"NoValueNoCopy", MetadataItems::withoutValue(MetadataItems::make()), VideoContainerFormat::mov,
                  std::nullopt},
        CloneCase{"UnloadableNoCopy", MetadataItems::unloadable(MetadataItems::location()), VideoContainerFormat::mp4,
                  std::nullopt}),
    [](const auto& info) { return info.param.name; });

// ---- Items the engine makes ----

TEST(MetadataRules, CreationDateItemIsAWholeSecondUTCText) {
    // 750 ms past the second: the text must drop the fraction rather than round it, so the seconds
    // field stays 30.
    Date date = utc(2024, 3, 1, 10, 20, 30) + milliseconds(750);
    auto mov = VideoMetadataInspector::makeCreationDateItem(date, VideoContainerFormat::mov);
    EXPECT_EQ(mov.identifier, "mdta/com.apple.quicktime.creationdate");
    EXPECT_EQ(mov.stringValue(), "2024-03-01T10:20:30Z");
    // The MOV item has no data type of its own, matching madeCreationDate above.
    EXPECT_FALSE(mov.dataType);
    auto mp4 = VideoMetadataInspector::makeCreationDateItem(date, VideoContainerFormat::mp4);
    EXPECT_FALSE(mp4.identifier);
    EXPECT_EQ(mp4.keySpace, "comn");
    // keyText is optional; the fallback makes a missing key fail this comparison instead of
    // dereferencing an empty optional.
    EXPECT_EQ(mp4.keyText() ? *mp4.keyText() : "", "creationDate");
    EXPECT_EQ(mp4.stringValue(), "2024-03-01T10:20:30Z");
    // The common-key form made here must itself be classed as a creation date.
    EXPECT_TRUE(VideoMetadataInspector::isCreationDateMetadata(mp4));
}

TEST(MetadataRules, CreationDateBeforeTheEpochRoundsTowardThePast) {
    // Half a second before the epoch must give 23:59:59, which means flooring toward the past;
    // truncating toward zero would give the epoch's own second instead.
    EXPECT_EQ(formatInternetDateTime(utc(1969, 12, 31, 23, 59, 59) + milliseconds(500)), "1969-12-31T23:59:59Z");
}

struct LocationTextCase {
    std::string name;
    double latitude;
    double longitude;
    std::string text;
};

class LocationItemText : public testing::TestWithParam<LocationTextCase> {};

// Latitude is a sign, two integer digits and four decimals; longitude is a sign, three integer
// digits and four decimals; a slash ends the text. For example, 5.5 and 2.25 give
// "+05.5000+002.2500/". The made item must also be recognised as a location.
TEST_P(LocationItemText, IsSignedZeroPaddedDegrees) {
    auto item = VideoMetadataInspector::makeISO6709LocationItem(GetParam().latitude, GetParam().longitude);
    EXPECT_EQ(item.stringValue(), GetParam().text);
    EXPECT_EQ(item.identifier, "mdta/com.apple.quicktime.location.ISO6709");
    EXPECT_EQ(item.dataType, "com.apple.metadata.datatype.QuickTimeMetadataLocation-ISO6709");
    EXPECT_TRUE(VideoMetadataInspector::isLocationMetadata(item));
}

// 37.33182 rounds to 37.3318 and -122.03118 rounds to -122.0312. -0.00001 rounds to zero but keeps
// its minus sign, and zero itself is written with a plus.
INSTANTIATE_TEST_SUITE_P(MetadataRules, LocationItemText,
                         testing::Values(LocationTextCase{"Cupertino", 37.33182, -122.03118, "+37.3318-122.0312/"},
                                         LocationTextCase{"SmallDegrees", 5.5, 2.25, "+05.5000+002.2500/"},
                                         LocationTextCase{"Origin", 0, 0, "+00.0000+000.0000/"},
                                         LocationTextCase{"TinyNegativeKeepsItsSign", -0.00001, 0, "-00.0000+000.0000/"},
                                         LocationTextCase{"Extremes", -90, 180, "-90.0000+180.0000/"}),
                         [](const auto& info) { return info.param.name; });

// ---- Reading ISO 6709 texts ----

struct ParseCase {
    std::string name;
    std::string text;
    // nullopt means the text must be refused.
    std::optional<GeoCoordinate> expected;
};

class ISO6709Parsing : public testing::TestWithParam<ParseCase> {};

TEST_P(ISO6709Parsing, ReadsSignedDecimalDegrees) {
    // GeoCoordinate is compared with ==, so expected values must be exactly what parsing the
    // decimal text yields.
    EXPECT_EQ(VideoMetadataInspector::parseISO6709(GetParam().text), GetParam().expected);
}

// Accepted: blanks around the text, including Unicode spaces and line separators; whole degrees;
// an altitude or a coordinate-reference suffix after the longitude. Refused: a coordinate without
// an explicit sign; latitude beyond 90 or longitude beyond 180; the degree-minute form; a dot
// without digits after it; exponents; non-ASCII digits; and empty, blank or non-location text.
INSTANTIATE_TEST_SUITE_P(
    MetadataRules, ISO6709Parsing,
    testing::Values(
        ParseCase{"WithAltitudeAndBlanksAround", "  +48.8584+002.2945+035.000/\n", GeoCoordinate{48.8584, 2.2945}},
        ParseCase{"WholeDegrees", "+48+002", GeoCoordinate{48, 2}},
        ParseCase{"SouthWest", "-33.8688-151.2093/", GeoCoordinate{-33.8688, -151.2093}},
        ParseCase{"Limits", "-90+180/", GeoCoordinate{-90, 180}},
        ParseCase{"UnicodeBlanksAround", "\u00A0\u3000+1.5+2.5/\u2028", GeoCoordinate{1.5, 2.5}},
        ParseCase{"CoordinateReferenceIgnored", "+10+20CRSWGS_84/", GeoCoordinate{10, 20}},
        ParseCase{"LatitudeWithoutSign", "48.8584+002.2945/", std::nullopt},
        ParseCase{"LongitudeWithoutSign", "+48.8584 002.2945/", std::nullopt},
        ParseCase{"LatitudeBeyondNinety", "+91.0000+000.0000/", std::nullopt},
        ParseCase{"LongitudeBeyondOneEighty", "+10.0000+180.0001/", std::nullopt},
        ParseCase{"DegreesAndMinutes", "+4851+00217/", std::nullopt},
        ParseCase{"DotWithoutFraction", "+48.+002/", std::nullopt},
        ParseCase{"Exponent", "+1e1+2/", std::nullopt},
        ParseCase{"NonAsciiDigits", "+\u0664\u0668+\u0660\u0662/", std::nullopt},
        ParseCase{"Empty", "", std::nullopt},
        ParseCase{"Blank", " \t\n ", std::nullopt},
        ParseCase{"NotALocation", "Paris", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(MetadataRules, LongLocationTextsAreScannedWithoutTrouble) {
    // A location atom can be as long as 65,535 bytes; a backtracking matcher overflows its stack.
    std::string digitsOnly = "+" + std::string(65534, '1');
    // 65,535 bytes of sign and digits with no longitude at all must come back as nullopt.
    EXPECT_EQ(VideoMetadataInspector::parseISO6709(digitsOnly), std::nullopt);

    // Latitude padded with 65,000 leading zeros must still read as 12.5.
    std::string paddedLatitude = "+" + std::string(65000, '0') + "12.5-007.25/";
    EXPECT_EQ(VideoMetadataInspector::parseISO6709(paddedLatitude), (GeoCoordinate{12.5, -7.25}));

    // Sized to exactly 65,535 bytes: 18 for the location text, then plus signs. Junk after a
    // complete coordinate does not stop the parse.
    std::string trailingJunk = "+48.8584+002.2945/" + std::string(65535 - 18, '+');
    EXPECT_EQ(VideoMetadataInspector::parseISO6709(trailingJunk), (GeoCoordinate{48.8584, 2.2945}));

    std::string hugeNumber = "+" + std::string(400, '9') + "+0/";
    // A 400-digit latitude, about 1e400, is beyond the largest double and far beyond 90; it must
    // yield nullopt.
    EXPECT_EQ(VideoMetadataInspector::parseISO6709(hugeNumber), std::nullopt);
}

} // namespace
