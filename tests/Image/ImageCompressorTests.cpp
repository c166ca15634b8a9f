/*
 * Exercises ImageCompressor::compress on generated sources. The tests cover orientation and
 * resizing, output naming, pixel-size targets, the smart choice of output type, alpha handling,
 * the byte-size quality search and the reject-if-not-smaller rule. Each test builds its source
 * with the fixtures, compresses it with a request from the request helper, and checks the result
 * fields against the written file. That file is read back through pixelAt, exifTags or inspect.
 */
#include "Fixtures/ImageFixtures.h"
#include "ImageTestSupport.h"
#include "VideoCore/Image/ImageCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>

using namespace VideoCore;
using namespace TamsioTest;

namespace {

// Builds a request with no size limit, no scale, no byte target and all three flags off; tests
// then set fields on the returned copy.
ImageCompressionRequest request(ImageCompressionPreset preset, ImageOutputFormat format) {
    return ImageCompressionRequest{preset, format, std::nullopt, std::nullopt, std::nullopt, false, false, false};
}

// Loose thresholds, because lossy encoding shifts exact channel values.
bool isRed(const std::array<double, 4>& pixel) { return pixel[0] > 200 && pixel[1] < 60 && pixel[2] < 60; }

TEST_F(ImageCompressorTest, TurnsAnOrientedPhotoUprightAndShrinksItToTheBalancedLimit) {
    // Stored 4000 x 3000 with orientation 6 and GPS, so it displays as 3000 x 4000.
    auto file = makeJPEG(source("IMG_0001.jpg"), {{4000, 3000, false, true}, 6, true});
    auto result = ImageCompressor().compress(file, request(ImageCompressionPreset::balanced, ImageOutputFormat::smart));

    // The longer side ends at 2560, so the upright 3000 x 4000 scales by 2560 / 4000 = 0.64 to
    // 1920 x 2560.
    EXPECT_EQ(result.outputWidth, 1920);
    EXPECT_EQ(result.outputHeight, 2560);
    EXPECT_EQ(result.outputExtension, "jpg");
    EXPECT_EQ(result.originalSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(file)));
    EXPECT_EQ(result.compressedSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(result.outputURL)));
    EXPECT_TRUE(result.hadGPSInSource);
    EXPECT_TRUE(result.hasGPSInOutput);
    EXPECT_GE(result.elapsedSeconds, 0);

    // Orientation 6 turns the stored top-left corner to the top right.
    EXPECT_TRUE(isRed(pixelAt(result.outputURL, 1920 - 100, 100)));
    EXPECT_FALSE(isRed(pixelAt(result.outputURL, 100, 100)));
    auto tags = exifTags(result.outputURL);
    // The default of 1 lets either a missing Orientation tag or an explicit 1 pass.
    EXPECT_EQ(tags.value("IFD0:Orientation", 1), 1);
    EXPECT_EQ(tags["File:ImageWidth"], 1920);
    EXPECT_EQ(tags["File:ImageHeight"], 2560);

    // Inspecting the written file confirms that its header agrees with the size the result
    // reports.
    auto output = ImageCompressor().inspect(result.outputURL);
    EXPECT_EQ(output.pixelWidth, 1920);
    EXPECT_EQ(output.pixelHeight, 2560);
}

TEST_F(ImageCompressorTest, NamesTheOutputAfterTheSourceInTheTemporaryDirectory) {
    // A stem that contains a dot checks that only the last extension is replaced.
    auto file = makePNG(source("photo.final.png"), {{320, 200}});
    auto result = ImageCompressor().compress(file, request(ImageCompressionPreset::balanced, ImageOutputFormat::jpeg));
    EXPECT_EQ(result.outputURL.parent_path(), outputs());
    // The name is the stem, then _vesk_, six uppercase hex digits and the new extension.
    EXPECT_TRUE(std::regex_match(result.outputURL.filename().string(), std::regex("photo\\.final_vesk_[0-9A-F]{6}\\.jpg")))
        << result.outputURL;
    // Exactly the output file, and no staging file beside it.
    EXPECT_EQ(leftovers(), std::vector<std::filesystem::path>{result.outputURL});

    // A second run on the same source must get a fresh suffix rather than overwrite the first
    // output.
    auto second = ImageCompressor().compress(file, request(ImageCompressionPreset::balanced, ImageOutputFormat::jpeg));
    EXPECT_NE(second.outputURL, result.outputURL);
}

struct PixelTargetCase {
    std::string name;
    int sourceWidth, sourceHeight;
    ImageCompressionPreset preset;
    std::optional<std::int64_t> maxDimension;
    std::optional<double> scaleFactor;
    int expectedWidth, expectedHeight;
};

class ImagePixelTarget : public ImageCompressorTest, public testing::WithParamInterface<PixelTargetCase> {};

TEST_P(ImagePixelTarget, DecodesAtTheExpectedSize) {
    const auto& c = GetParam();
    auto file = makeJPEG(source("source.jpg"), {{c.sourceWidth, c.sourceHeight}});
    auto r = request(c.preset, ImageOutputFormat::jpeg);
    r.maxDimension = c.maxDimension;
    r.scaleFactor = c.scaleFactor;
    // Checks both the size the result reports and the size of the decoded output.
    auto result = ImageCompressor().compress(file, r);
    EXPECT_EQ(result.outputWidth, c.expectedWidth);
    EXPECT_EQ(result.outputHeight, c.expectedHeight);
    auto output = ImageCompressor().inspect(result.outputURL);
    EXPECT_EQ(output.pixelWidth, c.expectedWidth);
    EXPECT_EQ(output.pixelHeight, c.expectedHeight);
}

constexpr auto highQuality = ImageCompressionPreset::highQuality;
constexpr auto balanced = ImageCompressionPreset::balanced;
constexpr auto maxSpace = ImageCompressionPreset::maxSpace;
// Converts to an empty optional of either type in the case table below.
const auto none = std::nullopt;

// Worked cases: ScaleRaisedTo64 takes 0.1 of 500 x 400, which gives 50 x 40; the longer side is
// raised to 64, so 400 x 64 / 500 = 51.2 gives 51. ScaleWinsOverPresetDefault keeps 0.9 of 2400 x
// 1600, which is 2160 x 1440, above maxSpace's 1920. MaxSpaceDefault1920 scales by 1920 / 2400 =
// 0.8, giving 1920 x 1280. A maxDimension of zero or below means no limit and also no preset
// default.
INSTANTIATE_TEST_SUITE_P(
    ImageCompressor, ImagePixelTarget,
    testing::Values(
        PixelTargetCase{"ScaleHalf", 1000, 800, highQuality, none, 0.5, 500, 400},
        PixelTargetCase{"ScaleBelowTenthCountsAsTenth", 1000, 800, highQuality, none, 0.05, 100, 80},
        PixelTargetCase{"ScaleNaNCountsAsTenth", 1000, 800, highQuality, none, std::nan(""), 100, 80},
        PixelTargetCase{"ScaleRaisedTo64", 500, 400, highQuality, none, 0.1, 64, 51},
        PixelTargetCase{"ScaleOneKeepsSize", 1000, 800, maxSpace, none, 1.0, 1000, 800},
        PixelTargetCase{"ScaleAboveOneNeverEnlarges", 1000, 800, highQuality, none, 2.5, 1000, 800},
        PixelTargetCase{"ScaleWinsOverMaxDimension", 1000, 800, highQuality, 100, 0.5, 500, 400},
        PixelTargetCase{"ScaleWinsOverPresetDefault", 2400, 1600, maxSpace, none, 0.9, 2160, 1440},
        PixelTargetCase{"MaxDimensionLimitsLongerSide", 1000, 800, highQuality, 300, none, 300, 240},
        PixelTargetCase{"MaxDimensionOnPortraitSource", 800, 1000, highQuality, 300, none, 240, 300},
        PixelTargetCase{"MaxDimensionZeroIsNoLimitNorDefault", 2400, 1600, maxSpace, 0, none, 2400, 1600},
        PixelTargetCase{"MaxDimensionNegativeIsNoLimit", 2400, 1600, maxSpace, -5, none, 2400, 1600},
        PixelTargetCase{"MaxDimensionAboveSizeNeverEnlarges", 1000, 800, highQuality, 5000, none, 1000, 800},
        PixelTargetCase{"HighQualityKeepsFullSize", 2400, 1600, highQuality, none, none, 2400, 1600},
        PixelTargetCase{"BalancedDefaultAboveSize", 2400, 1600, balanced, none, none, 2400, 1600},
        PixelTargetCase{"MaxSpaceDefault1920", 2400, 1600, maxSpace, none, none, 1920, 1280}),
    [](const auto& info) { return info.param.name; });

// --- the smart choice of the output type ---

struct SmartCase {
    std::string name;
    std::string fileName;
    std::function<void(const std::filesystem::path&)> make;
    // Byte target for the request; none leaves targetMaxBytes unset.
    std::optional<std::int64_t> target;
    // The expected extension, or empty for "whichever of JPEG and PNG is smaller".
    std::string extension;
};

class ImageSmartRouting : public ImageCompressorTest, public testing::WithParamInterface<SmartCase> {};

// Encodes the file in one fixed format, deletes the output and returns only its size, so a
// comparison case can check the smart result against both encodings.
std::int64_t compressedSize(const std::filesystem::path& file, ImageOutputFormat format) {
    auto result = ImageCompressor().compress(file, request(balanced, format));
    std::filesystem::remove(result.outputURL);
    return result.compressedSizeBytes;
}

TEST_P(ImageSmartRouting, ChoosesTheOutputType) {
    const auto& c = GetParam();
    auto file = source(c.fileName);
    c.make(file);
    auto r = request(balanced, ImageOutputFormat::smart);
    r.targetMaxBytes = c.target;
    auto result = ImageCompressor().compress(file, r);
    // In every case the file's extension must match the reported outputExtension.
    EXPECT_EQ(result.outputURL.extension().string(), "." + result.outputExtension);
    if (!c.extension.empty()) {
        EXPECT_EQ(result.outputExtension, c.extension);
        return;
    }
    // The comparison path: the smaller of the two encodings, the target not consulted.
    auto jpeg = compressedSize(file, ImageOutputFormat::jpeg);
    auto png = compressedSize(file, ImageOutputFormat::png);
    // A tie between the two sizes expects jpg.
    EXPECT_EQ(result.outputExtension, png < jpeg ? "png" : "jpg");
    EXPECT_EQ(result.compressedSizeBytes, std::min(png, jpeg));
}

// Makes a 320 x 200 PNG beside the target, converts it to the given type, and moves the result to
// the target name, so phone.heif can hold HEIC data.
void fromPNG(const std::filesystem::path& file, const std::string& extension) {
    auto png = makePNG(file.string() + ".src.png", {{320, 200}});
    std::filesystem::rename(convertImage(png, file.string() + "." + extension), file);
    std::filesystem::remove(png);
}

// The third field makes the content noisy, so this source is large once compressed; smallClean is
// plain 320 x 200.
const PictureRecipe largeNoisy{800, 600, true};
const PictureRecipe smallClean{320, 200};

// Read together: an opaque PNG goes to the size comparison unless it is large and has a target, in
// which case it becomes JPEG; a translucent PNG stays PNG; HEIC and HEIF stay HEIC; every other
// type listed becomes JPEG.
INSTANTIATE_TEST_SUITE_P(
    ImageCompressor, ImageSmartRouting,
    testing::Values(
        SmartCase{"SmallOpaquePNGCompares", "small.png", [](const auto& f) { makePNG(f, {smallClean}); }, none, ""},
        SmartCase{"SmallOpaquePNGWithTargetStillCompares", "small.png", [](const auto& f) { makePNG(f, {smallClean}); },
                  1, ""},
        SmartCase{"LargeOpaquePNGWithoutTargetCompares", "large.png", [](const auto& f) { makePNG(f, {largeNoisy}); },
                  none, ""},
        SmartCase{"LargeOpaquePNGWithTargetIsJPEG", "large.png", [](const auto& f) { makePNG(f, {largeNoisy}); },
                  100'000, "jpg"},
        // Declared alpha that is everywhere opaque counts as opaque.
        SmartCase{"LargeDeclaredAlphaButOpaqueIsJPEG", "rgba.png",
                  [](const auto& f) { makePNG(f, {largeNoisy, PNGAlpha::opaque}); }, 100'000, "jpg"},
        SmartCase{"LargeDeclaredAlpha16BitButOpaqueIsJPEG", "rgba16.png",
                  [](const auto& f) { makePNG(f, {largeNoisy, PNGAlpha::opaque, 16}); }, 100'000, "jpg"},
        SmartCase{"TranslucentPNGStaysPNG", "glass.png",
                  [](const auto& f) { makePNG(f, {smallClean, PNGAlpha::translucentPatch}); }, none, "png"},
        SmartCase{"LargeTranslucentPNGWithTargetStaysPNG", "glass.png",
                  [](const auto& f) { makePNG(f, {largeNoisy, PNGAlpha::translucentPatch}); }, 100'000, "png"},
        SmartCase{"Translucent16BitPNGStaysPNG", "glass16.png",
                  [](const auto& f) { makePNG(f, {smallClean, PNGAlpha::translucentPatch, 16}); }, none, "png"},
        SmartCase{"HEICStaysHEIC", "phone.heic", [](const auto& f) { fromPNG(f, "heic"); }, none, "heic"},
        SmartCase{"HEIFExtensionStaysHEIC", "phone.heif", [](const auto& f) { fromPNG(f, "heic"); }, none, "heic"},
        SmartCase{"JPEGIsJPEG", "photo.jpeg", [](const auto& f) { makeJPEG(f, {smallClean}); }, none, "jpg"},
        SmartCase{"TIFFIsJPEG", "scan.tif", [](const auto& f) { fromPNG(f, "tif"); }, none, "jpg"},
        SmartCase{"WebPIsJPEG", "web.webp", [](const auto& f) { fromPNG(f, "webp"); }, none, "jpg"},
        SmartCase{"BMPIsJPEG", "paint.bmp", [](const auto& f) { fromPNG(f, "bmp"); }, none, "jpg"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ImageCompressorTest, TranslucencySurvivesInThePNGOutput) {
    // A 16-bit source means the alpha in the output may come back on either a 255 or a 65535
    // scale.
    auto file = makePNG(source("glass.png"), {{300, 200}, PNGAlpha::translucentPatch, 16});
    auto result = ImageCompressor().compress(file, request(balanced, ImageOutputFormat::smart));
    ASSERT_EQ(result.outputExtension, "png");
    auto patch = pixelAt(result.outputURL, 15, 15);
    auto around = pixelAt(result.outputURL, 100, 100);
    // Alpha above 255 is treated as 16-bit and rescaled to 0 to 255; the patch must read about 100
    // and its surroundings must be fully opaque.
    EXPECT_NEAR(patch[3] * 255 / (patch[3] > 255 ? 65535 : 255), 100, 1);
    EXPECT_NEAR(around[3] * 255 / (around[3] > 255 ? 65535 : 255), 255, 1);
}

TEST_F(ImageCompressorTest, JPEGFlattensTranslucencyOntoWhite) {
    auto file = makePNG(source("glass.png"), {{300, 200}, PNGAlpha::translucentPatch});
    auto result = ImageCompressor().compress(file, request(highQuality, ImageOutputFormat::jpeg));
    auto original = pixelAt(file, 15, 15);
    auto flattened = pixelAt(result.outputURL, 15, 15);
    // alpha 100 of 255 over white: c * a + 255 * (1 - a); over black it would be 155 lower. JPEG's
    // halved colour resolution blurs the small patch a little.
    for (int band = 0; band < 3; ++band) {
        // Example: a band value of 200 gives 200 x 100 / 255 + 155, about 233.
        double expected = original[band] * 100 / 255 + 255 * (155.0 / 255);
        EXPECT_NEAR(flattened[band], expected, 30) << band;
    }
}

// --- the size target ---

TEST_F(ImageCompressorTest, ASizeTargetSearchesTheQualityDownToFit) {
    // Noisy content keeps the JPEG large enough that a two-thirds target forces a lower quality.
    auto file = makeJPEG(source("grain.jpg"), {{1200, 900, true}});
    auto plain = ImageCompressor().compress(file, request(balanced, ImageOutputFormat::jpeg));
    auto target = plain.compressedSizeBytes * 2 / 3;
    auto r = request(balanced, ImageOutputFormat::jpeg);
    r.targetMaxBytes = target;
    auto searched = ImageCompressor().compress(file, r);
    EXPECT_LE(searched.compressedSizeBytes, target);
    // The result must also land above a third of the target, so an encoding far smaller than
    // needed fails.
    EXPECT_GT(searched.compressedSizeBytes, target / 3);

    // A target nothing can meet is no error: the smallest encoding comes back.
    r.targetMaxBytes = 1000;
    auto unreachable = ImageCompressor().compress(file, r);
    EXPECT_GT(unreachable.compressedSizeBytes, 1000);
    // Still smaller than the searched result, so an unmet target lowers the quality as far as the
    // search goes.
    EXPECT_LT(unreachable.compressedSizeBytes, searched.compressedSizeBytes);
}

TEST_F(ImageCompressorTest, TargetsBelowOneAndPNGOutputsAreNotSearched) {
    auto file = makeJPEG(source("grain.jpg"), {{640, 480, true}});
    for (auto format : {ImageOutputFormat::jpeg, ImageOutputFormat::png}) {
        auto plain = ImageCompressor().compress(file, request(balanced, format)).compressedSizeBytes;
        // Zero and negative targets must give the same bytes as having no target.
        for (std::int64_t target : {0, -1}) {
            auto r = request(balanced, format);
            r.targetMaxBytes = target;
            EXPECT_EQ(ImageCompressor().compress(file, r).compressedSizeBytes, plain) << target;
        }
        // For PNG output, a positive target changes nothing either.
        if (format == ImageOutputFormat::png) {
            auto r = request(balanced, format);
            r.targetMaxBytes = 1000;
            EXPECT_EQ(ImageCompressor().compress(file, r).compressedSizeBytes, plain);
        }
    }
}

// --- the reject rule ---

struct RejectCase {
    std::string name;
    // The source's size relative to the output's.
    std::int64_t sourceMinusOutput;
    bool rejected;
};

class ImageRejectBoundary : public ImageCompressorTest, public testing::WithParamInterface<RejectCase> {};

TEST_P(ImageRejectBoundary, RejectsAnOutputThatIsNotSmaller) {
    const auto& c = GetParam();
    // A heavily compressed JPEG grows when re-encoded at high quality. Bytes after the end of the
    // JPEG data change the source's size, not its pixels, so the output stays the same.
    auto file = makeJPEG(source("coarse.jpg"), {.picture = {640, 480, true}, .coarse = true});
    auto r = request(highQuality, ImageOutputFormat::jpeg);
    auto plain = ImageCompressor().compress(file, r);
    std::filesystem::remove(plain.outputURL);
    auto sourceBytes = readFile(file);
    // The source's desired size is the output size plus the case's offset; the source is padded up
    // to it with zero bytes after the JPEG data.
    auto wanted = plain.compressedSizeBytes + c.sourceMinusOutput;
    // Padding can only grow the file, so the source must start at or below the desired size.
    ASSERT_LE(static_cast<std::int64_t>(sourceBytes.size()), wanted);
    sourceBytes.resize(static_cast<std::size_t>(wanted), '\0');
    writeFile(file, sourceBytes);

    r.rejectIfNotSmaller = true;
    if (c.rejected) {
        try {
            ImageCompressor().compress(file, r);
            ADD_FAILURE() << "not rejected";
        } catch (const ImageCompressionError& error) {
            // The error carries the padded source size and the output size.
            EXPECT_EQ(error, ImageCompressionError::outputNotSmallerThanSource(wanted, plain.compressedSizeBytes));
        }
        // A rejected output must not remain on disk.
        EXPECT_TRUE(leftovers().empty());
    } else {
        auto result = ImageCompressor().compress(file, r);
        EXPECT_EQ(result.compressedSizeBytes, plain.compressedSizeBytes);
        // savedBytes is the source size minus the output size, which is 1 in the only accepted
        // case.
        EXPECT_EQ(result.savedBytes(), c.sourceMinusOutput);
    }
}

// An equal size is rejected too: only a strictly smaller output passes.
INSTANTIATE_TEST_SUITE_P(ImageCompressor, ImageRejectBoundary,
                         testing::Values(RejectCase{"SourceSmaller", -1, true}, RejectCase{"Equal", 0, true},
                                         RejectCase{"SourceLargerByOneByte", 1, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ImageCompressorTest, AnEqualSizeWithoutTheRejectFlagSavesNothing) {
    auto file = makeJPEG(source("coarse.jpg"), {.picture = {320, 240, true}, .coarse = true});
    auto r = request(highQuality, ImageOutputFormat::jpeg);
    auto plain = ImageCompressor().compress(file, r);
    auto bytes = readFile(file);
    ASSERT_LE(static_cast<std::int64_t>(bytes.size()), plain.compressedSizeBytes);
    // Pads the source to exactly the output size, then compresses again without
    // rejectIfNotSmaller.
    bytes.resize(static_cast<std::size_t>(plain.compressedSizeBytes), '\0');
    writeFile(file, bytes);
    auto result = ImageCompressor().compress(file, r);
    EXPECT_EQ(result.originalSizeBytes, result.compressedSizeBytes);
    EXPECT_EQ(result.savedBytes(), 0);
    // Equal sizes give 0 for both savings figures, with no error.
    EXPECT_EQ(result.savedPercent(), 0);
}

} // namespace
