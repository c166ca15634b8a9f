/*
 * Checks the PDF compression model types against fixed tables: each preset's raw name, resolution
 * and JPEG quality; the exact message of each error case; the saving a result derives from its two
 * sizes; and the rendering ladder a request produces. The preset rows double as the expected first
 * rung of each ladder, so a preset setting and the ladder must change together. Parameterised
 * suites print their case name through PrintTo so a failure names the row rather than dumping
 * bytes.
 */
#include "VideoCore/PDF/PDFCompressionError.h"
#include "VideoCore/PDF/PDFCompressionPreset.h"
#include "VideoCore/PDF/PDFCompressionResult.h"
#include "VideoCore/PDF/PDFRenderAttempt.h"

#include <gtest/gtest.h>

using namespace VideoCore;

namespace {

TEST(PDFCompressionPreset, CasesRawValuesAndSettings) {
    struct Row {
        PDFCompressionPreset preset;
        std::string_view raw;
        double dpi;
        double quality;
    };
    // Rows must appear in the same order as allCases returns the presets, because the loop below
    // pairs them by index.
    const Row rows[] = {{PDFCompressionPreset::highQuality, "highQuality", 200, 0.78},
                        {PDFCompressionPreset::balanced, "balanced", 150, 0.64},
                        {PDFCompressionPreset::maxSpace, "maxSpace", 110, 0.48}};
    auto cases = allCases<PDFCompressionPreset>();
    ASSERT_EQ(cases.size(), std::size(rows));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(cases[i], rows[i].preset);
        EXPECT_EQ(rawValue(rows[i].preset), rows[i].raw);
        EXPECT_EQ(id(rows[i].preset), rows[i].raw);
        EXPECT_EQ(fromRawValue<PDFCompressionPreset>(rows[i].raw), rows[i].preset);
        EXPECT_EQ(dpi(rows[i].preset), rows[i].dpi);
        EXPECT_EQ(jpegQuality(rows[i].preset), rows[i].quality);
    }
    // Parsing is exact: a different letter case, a different separator, an empty string or a
    // trailing space each give no preset.
    for (std::string_view other : {"Balanced", "max_space", "", "balanced "})
        EXPECT_FALSE(fromRawValue<PDFCompressionPreset>(other)) << other;
}

struct MessageCase {
    std::string name;
    friend void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }
    PDFCompressionError error;
    std::string message;
};

class PDFCompressionErrorMessage : public testing::TestWithParam<MessageCase> {};

// The whole message is compared as a C string, so any change of wording, spacing or the arrow
// character breaks a case.
TEST_P(PDFCompressionErrorMessage, IsTheFixedText) { EXPECT_STREQ(GetParam().error.what(), GetParam().message.c_str()); }

INSTANTIATE_TEST_SUITE_P(
    PDF, PDFCompressionErrorMessage,
    testing::Values(
        MessageCase{"EncodeFailed", PDFCompressionError::encodeFailed("Could not create CGContext for PDF output."),
                    "PDF compression failed: Could not create CGContext for PDF output."},
        MessageCase{"AlreadyCompact", PDFCompressionError::outputNotSmallerThanSource(1'200'000, 1'300'000),
                    "PDF is already compact (1.2 MB \u2192 1.3 MB)."},
        MessageCase{"AlreadyCompactRoundsToOnePlace",
                    PDFCompressionError::outputNotSmallerThanSource(49'999, 2'960'000),
                    "PDF is already compact (0.0 MB \u2192 3.0 MB)."},
        MessageCase{"Unreadable", PDFCompressionError::unreadablePDF(), "Unable to open the selected PDF document."},
        MessageCase{"Empty", PDFCompressionError::emptyPDF(), "The PDF document contains zero pages."}),
    [](const auto& info) { return info.param.name; });

// Two errors are equal only when both the case and every payload value match; the last line shows
// that two payload-free cases still differ from each other.
TEST(PDFCompressionError, EqualityComparesCaseAndPayloads) {
    EXPECT_EQ(PDFCompressionError::encodeFailed("a"), PDFCompressionError::encodeFailed("a"));
    EXPECT_NE(PDFCompressionError::encodeFailed("a"), PDFCompressionError::encodeFailed("b"));
    EXPECT_NE(PDFCompressionError::outputNotSmallerThanSource(1, 2), PDFCompressionError::outputNotSmallerThanSource(1, 3));
    EXPECT_NE(PDFCompressionError::unreadablePDF(), PDFCompressionError::emptyPDF());
}

TEST(PDFCompressionResult, DerivesTheSaving) {
    struct Row {
        std::int64_t original, compressed, savedBytes;
        double savedPercent;
    };
    // The saving never goes negative: a larger output (2.5 MB from 2 MB) gives 0 bytes and 0
    // percent, and a zero original gives 0 percent instead of dividing by zero. First row:
    // 1,500,000 saved of 2,000,000 is 75 percent.
    for (const Row& row : {Row{2'000'000, 500'000, 1'500'000, 75.0}, Row{2'000'000, 2'500'000, 0, 0},
                           Row{0, 500'000, 0, 0}, Row{1000, 1000, 0, 0}}) {
        PDFCompressionResult result{"/tmp/x.pdf", row.original, row.compressed, 3, 0.5};
        EXPECT_EQ(result.savedBytes(), row.savedBytes) << row.original << " " << row.compressed;
        EXPECT_DOUBLE_EQ(result.savedPercent(), row.savedPercent) << row.original << " " << row.compressed;
    }
}

struct LadderCase {
    std::string name;
    friend void PrintTo(const LadderCase& c, std::ostream* out) { *out << c.name; }
    PDFCompressionPreset preset;
    std::optional<std::int64_t> target;
    std::vector<PDFRenderAttempt> attempts;
};

class PDFAttemptLadder : public testing::TestWithParam<LadderCase> {};

TEST_P(PDFAttemptLadder, ListsTheRenderings) {
    const auto& c = GetParam();
    EXPECT_EQ(PDFRenderAttempt::ladder(PDFCompressionRequest(c.preset, c.target, false)), c.attempts);
}

INSTANTIATE_TEST_SUITE_P(
    PDF, PDFAttemptLadder,
    testing::Values(
        LadderCase{"NoTargetHighQuality", PDFCompressionPreset::highQuality, std::nullopt, {{200, 0.78}}},
        LadderCase{"NoTargetMaxSpace", PDFCompressionPreset::maxSpace, std::nullopt, {{110, 0.48}}},
        LadderCase{"TargetHighQuality", PDFCompressionPreset::highQuality, 5'000'000, {{200, 0.78}, {125, 0.52}, {96, 0.38}}},
        LadderCase{"TargetBalanced", PDFCompressionPreset::balanced, 5'000'000, {{150, 0.64}, {125, 0.52}, {96, 0.38}}},
        LadderCase{"TargetMaxSpaceRepeatsItsFirst", PDFCompressionPreset::maxSpace, 5'000'000,
                   {{110, 0.48}, {110, 0.48}, {96, 0.38}}},
        LadderCase{"ZeroTargetStillCounts", PDFCompressionPreset::balanced, 0, {{150, 0.64}, {125, 0.52}, {96, 0.38}}},
        LadderCase{"NegativeTargetStillCounts", PDFCompressionPreset::balanced, -1, {{150, 0.64}, {125, 0.52}, {96, 0.38}}}),
    [](const auto& info) { return info.param.name; });

TEST(PDFCompressionRequest, EqualityCoversEveryField) {
    const PDFCompressionRequest base(PDFCompressionPreset::balanced, std::nullopt, false);
    EXPECT_EQ(base, PDFCompressionRequest(PDFCompressionPreset::balanced, std::nullopt, false));
    EXPECT_NE(base, PDFCompressionRequest(PDFCompressionPreset::maxSpace, std::nullopt, false));
    // A target of zero is a present value and so differs from an absent target.
    EXPECT_NE(base, PDFCompressionRequest(PDFCompressionPreset::balanced, 0, false));
    EXPECT_NE(base, PDFCompressionRequest(PDFCompressionPreset::balanced, std::nullopt, true));
}

} // namespace
