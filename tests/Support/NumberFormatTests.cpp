/*
 * Tests the number helpers in VideoCore: conversion of doubles to 64-bit integers in checked and
 * saturating forms, fixed and shortest decimal texts, and rounding to a number of places. Each
 * group is a table of named rows fed to a parameterised test, with the row name as the test name.
 * The edge rows sit at the limits of int64 and of double precision, plus infinity and NaN. A last
 * test switches the process locale to show the texts keep a decimal point.
 */
#include "VideoCore/Support/NumberFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

using namespace VideoCore;

namespace {

// 2^63 exactly; as a double it is one past int64Max, so it must not convert.
constexpr double twoTo63 = 9223372036854775808.0;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
// Doubles are 1024 apart just below 2^63 and 2048 apart just below -2^63.
const double largestBelowTwoTo63 = std::nextafter(twoTo63, 0.0);
const double firstAboveMinimum = std::nextafter(-twoTo63, 0.0);
// Below −2^63 the step is 2048, so this is −2^63 − 2048, the nearest double that cannot fit.
const double firstBelowMinimum = std::nextafter(-twoTo63, -infinity);

// ---- Conversion to a 64-bit integer ----

struct IntegerCase {
    const char* name;
    double value;
    // Empty when the value is outside the int64 range or not a number.
    std::optional<std::int64_t> checked;
    std::int64_t saturated; // with 7 for NaN
};

// Conversion truncates toward zero, so −0.5 and the smallest subnormal give 0 and −2.9 gives −2;
// out-of-range values clamp to the nearer limit in the saturating form.
const IntegerCase integerCases[] = {
    {"Zero", 0.0, 0, 0},
    {"NegativeZero", -0.0, 0, 0},
    {"SmallestSubnormal", std::numeric_limits<double>::denorm_min(), 0, 0},
    {"TruncatesTowardZeroAbove", 2.9, 2, 2},
    {"TruncatesTowardZeroBelow", -2.9, -2, -2},
    {"HalfBelowZeroIsZero", -0.5, 0, 0},
    {"MinimumFitsExactly", -twoTo63, int64Min, int64Min},
    {"FirstAboveMinimum", firstAboveMinimum, int64Min + 1024, int64Min + 1024},
    {"FirstBelowMinimumDoesNotFit", firstBelowMinimum, std::nullopt, int64Min},
    {"LargestBelowTwoTo63Fits", largestBelowTwoTo63, int64Max - 1023, int64Max - 1023},
    {"TwoTo63DoesNotFit", twoTo63, std::nullopt, int64Max},
    {"HugePositive", 1e300, std::nullopt, int64Max},
    {"HugeNegative", -1e300, std::nullopt, int64Min},
    {"PositiveInfinity", infinity, std::nullopt, int64Max},
    {"NegativeInfinity", -infinity, std::nullopt, int64Min},
    {"NaN", nan, std::nullopt, 7},
    {"NegativeNaN", -nan, std::nullopt, 7},
};

class IntegerConversion : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerConversion, CheckedAndSaturating) {
    const IntegerCase& row = GetParam();
    EXPECT_EQ(checkedInt64(row.value), row.checked);
    // 7 is passed as the NaN result so the rows can tell it apart from a real 0.
    EXPECT_EQ(saturatingInt64(row.value, 7), row.saturated);
}

INSTANTIATE_TEST_SUITE_P(NumberFormat, IntegerConversion, testing::ValuesIn(integerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without that argument, NaN saturates to 0.
TEST(NumberFormat, SaturatingMapsNaNToZeroUnlessTold) { EXPECT_EQ(saturatingInt64(nan), 0); }

// ---- Texts and rounding ----

struct FixedCase {
    const char* name;
    double value;
    int places;
    const char* text;
};

// Rounded from the double's exact binary value, ties to even, as printf does.
const FixedCase fixedCases[] = {
    {"Whole", 5.0, 0, "5"},
    {"PadsWithZeros", 1.5, 3, "1.500"},
    {"RoundsUp", 1234.5678, 2, "1234.57"},
    {"ExactTieGoesToEven", 0.125, 2, "0.12"},
    {"WholeTieGoesToEven", 2.5, 0, "2"},
    {"BinaryValueJustBelowTheTie", 1.005, 2, "1.00"},
    {"Negative", -3.14159, 4, "-3.1416"},
    {"NegativeZeroKeepsItsSign", -0.0, 1, "-0.0"},
    {"NoExponentForLargeValues", 1e21, 0, "1000000000000000000000"},
    {"NoExponentForSmallValues", 1e-7, 8, "0.00000010"},
};

class FixedText : public testing::TestWithParam<FixedCase> {};

// 1.005 is stored as slightly less than 1.005, so two places give 1.00, while 1e21 prints all 22
// digits because fixed notation never switches to an exponent.
TEST_P(FixedText, IsPrintfsFixedNotation) {
    EXPECT_EQ(formatFixed(GetParam().value, GetParam().places), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(NumberFormat, FixedText, testing::ValuesIn(fixedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShortestCase {
    const char* name;
    double value;
    const char* text;
};

// The shortest text that reads back as the same double: 0.1 + 0.2 needs 17 digits, and 1e21 takes
// an exponent because that is shorter than 22 digits.
const ShortestCase shortestCases[] = {
    {"WholeHasNoPoint", 5.0, "5"},
    {"OneTenth", 0.1, "0.1"},
    {"SumReadsBackExactly", 0.1 + 0.2, "0.30000000000000004"},
    {"NegativeZero", -0.0, "-0"},
    {"LargeTakesTheShorterExponent", 1e21, "1e+21"},
    {"SmallTakesTheShorterExponent", 1.5e-10, "1.5e-10"},
    {"LargestDouble", std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    {"Infinity", infinity, "inf"},
    {"NaN", nan, "nan"},
};

class ShortestText : public testing::TestWithParam<ShortestCase> {};

TEST_P(ShortestText, ReadsBackAsTheSameDouble) {
    const std::string text = formatShortest(GetParam().value);
    EXPECT_EQ(text, GetParam().text);
    // NaN never compares equal and infinity has no digits to read back, so only finite values go
    // through stod.
    if (std::isfinite(GetParam().value)) {
        EXPECT_EQ(std::stod(text), GetParam().value);
    }
}

INSTANTIATE_TEST_SUITE_P(NumberFormat, ShortestText, testing::ValuesIn(shortestCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RoundingCase {
    const char* name;
    double value;
    int places;
    double rounded;
};

// Unlike formatFixed, ties go away from zero: 0.125 at two places gives 0.13, 1.005 scales to just
// below the tie and gives 1.0, and −1 places rounds 1234 to tens, 1230.
const RoundingCase roundingCases[] = {
    {"HalfAwayFromZeroUp", 2.5, 0, 3.0},
    {"HalfAwayFromZeroDown", -2.5, 0, -3.0},
    {"TwoPlaces", 0.125, 2, 0.13},
    {"ScaledValueJustBelowTheTie", 1.005, 2, 1.0},
    {"NegativePlacesRoundToTens", 1234.0, -1, 1230.0},
    {"NaNStaysNaN", nan, 2, nan},
};

class Rounding : public testing::TestWithParam<RoundingCase> {};

TEST_P(Rounding, ToPlaces) {
    const double rounded = roundToPlaces(GetParam().value, GetParam().places);
    // NaN is checked with isnan because it never equals itself.
    if (std::isnan(GetParam().rounded)) {
        EXPECT_TRUE(std::isnan(rounded));
    } else {
        EXPECT_EQ(rounded, GetParam().rounded);
    }
}

INSTANTIATE_TEST_SUITE_P(NumberFormat, Rounding, testing::ValuesIn(roundingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A comma-decimal locale changes printf's texts, never these.
TEST(NumberFormat, TextsIgnoreTheProcessLocale) {
    // The old locale name is copied into a string because the pointer setlocale returns may be
    // overwritten by its next call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale unchanged, so skipping needs no restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const std::string fixed = formatFixed(1234.5, 1);
    const std::string shortest = formatShortest(0.25);
    // Restored before the expectations, so the rest of the run has the original locale whatever
    // they find.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(fixed, "1234.5");
    EXPECT_EQ(shortest, "0.25");
}

} // namespace
