/*
 * Maps each PDF preset to the resolution and JPEG quality it renders at; both fall from
 * highQuality through balanced to maxSpace.
 */
#include "VideoCore/PDF/PDFCompressionPreset.h"

namespace VideoCore {

double dpi(PDFCompressionPreset preset) noexcept {
    switch (preset) {
    case PDFCompressionPreset::highQuality: return 200;
    case PDFCompressionPreset::balanced: return 150;
    case PDFCompressionPreset::maxSpace: return 110;
    }
    // A value outside the enumeration gets the balanced setting, here and in jpegQuality.
    return 150;
}

double jpegQuality(PDFCompressionPreset preset) noexcept {
    switch (preset) {
    case PDFCompressionPreset::highQuality: return 0.78;
    case PDFCompressionPreset::balanced: return 0.64;
    case PDFCompressionPreset::maxSpace: return 0.48;
    }
    return 0.64;
}

} // namespace VideoCore
