/*
 * Checks which metadata each output format keeps under the stripGPS and stripAll request flags.
 * Each case compresses one JPEG with orientation 6, GPS and camera tags, then reads the output's
 * tags through exifTags. It checks that GPS, Make and Model are present or absent as expected,
 * that every Orientation tag is 1, that a profile description remains and that the size is
 * upright. The last test checks that both GPS flags are false for a source without location.
 */
#include "Fixtures/ImageFixtures.h"
#include "ImageTestSupport.h"
#include "VideoCore/Image/ImageCompressor.h"

#include <gtest/gtest.h>

using namespace VideoCore;
using namespace TamsioTest;

namespace {

struct MetadataCase {
    std::string name;
    ImageOutputFormat format;
    bool stripGPS, stripAll;
    // Expected outcomes; as the table shows, stripAll alone removes GPS as well as the camera
    // tags.
    bool keepsGPS, keepsCamera;
};

class ImageMetadataModes : public ImageCompressorTest, public testing::WithParamInterface<MetadataCase> {};

// True when some key ends with name preceded by a colon, so EXIF:Make or IFD0:Make matches but a
// longer tag that merely ends in the same letters does not; the size check keeps the colon index
// in range.
bool hasTagIn(const nlohmann::json& tags, std::string_view name) {
    for (const auto& [key, value] : tags.items())
        if (key.size() > name.size() && key.compare(key.size() - name.size(), name.size(), name) == 0 &&
            key[key.size() - name.size() - 1] == ':')
            return true;
    return false;
}

TEST_P(ImageMetadataModes, WriteWhatTheRequestAllows) {
    const auto& c = GetParam();
    // 640 x 480 stored with orientation 6, GPS and camera tags.
    auto file = makeJPEG(source("camera.jpg"), {{640, 480}, 6, true, true, true});
    auto request = ImageCompressionRequest{ImageCompressionPreset::highQuality, c.format, std::nullopt, std::nullopt,
                                           std::nullopt, c.stripGPS, c.stripAll, false};
    auto result = ImageCompressor().compress(file, request);
    auto tags = exifTags(result.outputURL);

    EXPECT_TRUE(result.hadGPSInSource);
    EXPECT_EQ(result.hasGPSInOutput, c.keepsGPS);
    EXPECT_EQ(hasTagIn(tags, "GPSLatitude"), c.keepsGPS);
    EXPECT_EQ(hasTagIn(tags, "GPSLongitude"), c.keepsGPS);
    EXPECT_EQ(hasTagIn(tags, "Make"), c.keepsCamera);
    EXPECT_EQ(hasTagIn(tags, "Model"), c.keepsCamera);
    // The pixels were turned upright, so whatever orientation is written is 1; and the colour
    // profile always stays.
    for (const auto& [key, value] : tags.items()) {
        if (key.ends_with(":Orientation")) {
            // Every group's Orientation is checked, so a stale value left in any group fails.
            EXPECT_EQ(value, 1) << key;
        }
    }
    EXPECT_TRUE(hasTagIn(tags, "ProfileDescription")) << tags.dump();
    // The stored 640 x 480 turned upright by orientation 6.
    EXPECT_EQ(result.outputWidth, 480);
    EXPECT_EQ(result.outputHeight, 640);
}

INSTANTIATE_TEST_SUITE_P(
    ImageCompressor, ImageMetadataModes,
    testing::Values(MetadataCase{"JPEGKeepAll", ImageOutputFormat::jpeg, false, false, true, true},
                    MetadataCase{"JPEGStripGPS", ImageOutputFormat::jpeg, true, false, false, true},
                    MetadataCase{"JPEGStripAll", ImageOutputFormat::jpeg, false, true, false, false},
                    MetadataCase{"JPEGStripBoth", ImageOutputFormat::jpeg, true, true, false, false},
                    MetadataCase{"HEICKeepAll", ImageOutputFormat::heic, false, false, true, true},
                    MetadataCase{"HEICStripGPS", ImageOutputFormat::heic, true, false, false, true},
                    MetadataCase{"HEICStripAll", ImageOutputFormat::heic, false, true, false, false},
                    MetadataCase{"PNGKeepAll", ImageOutputFormat::png, false, false, true, true},
                    MetadataCase{"PNGStripGPS", ImageOutputFormat::png, true, false, false, true},
                    MetadataCase{"PNGStripAll", ImageOutputFormat::png, false, true, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(ImageCompressorTest, ASourceWithoutLocationReportsNoneInOrOut) {
    auto file = makeJPEG(source("plain.jpg"), {{320, 240}});
    auto result = ImageCompressor().compress(
        file, {ImageCompressionPreset::balanced, ImageOutputFormat::jpeg, std::nullopt, std::nullopt, std::nullopt,
               false, false, false});
    EXPECT_FALSE(result.hadGPSInSource);
    EXPECT_FALSE(result.hasGPSInOutput);
}

} // namespace
