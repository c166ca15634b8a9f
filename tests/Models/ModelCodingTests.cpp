/*
 * Checks the JSON coding of the model types with nlohmann::json. It fixes the exact shapes
 * encodeJSON writes, checks that decodeJSON<T> of any encoding gives back the value, and checks
 * that non-finite numbers are refused. For malformed input it checks which DecodingError kind,
 * message and coding path decodeJSON raises. Tagged values are objects with one case key, and
 * associated values sit under positional keys such as _0.
 */
#include "VideoCore/Models/ModelCoding.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VideoCore;
using json = nlohmann::json;

namespace {

// Decodes the encoding and compares it to the original, printing the JSON on failure; T needs
// operator== and both coding functions.
template <typename T>
void expectRoundTrip(const T& value) {
    EXPECT_EQ(decodeJSON<T>(encodeJSON(value)), value) << encodeJSON(value).dump();
}

TEST(ModelCoding, EncodesTheDocumentedShapes) {
    EXPECT_EQ(encodeJSON(VideoResolutionCap::hd720p), json("hd720p"));
    EXPECT_EQ(encodeJSON(VideoResolutionCap::automatic), json("auto"));
    EXPECT_EQ(encodeJSON(MetadataPolicy::stripLocationOnly), json("stripLocationOnly"));
    EXPECT_EQ(encodeJSON(TargetSizePreset::discord10MB()), json::parse(R"({"discord10MB":{}})"));
    EXPECT_EQ(encodeJSON(TargetSizePreset::custom(12.5)), json::parse(R"({"custom":{"megabytes":12.5}})"));
    // Stored megabytes are written unclamped.
    EXPECT_EQ(encodeJSON(TargetSizePreset::custom(5000)), json::parse(R"({"custom":{"megabytes":5000.0}})"));
    // An associated value goes under _0, and a nested preset is written as its own one-key object.
    EXPECT_EQ(encodeJSON(CompressionMode::archive(ArchiveQualityPreset::balanced)),
              json::parse(R"({"archive":{"_0":"balanced"}})"));
    EXPECT_EQ(encodeJSON(CompressionMode::targetSize(TargetSizePreset::custom(8))),
              json::parse(R"({"targetSize":{"_0":{"custom":{"megabytes":8.0}}}})"));
    EXPECT_EQ(encodeJSON(GeoCoordinate{37.5, -122.25}), json::parse(R"({"latitude":37.5,"longitude":-122.25})"));
}

TEST(ModelCoding, RoundTripsEveryCase) {
    // allCases<T> supplies every enum case, so a newly added case is round-tripped without
    // touching this test.
    for (auto value : allCases<VideoCodecChoice>()) expectRoundTrip(value);
    for (auto value : allCases<VideoContainerFormat>()) expectRoundTrip(value);
    for (auto value : allCases<VideoResolutionCap>()) expectRoundTrip(value);
    for (auto value : allCases<ArchiveQualityPreset>()) expectRoundTrip(value);
    for (auto value : allCases<MetadataPolicy>()) expectRoundTrip(value);
    std::vector<TargetSizePreset> sizes{TargetSizePreset::discord10MB(), TargetSizePreset::whatsapp16MB(),
                                        TargetSizePreset::email25MB(), TargetSizePreset::custom(0.1),
                                        TargetSizePreset::custom(12.345)};
    for (const auto& size : sizes) {
        expectRoundTrip(size);
        expectRoundTrip(CompressionMode::targetSize(size));
    }
    for (auto preset : allCases<ArchiveQualityPreset>()) expectRoundTrip(CompressionMode::archive(preset));
    expectRoundTrip(GeoCoordinate{-33.8568, 151.2153});
}

// Both NaN and infinity must throw EncodingError rather than produce JSON.
TEST(ModelCoding, RefusesToEncodeNonFiniteNumbers) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(encodeJSON(TargetSizePreset::custom(nan)), EncodingError);
    EXPECT_THROW(encodeJSON(GeoCoordinate{0, std::numeric_limits<double>::infinity()}), EncodingError);
}

struct AcceptCase {
    std::string name;
    std::string text;
    CompressionMode expected;
};

// Only one known case key is looked for. Unknown siblings such as other or the capitalised Archive
// are ignored, and so are extra members inside a fixed preset or next to _0. Custom megabytes are
// stored unclamped.
TEST(ModelCoding, AcceptsExtraMembersAndIgnoresUnknownKeys) {
    AcceptCase cases[] = {
        {"CustomWithUnrelatedKey", R"({"targetSize":{"_0":{"custom":{"megabytes":3},"other":1}}})",
         CompressionMode::targetSize(TargetSizePreset::custom(3))},
        {"FixedPresetWithMembers", R"({"targetSize":{"_0":{"discord10MB":{"x":1}}}})",
         CompressionMode::targetSize(TargetSizePreset::discord10MB())},
        {"HugeCustomStaysUnclamped", R"({"targetSize":{"_0":{"custom":{"megabytes":5000}}}})",
         CompressionMode::targetSize(TargetSizePreset::custom(5000))},
        {"ExtraMemberBesidePayload", R"({"archive":{"_0":"maxSpace","_1":2},"Archive":{}})",
         CompressionMode::archive(ArchiveQualityPreset::maxSpace)},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeJSON<CompressionMode>(json::parse(c.text)), c.expected) << c.name;
    // The stored 5000 is kept, but targetBytes reports 2,000,000,000.
    EXPECT_EQ(decodeJSON<TargetSizePreset>(json::parse(R"({"custom":{"megabytes":5000}})")).targetBytes(),
              2'000'000'000);
    // Key order does not matter, and an altitude member is ignored.
    EXPECT_EQ(decodeJSON<GeoCoordinate>(json::parse(R"({"longitude":2,"latitude":1,"altitude":3})")),
              (GeoCoordinate{1, 2}));
}

struct RejectCase {
    std::string name;
    std::string type; // "TargetSizePreset", "CompressionMode", "VideoCodecChoice", "GeoCoordinate"
    std::string text;
    DecodingError::Kind kind;
    // When set, this must match debugDescription exactly.
    std::string message; // checked when not empty
    // Coding path from the root, as key names; empty when the error is at the top level.
    std::vector<std::string> path;
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class ModelDecodingRejects : public testing::TestWithParam<RejectCase> {};

// Picks the decoder from the type string; any string not listed falls through to GeoCoordinate.
// Decoding must throw, so reaching FAIL means the input was accepted.
TEST_P(ModelDecodingRejects, WithTheRightKindAndPath) {
    const auto& c = GetParam();
    auto value = json::parse(c.text);
    try {
        if (c.type == "TargetSizePreset") decodeJSON<TargetSizePreset>(value);
        else if (c.type == "CompressionMode") decodeJSON<CompressionMode>(value);
        else if (c.type == "VideoCodecChoice") decodeJSON<VideoCodecChoice>(value);
        else if (c.type == "ArchiveQualityPreset") decodeJSON<ArchiveQualityPreset>(value);
        else decodeJSON<GeoCoordinate>(value);
        FAIL() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), c.kind);
        if (!c.message.empty()) {
            EXPECT_EQ(error.debugDescription(), c.message);
        }
        EXPECT_EQ(error.codingPath(), c.path);
    }
}

// Message for an object with zero or several known case keys, or an unknown one.
const std::string keysMessage = "Invalid number of keys found, expected one.";
using K = DecodingError::Kind;

// A missing payload key names the enclosing case in the path (custom, archive), while a wrongly
// typed value adds its own key (custom, megabytes). Unknown raw values, such as a capitalised
// preset or the display name HEVC (H.265), are dataCorrupted. A missing longitude gives
// keyNotFound with an empty path.
INSTANTIATE_TEST_SUITE_P(
    ModelCoding, ModelDecodingRejects,
    testing::Values(
        RejectCase{"EmptyTargetSize", "TargetSizePreset", "{}", K::typeMismatch, keysMessage, {}},
        RejectCase{"EmptyMode", "CompressionMode", "{}", K::typeMismatch, keysMessage, {}},
        RejectCase{"TwoCases", "TargetSizePreset", R"({"discord10MB":{},"custom":{"megabytes":1}})",
                   K::typeMismatch, keysMessage, {}},
        RejectCase{"WrongLetterCase", "TargetSizePreset", R"({"Discord10MB":{}})", K::typeMismatch, keysMessage, {}},
        RejectCase{"NotAnObject", "TargetSizePreset", R"("discord10MB")", K::typeMismatch, "", {}},
        RejectCase{"CustomWithoutMegabytes", "TargetSizePreset", R"({"custom":{}})", K::keyNotFound, "",
                   {"custom"}},
        RejectCase{"MegabytesAsText", "TargetSizePreset", R"({"custom":{"megabytes":"5"}})", K::typeMismatch, "",
                   {"custom", "megabytes"}},
        RejectCase{"FixedPresetAsNumber", "TargetSizePreset", R"({"discord10MB":3})", K::typeMismatch, "",
                   {"discord10MB"}},
        RejectCase{"FixedPresetAsNull", "TargetSizePreset", R"({"discord10MB":null})", K::typeMismatch, "",
                   {"discord10MB"}},
        RejectCase{"CapitalisedArchivePreset", "CompressionMode", R"({"archive":{"_0":"Balanced"}})",
                   K::dataCorrupted, "", {"archive", "_0"}},
        RejectCase{"ArchiveWithoutPayload", "CompressionMode", R"({"archive":{}})", K::keyNotFound, "",
                   {"archive"}},
        RejectCase{"NestedKeysError", "CompressionMode", R"({"targetSize":{"_0":{}}})", K::typeMismatch,
                   keysMessage, {"targetSize", "_0"}},
        RejectCase{"DisplayNameIsNoRawValue", "VideoCodecChoice", R"x("HEVC (H.265)")x", K::dataCorrupted, "", {}},
        RejectCase{"CodecAsNumber", "VideoCodecChoice", "1", K::typeMismatch, "", {}},
        RejectCase{"MissingLongitude", "GeoCoordinate", R"({"latitude":1})", K::keyNotFound, "", {}},
        RejectCase{"LatitudeAsBool", "GeoCoordinate", R"({"latitude":true,"longitude":1})", K::typeMismatch, "",
                   {"latitude"}}),
    [](const auto& info) { return info.param.name; });

} // namespace
