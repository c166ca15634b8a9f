#include "Fixtures/BoundedProcess.h"
#include "Fixtures/ImageFixtures.h"
#include "Image/ImageTestSupport.h"
#include "VideoCore/Platform/Vips/VipsImageSource.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VideoCore;
using namespace TamsioTest;

namespace {

// The whole program, any one image included, must stay under 2 GB; the test holds it to that
// instead of measuring it, and kills what runs too long.
constexpr ProcessBounds twoGigabytes{std::uint64_t(2) << 30, std::chrono::minutes(3)};

struct OversizedCase {
    std::string name;
    std::string fileName;
    std::function<void(const std::filesystem::path&)> make;
    std::vector<std::string> options;
    std::string error;
};

class ImageMemoryBound : public ImageCompressorTest, public testing::WithParamInterface<OversizedCase> {};

// Small files that describe gigabytes of pixels are refused with a clear error, before anything
// is decoded, and their headers still inspect; both within the bound.
TEST_P(ImageMemoryBound, RefusesWhatWouldPassTheBoundAndStaysWithinIt) {
    const auto& c = GetParam();
    auto file = source(c.fileName);
    c.make(file);
    auto out = source("out.img");

    std::vector<std::string> arguments{"shrink", file.string()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {"--out", out.string()});
    auto shrink = runBoundedCLI(arguments, twoGigabytes);
    EXPECT_FALSE(shrink.killedAtDeadline);
    EXPECT_EQ(shrink.signal, 0);
    EXPECT_EQ(shrink.status, 1);
    EXPECT_EQ(shrink.err, "Error: Image compression failed: " + c.error + "\n");
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_TRUE(leftovers().empty());

    auto inspect = runBoundedCLI({"inspect", file.string()}, twoGigabytes);
    EXPECT_EQ(inspect.status, 0) << inspect.err;
}

INSTANTIATE_TEST_SUITE_P(
    ImageCompressor, ImageMemoryBound,
    testing::Values(
        // 3.5 MB; compressed this way it once took 9 GB.
        OversizedCase{"PNG16BitRGBA", "deep.png",
                      [](const auto& f) { makeDecompressionBomb(f, 20000, 20000, 4, 16); },
                      {"--scale", "1", "--format", "heic"},
                      "The image is too large to decode in memory (20000 \u00D7 20000 pixels, 3.2 GB decoded)."},
        // Within 400 megapixels, but a progressive JPEG holds all its coefficients while it loads.
        OversizedCase{"ProgressiveJPEG", "progressive.jpg", [](const auto& f) { makeOversizedHeader(f, 20000, 20000); },
                      {"--scale", "0.5"},
                      "The image is too large to decode in memory (20000 \u00D7 20000 pixels, 1.2 GB decoded)."},
        OversizedCase{"FloatTIFF", "float.tif", [](const auto& f) { makeOversizedHeader(f, 20000, 20000); },
                      {"--format", "png"},
                      "The image is too large to decode in memory (20000 \u00D7 20000 pixels, 4.8 GB decoded)."},
        OversizedCase{"LargestWebP", "large.webp", [](const auto& f) { makeOversizedHeader(f, 16383, 16383); },
                      {},
                      "The image is too large to decode in memory (16383 \u00D7 16383 pixels, 0.8 GB decoded)."},
        // 441 megapixels: past the pixel limit, however few bytes each takes.
        OversizedCase{"OneBitGrey", "bomb.png", [](const auto& f) { makeDecompressionBomb(f, 21000); },
                      {},
                      "The image is too large to decode in memory (21000 \u00D7 21000 pixels, 0.4 GB decoded)."},
        // Decodes (180 MB), but the HEIC encoder would want another 1.4 GB for 60 megapixels.
        OversizedCase{"HEICEncoding", "wide.png", [](const auto& f) { makeDecompressionBomb(f, 8000, 7500, 3, 8); },
                      {"--scale", "1", "--format", "heic"},
                      "The image is too large to encode as HEIC in memory (8000 \u00D7 7500 pixels)."}),
    [](const auto& info) { return info.param.name; });

// The decoding bound at its exact value: 8-bit RGBA (4 bytes a pixel) whose decoding, twice its
// decoded bytes, takes 1280 MiB, then one row more.
TEST_F(ImageCompressorTest, TheDecodingBoundHoldsAtItsExactValue) {
    struct BoundCase {
        std::string name;
        int height;
        bool fits;
    };
    const BoundCase cases[] = {{"AtTheBound", 10240, true}, {"OneRowMore", 10241, false}};
    for (const auto& c : cases) {
        auto file = makeDecompressionBomb(source(c.name + ".png"), 16384, c.height, 4, 8);
        auto image = VipsImageSource::open(file);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->decodedBytes(), std::int64_t(16384) * c.height * 4) << c.name;
        EXPECT_EQ(image->fitsInMemory(), c.fits) << c.name;
    }
    EXPECT_EQ(std::int64_t(16384) * 10240 * 4 * 2, VipsImageSource::maxDecodingBytes);
}

} // namespace
