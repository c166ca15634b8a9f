/*
 * Checks that compressing a HEIC photo carries its EXIF tags and ICC colour profile into each
 * output format. Each case builds a JPEG with camera metadata, sets a non-default EXIF version and
 * a capture time on it with exiftool, and converts it to HEIC. It then compresses that HEIC with
 * the case's format and size limit. Tag values are compared through exifTags, and the profiles are
 * compared byte for byte through exiftool's binary dump.
 */
#include "Fixtures/ImageFixtures.h"
#include "Fixtures/Process.h"
#include "ImageTestSupport.h"
#include "VideoCore/Image/ImageCompressor.h"

#include <gtest/gtest.h>

using namespace VideoCore;
using namespace TamsioTest;

namespace {

// A HEIC photo's EXIF block and colour profile reach every output whole: byte for byte the same
// profile, and EXIF entries that only the source's own block holds (its EXIF version, which the
// encoders would otherwise write as 0210).
struct HEICSourceCase {
    std::string name;
    ImageOutputFormat format;
    std::optional<std::int64_t> maxDimension;
};

class HEICSourceMetadata : public ImageCompressorTest, public testing::WithParamInterface<HEICSourceCase> {};

// Returns the raw bytes that exiftool prints for the embedded ICC profile; an empty string means
// the file has none.
std::string colourProfile(const std::filesystem::path& file) {
    return runTool({"exiftool", "-b", "-ICC_Profile", file.string()}).out;
}

TEST_P(HEICSourceMetadata, KeepsTheSourcesEXIFBlockAndProfile) {
    const auto& c = GetParam();
    auto jpeg = makeJPEG(source("camera.jpg"), {{640, 480, true}, 1, true, true, true});
    // -overwrite_original edits the JPEG in place without leaving a backup copy beside it, and the
    // two -q flags silence exiftool's output.
    runTool({"exiftool", "-q", "-q", "-overwrite_original", "-ExifVersion=0232",
             "-DateTimeOriginal=2024:05:06 07:08:09", jpeg.string()});
    auto file = convertImage(jpeg, source("camera.heic"));
    auto request = ImageCompressionRequest{ImageCompressionPreset::highQuality, c.format, c.maxDimension, std::nullopt,
                                           std::nullopt, false, false, false};
    auto result = ImageCompressor().compress(file, request);

    auto before = exifTags(file);
    auto after = exifTags(result.outputURL);
    // Each tag must exist in the source first, so a tag lost before compression fails here instead
    // of comparing two absent values; the null default makes a tag missing from the output fail
    // the equality.
    for (const char* tag : {"EXIF:ExifVersion", "EXIF:DateTimeOriginal", "EXIF:Make", "EXIF:Model",
                            "EXIF:GPSLatitude", "EXIF:GPSLongitude"}) {
        ASSERT_TRUE(before.contains(tag)) << tag;
        EXPECT_EQ(after.value(tag, nlohmann::json()), before[tag]) << tag;
    }
    auto profile = colourProfile(file);
    auto written = colourProfile(result.outputURL);
    ASSERT_FALSE(profile.empty());
    // A plain == keeps the binary profiles out of the failure message, which reports only the two
    // sizes.
    EXPECT_TRUE(written == profile) << "a profile of " << written.size() << " bytes, the source's has "
                                    << profile.size();
}

// DownscaledToHEIC checks that resizing to 320 keeps the metadata too; each case's name becomes
// its test name.
INSTANTIATE_TEST_SUITE_P(ImageCompressor, HEICSourceMetadata,
                         testing::Values(HEICSourceCase{"ToHEIC", ImageOutputFormat::heic, std::nullopt},
                                         HEICSourceCase{"ToJPEG", ImageOutputFormat::jpeg, std::nullopt},
                                         HEICSourceCase{"ToPNG", ImageOutputFormat::png, std::nullopt},
                                         HEICSourceCase{"DownscaledToHEIC", ImageOutputFormat::heic, 320}),
                         [](const auto& info) { return info.param.name; });

} // namespace
