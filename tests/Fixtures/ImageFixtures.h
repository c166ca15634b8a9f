#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <string>

namespace TamsioTest {

// Builders for image test files, made at test time with the ImageMagick, vips, exiftool and python3
// command-line tools.

// A test picture; `noisy` adds grain so that it compresses like a photo.
struct PictureRecipe {
    int width = 640;
    int height = 480;
    bool noisy = false;
    // A solid red 20 % square in the stored image's top-left corner, to see where it ends up.
    bool redTopLeft = false;
};

// A JPEG of high quality (or of the coarsest, far below what the engine writes), with optional
// EXIF orientation, location, camera make and model, and an embedded sRGB colour profile.
struct JPEGRecipe {
    PictureRecipe picture;
    int orientation = 1;
    bool gps = false;
    bool cameraTags = false;
    bool colourProfile = false;
    bool coarse = false;
};
std::filesystem::path makeJPEG(const std::filesystem::path& file, const JPEGRecipe& recipe);

// A PNG: RGB, or RGBA that is fully opaque or has a 20 x 20 patch at alpha 100 (of 255);
// 8 or 16 bits per sample.
enum class PNGAlpha { none, opaque, translucentPatch };
struct PNGRecipe {
    PictureRecipe picture;
    PNGAlpha alpha = PNGAlpha::none;
    int bitsPerSample = 8;
};
std::filesystem::path makePNG(const std::filesystem::path& file, const PNGRecipe& recipe);

// Re-saves an image in the type of `to`'s extension (heic, tif, webp, jpg, png, or bmp).
std::filesystem::path convertImage(const std::filesystem::path& from, const std::filesystem::path& to);

// Adds an EXIF location (37.3318 N, 122.0312 W) to a JPEG, TIFF, PNG or WebP file in place.
void addGPS(const std::filesystem::path& file);

// The first half of a file's bytes.
std::filesystem::path makeTruncatedCopy(const std::filesystem::path& from, const std::filesystem::path& to);

// A one-page PDF document drawn by hand (a filled square), whatever the name's extension.
std::filesystem::path makePDF(const std::filesystem::path& file);

// A valid, small PNG that declares a `side` x `side` 1-bit grey image of zeros: a decompression
// bomb (21000 gives 441 megapixels in about 60 KB).
std::filesystem::path makeDecompressionBomb(const std::filesystem::path& file, int side);
// The same of `width` x `height` pixels of `channels` (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA)
// at `bitsPerSample` (1, 8 or 16): 20000 x 20000 16-bit RGBA, 3.2 GB of pixels, in 3.5 MB.
std::filesystem::path makeDecompressionBomb(const std::filesystem::path& file, int width, int height, int channels,
                                            int bitsPerSample);

// A 16 x 16 image whose header declares `width` x `height`, by the name's extension: a
// progressive JPEG (.jpg), a float RGB TIFF (.tif) or a lossless WebP (.webp). Only the header
// is sound; the pixels end after the first few.
std::filesystem::path makeOversizedHeader(const std::filesystem::path& file, int width, int height);

// exiftool's view of a file: group-qualified tag names ("EXIF:GPSLatitude") to values, numbers
// as numbers (-n).
nlohmann::json exifTags(const std::filesystem::path& file);

// The pixel at (x, y) of an image file, band values as vips reads them.
std::array<double, 4> pixelAt(const std::filesystem::path& file, int x, int y);

} // namespace TamsioTest
