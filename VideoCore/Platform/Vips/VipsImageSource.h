#pragma once

#include "VideoCore/Platform/System/SourceFile.h"
#include "VideoCore/Platform/Vips/VipsDecodedImage.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct _VipsImage;

namespace VideoCore {

// An image file opened for its first image: properties from the header alone, pixels decoded only
// on request. Only the engine's image types load (JPEG, PNG, HEIF, TIFF, WebP, and BMP); anything
// else does not open.
class VipsImageSource {
public:
    // Decoding refuses images with more pixels than this. 400 megapixels is well above the
    // largest camera sensors (about 150 megapixels) and leaves room for stitched panoramas, while
    // bounding a decoded 8-bit RGBA bitmap to 1.6 GB; a small file that declares more (a
    // decompression bomb) is refused before a single pixel is decoded.
    static constexpr std::int64_t maxDecodedPixels = 400'000'000;
    // Decoding is also refused when its peak memory, estimated from the header, would pass this.
    // With the encoding (bounded on its own) and the program itself, one image stays under 2 GB.
    static constexpr std::int64_t maxDecodingBytes = std::int64_t(1280) << 20;

    // The opened source, or nothing when there is no file at `url`, no accepted loader recognises
    // it or its header cannot be read. Throws SourceFileError when something other than a regular
    // file stands at `url` or the name cannot be followed (see SourceFile).
    static std::optional<VipsImageSource> open(const std::filesystem::path& url);

    // Width and height as stored, before the orientation is applied.
    int storedWidth() const noexcept;
    int storedHeight() const noexcept;
    // The EXIF orientation (1 to 8), or 1 when there is none. HEIF pixels arrive already turned,
    // so a HEIF source always reports 1.
    int orientation() const noexcept { return orientation_; }
    bool hasAlpha() const noexcept;
    // The bytes of the first image decoded at its stored size and depth: width x height x bands x
    // bytes per band (8 for a 16-bit RGBA pixel, 12 for a float RGB one).
    std::int64_t decodedBytes() const noexcept;
    // Whether decoding stays within maxDecodedPixels and maxDecodingBytes, at any size: the
    // loaders that cannot shrink while they load pass the whole image through, and some hold all
    // of it at once.
    bool fitsInMemory() const noexcept;
    // The image carries location metadata (an EXIF GPS directory).
    bool hasGPS() const noexcept { return hasGPS_; }
    // The uniform type identifier of the loader that opened the file ("public.jpeg",
    // "public.png", "public.heic", "public.avif", "public.tiff", "org.webmproject.webp",
    // "com.microsoft.bmp").
    const std::string& typeIdentifier() const noexcept { return typeIdentifier_; }

    // Decodes the first image with the orientation applied, its longer side shrunk to at most
    // `maxPixelSize` (never enlarged), through the loader's shrink-on-load where it has one.
    // Nothing when the image is too large; throws PlatformError with libvips's text when decoding
    // fails or the data is truncated.
    std::optional<VipsDecodedImage> createThumbnail(std::int64_t maxPixelSize) const;

    // Decodes the first image at its stored size and orientation; the same outcomes as above.
    std::optional<VipsDecodedImage> createImage() const;

private:
    struct Unref {
        void operator()(_VipsImage* image) const noexcept;
    };

    VipsImageSource() = default;

    std::shared_ptr<const SourceFile> file_;
    // Set for a file only ImageMagick reads (BMP); it is loaded from memory, never by name.
    std::shared_ptr<const std::string> fileBytes_;
    std::unique_ptr<_VipsImage, Unref> header_;
    int orientation_ = 1;
    bool hasGPS_ = false;
    std::string typeIdentifier_;
};

} // namespace VideoCore
