#include "VideoCore/Image/ImageSizeSearch.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using VideoCore::ImageSizeSearch;

namespace {

struct Encoding {
    double quality;
    std::int64_t bytes;
};

struct SearchCase {
    std::string name;
    double presetQuality;
    std::int64_t target;
    std::function<std::int64_t(double)> bytesAt;
    std::vector<double> expectedQualities;
    double expectedResult;
};

class ImageSizeSearchSequence : public testing::TestWithParam<SearchCase> {};

TEST_P(ImageSizeSearchSequence, EncodesTheExpectedQualitiesAndKeepsTheRightOne) {
    const auto& c = GetParam();
    std::vector<double> tried;
    auto result = ImageSizeSearch::run(
        c.presetQuality, c.target,
        [&](double q) {
            tried.push_back(q);
            return Encoding{q, c.bytesAt(q)};
        },
        [](const Encoding& e) { return e.bytes; });
    ASSERT_EQ(tried.size(), c.expectedQualities.size());
    for (std::size_t i = 0; i < tried.size(); ++i) EXPECT_NEAR(tried[i], c.expectedQualities[i], 1e-12) << i;
    EXPECT_NEAR(result.quality, c.expectedResult, 1e-12);
}

// Bytes grow with quality, as real encoders do.
std::int64_t linearBytes(double q) { return static_cast<std::int64_t>(q * 1'000'000); }

INSTANTIATE_TEST_SUITE_P(
    ImageSizeSearch, ImageSizeSearchSequence,
    testing::Values(
        SearchCase{"FirstEncodingFits", 0.76, 760'000, linearBytes, {0.76}, 0.76},
        SearchCase{"TargetEqualToSizeFits", 0.62, 620'000, linearBytes, {0.62}, 0.62},
        // Nothing fits: five halvings down towards 0.2, and the smallest encoding is returned.
        SearchCase{"BalancedNothingFits", 0.76, 1, linearBytes, {0.76, 0.48, 0.34, 0.27, 0.235, 0.2175}, 0.2175},
        SearchCase{"MaxSpaceNothingFits", 0.62, 1, linearBytes, {0.62, 0.41, 0.305, 0.2525, 0.22625, 0.213125},
                   0.213125},
        // 0.48 fits, then 0.62, 0.55, 0.515 and 0.4975 do not: the fitting 0.48 is kept, not the
        // fifth encoding, which is above the target.
        SearchCase{"KeepsTheBestFitOverALaterMiss", 0.76, 490'000, linearBytes, {0.76, 0.48, 0.62, 0.55, 0.515, 0.4975},
                   0.48},
        // Of several fits the one of the highest quality wins.
        SearchCase{"KeepsTheHighestFittingQuality", 0.76, 600'000, linearBytes, {0.76, 0.48, 0.62, 0.55, 0.585, 0.6025},
                   0.585},
        // An encoder whose sizes do not fall with the quality: the smallest of all six is kept.
        SearchCase{"NoFitReturnsTheSmallestEvenIfEarlier", 0.76, 10,
                   [](double q) { return q < 0.3 ? std::int64_t(900) : std::int64_t(500); },
                   {0.76, 0.48, 0.34, 0.27, 0.235, 0.2175}, 0.76}),
    [](const auto& info) { return info.param.name; });

TEST(ImageSizeSearch, EncoderErrorsPassThrough) {
    int calls = 0;
    auto failing = [&](double) -> Encoding {
        if (++calls == 3) throw std::runtime_error("encoder broke");
        return Encoding{0, 1000};
    };
    EXPECT_THROW(ImageSizeSearch::run(0.76, 10, failing, [](const Encoding& e) { return e.bytes; }),
                 std::runtime_error);
    EXPECT_EQ(calls, 3);
}

} // namespace
