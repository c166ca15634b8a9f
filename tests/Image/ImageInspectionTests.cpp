/*
 * Checks that ImageCompressor::inspect reads a file's header into its path, name, byte size,
 * displayed pixel size, alpha, format label and GPS flag. Each case builds one file, inspects it
 * and compares every field against the case. The converted helper derives TIFF, WebP, HEIC, BMP
 * and GPS-tagged PNG sources from one small PNG.
 */
#include "Fixtures/ImageFixtures.h"
#include "ImageTestSupport.h"
#include "VideoCore/Image/ImageCompressor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VideoCore;
using namespace TamsioTest;

namespace {

struct InspectionCase {
    std::string name;
    std::string fileName;
    // Makes the file at the given path.
    std::function<void(const std::filesystem::path&)> make;
    // Expected displayed size, after orientation is applied.
    std::int64_t width, height;
    bool hasAlpha;
    // Expected formatLabel text.
    std::string label;
    bool hasGPS;
};

class ImageInspectionCases : public ImageCompressorTest, public testing::WithParamInterface<InspectionCase> {};

TEST_P(ImageInspectionCases, ReadsTheHeader) {
    const auto& c = GetParam();
    auto file = source(c.fileName);
    c.make(file);
    auto inspection = ImageCompressor().inspect(file);
    // url is the path as given, and fileName is its last component, extension included.
    EXPECT_EQ(inspection.url, file);
    EXPECT_EQ(inspection.fileName, c.fileName);
    // The byte size must equal what the filesystem reports for the file.
    EXPECT_EQ(inspection.fileSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(file)));
    EXPECT_EQ(inspection.pixelWidth, c.width);
    EXPECT_EQ(inspection.pixelHeight, c.height);
    EXPECT_EQ(inspection.hasAlpha, c.hasAlpha);
    EXPECT_EQ(inspection.formatLabel, c.label);
    EXPECT_EQ(inspection.hasGPS, c.hasGPS);
}

// A file of one type given another name, made from a small PNG.
std::function<void(const std::filesystem::path&)> converted(std::string extension, bool gps = false,
                                                           PNGAlpha alpha = PNGAlpha::none) {
    // Captures the arguments by value because the maker runs when its case runs, after converted
    // has returned.
    return [=](const std::filesystem::path& file) {
        auto png = makePNG(file.string() + ".src.png", {{320, 200}, alpha});
        // The PNG and the converted file get suffixed names so the final rename can place the data
        // under any name, such as scan.tiff holding a tif conversion.
        auto typed = convertImage(png, file.string() + "." + extension);
        // GPS is added to the converted file, not to the intermediate PNG that is deleted
        // afterwards.
        if (gps) addGPS(typed);
        std::filesystem::rename(typed, file);
        std::filesystem::remove(png);
    };
}

// Every converted case expects 320 x 200, the size of the helper's PNG; only the HEICWithAlpha and
// PNGWithAlpha16Bit cases expect alpha.
INSTANTIATE_TEST_SUITE_P(
    ImageCompressor, ImageInspectionCases,
    testing::Values(
        // Orientation 6 turns the stored 4000 x 3000 into 3000 x 4000 as displayed.
        InspectionCase{"JPEGWithOrientationAndGPS", "camera.jpg",
                       [](const auto& f) { makeJPEG(f, {{4000, 3000}, 6, true}); }, 3000, 4000, false, "JPEG", true},
        InspectionCase{"JPEGPlain", "plain.jpeg", [](const auto& f) { makeJPEG(f, {{640, 480}}); }, 640, 480, false,
                       "JPEG", false},
        InspectionCase{"PNGOpaque", "opaque.png", [](const auto& f) { makePNG(f, {{300, 200}}); }, 300, 200, false,
                       "PNG", false},
        InspectionCase{"PNGWithAlpha16Bit", "alpha16.png",
                       [](const auto& f) { makePNG(f, {{300, 200}, PNGAlpha::translucentPatch, 16}); }, 300, 200,
                       true, "PNG", false},
        InspectionCase{"PNGWithGPS", "located.png", converted("png", true), 320, 200, false, "PNG", true},
        InspectionCase{"HEIC", "phone.heic", converted("heic"), 320, 200, false, "HEIC", false},
        InspectionCase{"HEICWithAlpha", "alpha.heic", converted("heic", false, PNGAlpha::translucentPatch), 320, 200,
                       true, "HEIC", false},
        InspectionCase{"TIFFWithGPS", "scan.tif", converted("tif", true), 320, 200, false, "TIFF", true},
        InspectionCase{"TIFFPlain", "scan.tiff", converted("tif"), 320, 200, false, "TIFF", false},
        InspectionCase{"WebPWithGPS", "web.webp", converted("webp", true), 320, 200, false, "WebP", true},
        // The label comes from the content; an unknown type falls back to the extension.
        InspectionCase{"BMPLabelIsTheExtension", "paint.bmp", converted("bmp"), 320, 200, false, "BMP", false},
        InspectionCase{"JPEGNamedPNG", "misnamed.png",
                       [](const auto& f) { std::filesystem::rename(makeJPEG(f.string() + ".jpg", {{64, 48}}), f); },
                       64, 48, false, "JPEG", false}),
    [](const auto& info) { return info.param.name; });

} // namespace
