/*
 * Feeds the compressor files it cannot decode: missing, empty, mistyped and truncated ones. It
 * checks that each fails with the decode error in every output format and leaves no file behind.
 * Each case names a file in the source directory and may build it first; the inspectable flag
 * decides whether inspect must also throw. Two further tests check that a decompression bomb
 * reports its declared size on inspection, and that brackets in a file name are never read as
 * loader options.
 */
#include "Fixtures/ImageFixtures.h"
#include "ImageTestSupport.h"
#include "VideoCore/Image/ImageCompressor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VideoCore;
using namespace TamsioTest;

namespace {

// Base request that the loop copies for each format, changing only outputFormat.
const ImageCompressionRequest highQualityJPEG{ImageCompressionPreset::highQuality, ImageOutputFormat::jpeg,
                                              std::nullopt, std::nullopt, std::nullopt, false, false, false};

struct BadInputCase {
    std::string name;
    std::string fileName;
    // Builds the file before the test runs; null leaves the file absent, as MissingFile needs.
    std::function<void(const std::filesystem::path&)> make;
    // A header that reads fine inspects fine; only decoding fails.
    bool inspectable;
};

// Writes the first half of a noisy JPEG of the given size.
std::function<void(const std::filesystem::path&)> truncatedJPEG(int width, int height) {
    // Captures width and height by value, because the maker runs when its case runs, long after
    // this function has returned.
    return [=](const std::filesystem::path& file) {
        // The whole JPEG is written under a derived name beside the target, cut into the target
        // path, then deleted, so only the truncated file remains.
        auto whole = makeJPEG(file.string() + ".whole.jpg", {{width, height, true}});
        makeTruncatedCopy(whole, file);
        std::filesystem::remove(whole);
    };
}

class ImageBadInputs : public ImageCompressorTest, public testing::WithParamInterface<BadInputCase> {};

TEST_P(ImageBadInputs, AreUndecodableAndLeaveNothingBehind) {
    const auto& c = GetParam();
    auto file = source(c.fileName);
    if (c.make) c.make(file);
    ImageCompressor compressor;

    // Truncated files still inspect, so only cases with a bad header require inspect to throw.
    if (!c.inspectable) {
        try {
            compressor.inspect(file);
            ADD_FAILURE() << "inspect succeeded";
        } catch (const ImageCompressionError& error) {
            EXPECT_EQ(error, ImageCompressionError::unreadableImage());
        }
    }
    for (auto format : allCases<ImageOutputFormat>()) {
        auto request = highQualityJPEG;
        request.outputFormat = format;
        try {
            compressor.compress(file, request);
            ADD_FAILURE() << "compress succeeded as " << rawValue(format);
        } catch (const ImageCompressionError& error) {
            // The check compares the message text rather than the error value, so every failure
            // must carry exactly this wording.
            EXPECT_STREQ(error.what(), "Unable to decode the selected image file.");
        }
    }
    // Checked once after every format has been tried, so no failed attempt may leave an output or
    // staging file.
    EXPECT_TRUE(leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(
    ImageCompressor, ImageBadInputs,
    testing::Values(
        BadInputCase{"MissingFile", "absent.jpg", nullptr, false},
        BadInputCase{"ZeroBytes", "empty.jpg", [](const auto& f) { writeFile(f, ""); }, false},
        BadInputCase{"TextNamedPNG", "notes.png", [](const auto& f) { writeFile(f, "just some text\n"); }, false},
        BadInputCase{"PDFNamedPNG", "document.png", [](const auto& f) { makePDF(f); }, false},
        BadInputCase{"TextStartingLikeBMP", "fake.bmp", [](const auto& f) { writeFile(f, "BM is not a bitmap\n"); },
                     false},
        BadInputCase{"TruncatedJPEG", "cut.jpg", truncatedJPEG(1280, 720), true},
        // A picture this small is decoded by a few of libvips's worker threads at once, which could
        // lose the loader's failure on the cut strip and compress it "successfully".
        BadInputCase{"SmallTruncatedJPEG", "small cut.jpg", truncatedJPEG(96, 64), true}),
    [](const auto& info) { return info.param.name; });

TEST_F(ImageCompressorTest, ADecompressionBombInspectsWithItsDeclaredSize) {
    // Declares 21000 x 21000 pixels while the file stays under 200000 bytes, as the last assertion
    // requires.
    auto file = makeDecompressionBomb(source("bomb.png"), 21000);
    auto inspection = ImageCompressor().inspect(file);
    EXPECT_EQ(inspection.pixelWidth, 21000);
    EXPECT_EQ(inspection.pixelHeight, 21000);
    EXPECT_LT(inspection.fileSizeBytes, 200'000);
}

TEST_F(ImageCompressorTest, AFileNameWithLoaderOptionsIsTakenLiterally) {
    // libvips reads "name[options]" as loader options when it parses names; ours never does.
    auto file = makeJPEG(source("shot[shrink=8].jpg"), {{640, 480}});
    auto result = ImageCompressor().compress(file, highQualityJPEG);
    EXPECT_EQ(result.outputWidth, 640);
    EXPECT_EQ(result.outputHeight, 480);
    // rfind at position 0 tests that the output name starts with the stem, brackets and all,
    // followed by the _vesk_ marker.
    EXPECT_EQ(result.outputURL.filename().string().rfind("shot[shrink=8]_vesk_", 0), 0u);
}

} // namespace
