#include "VideoCore/Platform/Vips/VipsRGBAPixels.h"

#include "VideoCore/Platform/Vips/VipsRAII.h"

namespace VideoCore {

namespace {

constexpr double opaqueAlpha = 255;

// Each step takes the previous one's image and gives a new one, or fails with nothing.
template <typename Step>
vips::ImagePtr then(vips::ImagePtr image, Step step) {
    if (!image) return nullptr;
    VipsImage* next = nullptr;
    if (step(image.get(), &next) != 0) return nullptr;
    return vips::ImagePtr(next);
}

vips::ImagePtr asEightBitSRGBA(VipsImage* decoded) {
    g_object_ref(decoded);
    vips::ImagePtr image(decoded);
    // Grey, 16-bit and CMYK pictures all become 8-bit sRGB here; an alpha band stays alpha.
    image = then(std::move(image), [](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
    });
    if (image && image->BandFmt != VIPS_FORMAT_UCHAR)
        image = then(std::move(image), [](VipsImage* in, VipsImage** out) {
            return vips_cast(in, out, VIPS_FORMAT_UCHAR, nullptr);
        });
    if (image && image->Bands == 3)
        image = then(std::move(image), [](VipsImage* in, VipsImage** out) {
            return vips_bandjoin_const1(in, out, opaqueAlpha, nullptr);
        });
    else if (image && image->Bands > RGBAImage::bytesPerPixel)
        image = then(std::move(image), [](VipsImage* in, VipsImage** out) {
            return vips_extract_band(in, out, 0, "n", RGBAImage::bytesPerPixel, nullptr);
        });
    if (image && image->Bands != RGBAImage::bytesPerPixel) return nullptr;
    return image;
}

} // namespace

RGBAImage rgbaPixels(const VipsDecodedImage& image) {
    vips::ImagePtr converted = asEightBitSRGBA(image.handle());
    if (!converted) throw vips::takeError("libvips could not convert the image to RGBA");
    RGBAImage pixels(converted->Xsize, converted->Ysize);
    // The last step writes straight into the pixels' own memory.
    vips::ImagePtr target(vips_image_new_from_memory(pixels.pixels.data(), pixels.pixels.size(), pixels.width,
                                                     pixels.height, RGBAImage::bytesPerPixel, VIPS_FORMAT_UCHAR));
    if (!target || vips_image_write(converted.get(), target.get()) != 0)
        throw vips::takeError("libvips could not convert the image to RGBA");
    return pixels;
}

} // namespace VideoCore
