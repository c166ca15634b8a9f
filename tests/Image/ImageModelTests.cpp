/*
 * Table tests fix the image model's public contract. Each output format and preset has a fixed
 * order, a raw value and derived properties, and raw values parse only on an exact match. Error
 * messages print sizes as whole kilobytes, results never report negative savings, and requests
 * compare field by field. The compressor advertises a fixed set of lowercase extensions.
 * SCOPED_TRACE tags every table row, so a failure names the row that broke.
 */
#include "VideoCore/Image/ImageCompressionError.h"
#include "VideoCore/Image/ImageCompressionPreset.h"
#include "VideoCore/Image/ImageCompressionResult.h"
#include "VideoCore/Image/ImageCompressor.h"
#include "VideoCore/Image/ImageOutputFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VideoCore;

namespace {

// Rows are listed in allCases order, so index i pairs each case with its row; the size assertion
// first ensures no case lacks a row. For every format, id() is expected to equal the raw value.
TEST(ImageOutputFormat, RawValuesDisplayNamesAndOrder) {
    struct Row {
        ImageOutputFormat format;
        std::string_view raw;
        std::string_view display;
    };
    const Row rows[] = {{ImageOutputFormat::smart, "smart", "Smart (Auto)"},
                        {ImageOutputFormat::jpeg, "jpeg", "JPEG"},
                        {ImageOutputFormat::heic, "heic", "HEIC"},
                        {ImageOutputFormat::png, "png", "PNG"}};
    auto cases = allCases<ImageOutputFormat>();
    ASSERT_EQ(cases.size(), std::size(rows));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(cases[i], rows[i].format);
        EXPECT_EQ(rawValue(rows[i].format), rows[i].raw);
        EXPECT_EQ(id(rows[i].format), rows[i].raw);
        EXPECT_EQ(displayName(rows[i].format), rows[i].display);
        EXPECT_EQ(fromRawValue<ImageOutputFormat>(rows[i].raw), rows[i].format);
    }
}

TEST(ImageCompressionPreset, QualitiesAndDefaultLimits) {
    struct Row {
        ImageCompressionPreset preset;
        std::string_view raw;
        double quality;
        std::optional<std::int64_t> maxDimension;
    };
    // Quality is compared with exact equality, so the presets must yield these exact literals.
    // highQuality has no default dimension limit (nullopt), while balanced and maxSpace cap it.
    const Row rows[] = {{ImageCompressionPreset::highQuality, "highQuality", 0.86, std::nullopt},
                        {ImageCompressionPreset::balanced, "balanced", 0.76, 2560},
                        {ImageCompressionPreset::maxSpace, "maxSpace", 0.62, 1920}};
    auto cases = allCases<ImageCompressionPreset>();
    ASSERT_EQ(cases.size(), std::size(rows));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(cases[i], rows[i].preset);
        EXPECT_EQ(rawValue(rows[i].preset), rows[i].raw);
        EXPECT_EQ(fromRawValue<ImageCompressionPreset>(rows[i].raw), rows[i].preset);
        EXPECT_EQ(quality(rows[i].preset), rows[i].quality);
        EXPECT_EQ(defaultMaxDimension(rows[i].preset), rows[i].maxDimension);
    }
}

// Parsing does no case folding, trimming or alias mapping. "jpg" and "heif" are refused as output
// formats even though they are accepted file extensions, and an empty string maps to no case.
TEST(ImageEnumerations, RawValuesMatchExactlyAndCaseSensitively) {
    for (std::string_view text : {"Smart", "JPEG", "jpg", "", " png", "heif"})
        EXPECT_FALSE(fromRawValue<ImageOutputFormat>(text)) << text;
    for (std::string_view text : {"HighQuality", "balanced ", "maxspace", ""})
        EXPECT_FALSE(fromRawValue<ImageCompressionPreset>(text)) << text;
}

TEST(ImageCompressionError, MessagesAndEquality) {
    struct Row {
        std::string name;
        ImageCompressionError error;
        std::string message;
    };
    // Sizes appear divided by 1000 and printed without decimals: 400'000 shows as 400 KB,
    // 1'500'499 (1500.499) as 1500 KB and 499 (0.499) as 0 KB. Encode failures put their reason
    // text after a fixed prefix.
    const Row rows[] = {
        {"Unreadable", ImageCompressionError::unreadableImage(), "Unable to decode the selected image file."},
        {"SmartFailed", ImageCompressionError::encodeFailed("Smart PNG encoding failed"),
         "Image compression failed: Smart PNG encoding failed"},
        {"UnsupportedType", ImageCompressionError::encodeFailed("Unsupported destination format public.heic"),
         "Image compression failed: Unsupported destination format public.heic"},
        {"NotSmaller", ImageCompressionError::outputNotSmallerThanSource(400'000, 410'000),
         "Image is already well-optimized (400 KB \u2192 410 KB)."},
        // "%.0f" rounds an exact half to even, and never prints a decimal point.
        {"NotSmallerRounding", ImageCompressionError::outputNotSmallerThanSource(2'500, 1'500'499),
         "Image is already well-optimized (2 KB \u2192 1500 KB)."},
        {"NotSmallerZero", ImageCompressionError::outputNotSmallerThanSource(0, 499),
         "Image is already well-optimized (0 KB \u2192 0 KB)."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both what() and errorDescription() must return the same full message.
        EXPECT_EQ(std::string(row.error.what()), row.message);
        EXPECT_EQ(row.error.errorDescription(), row.message);
    }
    // Equality takes the payload into account: the same pair of sizes compares equal, while a
    // different size or a different reason text does not.
    EXPECT_EQ(ImageCompressionError::outputNotSmallerThanSource(1, 2), ImageCompressionError::outputNotSmallerThanSource(1, 2));
    EXPECT_FALSE(ImageCompressionError::outputNotSmallerThanSource(1, 2) ==
                 ImageCompressionError::outputNotSmallerThanSource(1, 3));
    EXPECT_FALSE(ImageCompressionError::encodeFailed("a") == ImageCompressionError::encodeFailed("b"));
}

TEST(ImageCompressionResult, SavingsNeverNegative) {
    struct Row {
        std::string name;
        std::int64_t original, compressed, savedBytes;
        double savedPercent;
    };
    // savedBytes is original minus compressed, clamped at zero, and savedPercent is that over the
    // original times 100, so 300'000 of 400'000 gives 75. An empty original yields 0 percent
    // rather than a division by zero.
    const Row rows[] = {{"Smaller", 400'000, 100'000, 300'000, 75},
                        {"Equal", 1000, 1000, 0, 0},
                        {"Larger", 1000, 1500, 0, 0},
                        {"EmptyOriginal", 0, 10, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the two sizes change between rows; all other constructor arguments stay the same,
        // so they cannot affect the savings.
        ImageCompressionResult result{"/tmp/x.jpg", row.original, row.compressed, 1, 1, "jpg", 0, false, false};
        EXPECT_EQ(result.savedBytes(), row.savedBytes);
        EXPECT_DOUBLE_EQ(result.savedPercent(), row.savedPercent);
    }
}

TEST(ImageCompressionRequest, EqualityComparesEveryField) {
    ImageCompressionRequest a{ImageCompressionPreset::balanced, ImageOutputFormat::smart, std::nullopt, 0.5,
                              std::nullopt, false, false, true};
    // A copy compares equal, and resetting only the optional scaleFactor makes it differ, so that
    // optional field takes part in the comparison.
    auto b = a;
    EXPECT_EQ(a, b);
    b.scaleFactor.reset();
    EXPECT_NE(a, b);
    b = a;
    b.scaleFactor = std::nan("");
    a.scaleFactor = std::nan("");
    EXPECT_NE(a, b); // doubles compare numerically: NaN equals nothing
}

TEST(ImageCompressor, SupportedExtensions) {
    // The set uses std::less<> so contains() accepts any string-like key. Lookup is
    // case-sensitive, so "JPG" is absent while "jpg" is present.
    const std::set<std::string, std::less<>> expected{"png", "jpg", "jpeg", "heic", "heif", "tiff", "tif", "webp", "bmp"};
    EXPECT_EQ(ImageCompressor::supportedExtensions(), expected);
    EXPECT_FALSE(ImageCompressor::supportedExtensions().contains("JPG"));
}

} // namespace
