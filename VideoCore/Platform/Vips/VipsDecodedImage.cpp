/*
 * Owns one libvips image reference and answers size, alpha and opacity questions from it. The
 * opacity test takes the last band as alpha, cuts it to 8 bits, shrinks it to at most 64 x 64 with
 * a linear kernel and compares its minimum with 250. Any libvips failure clears the error and
 * answers not opaque.
 */
#include "VideoCore/Platform/Vips/VipsDecodedImage.h"

#include "VideoCore/Platform/Vips/VipsRAII.h"

#include <algorithm>

namespace VideoCore {

namespace {

constexpr int opacityProbeSide = 64;
constexpr double opaqueAlphaMinimum = 250;

// The alpha band as 8-bit values: 16-bit alpha keeps its high byte.
vips::ImagePtr alphaAsBytes(VipsImage* image) {
    VipsImage* alpha = nullptr;
    if (vips_extract_band(image, &alpha, image->Bands - 1, nullptr) != 0) return nullptr;
    vips::ImagePtr band(alpha);
    if (band->BandFmt == VIPS_FORMAT_UCHAR) return band;
    VipsImage* cast = nullptr;
    // Only 16-bit alpha is shifted, so 65535 becomes 255; other formats are cast without a shift.
    bool shift = band->BandFmt == VIPS_FORMAT_USHORT;
    if (vips_cast(band.get(), &cast, VIPS_FORMAT_UCHAR, "shift", shift, nullptr) != 0) return nullptr;
    return vips::ImagePtr(cast);
}

} // namespace

void VipsDecodedImage::Unref::operator()(_VipsImage* image) const noexcept {
    if (image) g_object_unref(image);
}

VipsDecodedImage::VipsDecodedImage(_VipsImage* image) : image_(image) {}

int VipsDecodedImage::width() const noexcept { return image_->Xsize; }

int VipsDecodedImage::height() const noexcept { return image_->Ysize; }

bool VipsDecodedImage::hasAlpha() const noexcept { return vips_image_hasalpha(image_.get()); }

bool VipsDecodedImage::isEffectivelyOpaque() const {
    if (!hasAlpha()) return true;
    auto alpha = alphaAsBytes(image_.get());
    if (!alpha) {
        vips::clearError();
        return false;
    }
    // A linear kernel averages without the overshoot of the default one, so a fully opaque edge
    // never rings below the threshold.
    int w = std::clamp(alpha->Xsize, 1, opacityProbeSide);
    int h = std::clamp(alpha->Ysize, 1, opacityProbeSide);
    VipsImage* probe = nullptr;
    double minimum = 0;
    // The scales cap each side at 64 and never enlarge it: a 1000 x 30 alpha is resized by 0.064
    // and 1.0 to 64 x 30.
    bool measured = vips_resize(alpha.get(), &probe, double(w) / alpha->Xsize, "vscale", double(h) / alpha->Ysize,
                                "kernel", VIPS_KERNEL_LINEAR, nullptr) == 0;
    vips::ImagePtr probeOwner(probe);
    // When the resize failed, the short circuit skips vips_min.
    measured = measured && vips_min(probe, &minimum, nullptr) == 0;
    if (!measured) {
        vips::clearError();
        return false;
    }
    return minimum >= opaqueAlphaMinimum;
}

} // namespace VideoCore
