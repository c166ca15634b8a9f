#include "VideoCore/Platform/Vips/VipsImageEncoder.h"

#include "VideoCore/Platform/LossyQuality.h"
#include "VideoCore/Platform/Vips/VipsRAII.h"
#include "VideoCore/Platform/Vips/VipsRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace VideoCore {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Whether a metadata field of libvips leaves with the filter. "exif-data" is the EXIF block the
// encoders write; the "exif-ifdN-*" fields mirror its entries, and libvips rewrites the block
// from them, so removing a field removes the entry.
bool isRemoved(std::string_view field, const ImageMetadataFilter& filter) {
    if (filter.stripAll)
        return startsWith(field, "exif-") || field == VIPS_META_XMP_NAME || field == VIPS_META_IPTC_NAME ||
               startsWith(field, "png-comment-");
    if (filter.stripGPS) return startsWith(field, "exif-ifd3-") || field == VIPS_META_XMP_NAME;
    return false;
}

// A copy of the image (sharing its pixels) whose metadata is what the output may carry. Never
// the encoders' strip option: it drops the ICC profile too, which shifts the colours.
vips::ImagePtr filteredCopy(VipsImage* image, const ImageMetadataFilter& filter) {
    VipsImage* copy = nullptr;
    if (vips_copy(image, &copy, nullptr) != 0) return nullptr;
    vips::ImagePtr owner(copy);
    vips::FieldNames fields(vips_image_get_fields(copy));
    for (gchar** field = fields.get(); field && *field; ++field)
        if (isRemoved(*field, filter)) vips_image_remove(copy, *field);
    vips_image_set_int(copy, VIPS_META_ORIENTATION, 1);
    return owner;
}

vips::ImagePtr flattenedOntoWhite(vips::ImagePtr image) {
    if (!vips_image_hasalpha(image.get())) return image;
    double white = image->BandFmt == VIPS_FORMAT_USHORT ? 65535 : 255;
    VipsArrayDouble* background = vips_array_double_newv(1, white);
    VipsImage* flat = nullptr;
    int status = vips_flatten(image.get(), &flat, "background", background, "max_alpha", white, nullptr);
    vips_area_unref(VIPS_AREA(background));
    return status == 0 ? vips::ImagePtr(flat) : nullptr;
}

// The encoders' memory per pixel, beyond the decoded image they read. JPEG: the optimised Huffman
// coding holds every DCT coefficient of the image (2 bytes a sample, 3 samples a pixel when the
// chroma is kept whole) and the output. PNG: the output, which grows by doubling and for noisy
// content is about as large as the pixels (so counted as twice a decoded pixel). HEIC: libheif's
// 8-bit copy and x265's pictures, measured at 11 to 19 bytes a pixel on 1 and 4 megapixels.
std::int64_t encodingBytesPerPixel(ImageEncodingType type, std::int64_t decodedPixelBytes) {
    switch (type) {
    case ImageEncodingType::jpeg: return 8;
    case ImageEncodingType::png: return 2 * decodedPixelBytes;
    case ImageEncodingType::heic: return 24;
    }
    return 0;
}

VipsImageBuffer takeBuffer(int status, void* data, std::size_t size) {
    VipsImageBuffer buffer(data, size); // owns whatever the saver allocated, also on failure
    if (status != 0) throw vips::takeError("libvips could not encode the image");
    return buffer;
}

} // namespace

// libheif's quality (x265 underneath) does not mean what a JPEG quality means. Calibrated with
// bench/image_compression_bench on photo-like scenes at 1920 pixels: luma SSIM of the JPEG at
// Q = quality x 100 against a sweep of libheif qualities. Equal SSIM came at libheif 40 for JPEG
// 62 (about half the bytes) and 50 for JPEG 76 (about 60 %); at JPEG 86 equality needs about 60
// for 90 % of the bytes, so highQuality takes 57, within 0.0005 SSIM at about three quarters of
// the bytes. The line through those three points is monotone and keeps HEIC clearly smaller than
// JPEG at every preset.
int VipsImageEncoder::heifQuality(double quality) {
    constexpr double slope = 0.71;
    constexpr double offset = -4;
    double mapped = offset + slope * boundedLossyQuality(quality) * 100;
    return std::clamp(static_cast<int>(std::lround(mapped)), 1, 100);
}

bool VipsImageEncoder::fitsInMemory(const VipsDecodedImage& image, ImageEncodingType type) {
    VipsImage* pixels = image.handle();
    // A decoded image is at most maxDecodingBytes, so nothing here comes near overflowing.
    std::int64_t count = std::int64_t(pixels->Xsize) * pixels->Ysize;
    std::int64_t pixelBytes = VIPS_IMAGE_SIZEOF_PEL(pixels);
    return count * (pixelBytes + encodingBytesPerPixel(type, pixelBytes)) <= maxEncodingBytes;
}

bool VipsImageEncoder::canEncode(ImageEncodingType type) {
    ensureVipsStarted();
    const char* saver = nullptr;
    switch (type) {
    case ImageEncodingType::jpeg: saver = "jpegsave_buffer"; break;
    case ImageEncodingType::heic: saver = "heifsave_buffer"; break;
    case ImageEncodingType::png: saver = "pngsave_buffer"; break;
    }
    return saver && vips_type_find("VipsOperation", saver) != 0;
}

VipsImageBuffer VipsImageEncoder::encode(const VipsDecodedImage& image, ImageEncodingType type,
                                                        double quality, const ImageMetadataFilter& metadata) {
    ensureVipsStarted();
    auto prepared = filteredCopy(image.handle(), metadata);
    if (prepared && type == ImageEncodingType::jpeg) prepared = flattenedOntoWhite(std::move(prepared));
    if (!prepared) throw vips::takeError("libvips could not prepare the image for encoding");

    void* data = nullptr;
    std::size_t size = 0;
    int status = -1;
    switch (type) {
    case ImageEncodingType::jpeg:
        status = vips_jpegsave_buffer(prepared.get(), &data, &size, "Q", jpegQualityLevel(quality), "optimize_coding",
                                      TRUE, nullptr);
        break;
    case ImageEncodingType::heic:
        status = vips_heifsave_buffer(prepared.get(), &data, &size, "Q", heifQuality(quality), "compression",
                                      VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, "bitdepth", 8, nullptr);
        break;
    case ImageEncodingType::png:
        status = vips_pngsave_buffer(prepared.get(), &data, &size, nullptr);
        break;
    }
    return takeBuffer(status, data, size);
}

} // namespace VideoCore
