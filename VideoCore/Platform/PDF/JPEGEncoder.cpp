/*
 * Wraps a libjpeg-turbo compressor handle, made once in the constructor and released by tjDestroy,
 * and compresses cairo RGB24 pixels into JPEGData whose buffer the library allocates and tjFree
 * releases.
 */
#include "VideoCore/Platform/PDF/JPEGEncoder.h"

#include "VideoCore/Platform/LossyQuality.h"
#include "VideoCore/Platform/PlatformError.h"

#include <turbojpeg.h>

#include <bit>

namespace VideoCore {

void JPEGData::Free::operator()(unsigned char* bytes) const noexcept { tjFree(bytes); }

void JPEGEncoder::Destroy::operator()(void* handle) const noexcept { tjDestroy(handle); }

JPEGEncoder::JPEGEncoder() : handle_(tjInitCompress()) {
    // With no handle made, the null argument asks for the library's global error text.
    if (!handle_) throw PlatformError(tjGetErrorStr2(nullptr), "libjpeg-turbo", -1);
}

JPEGEncoder::~JPEGEncoder() = default;

JPEGData JPEGEncoder::encodeRGB24(const unsigned char* pixels, int width, int height, int bytesPerRow,
                                  double quality) {
    // A 32-bit 0x00RRGGBB word is stored B, G, R, X on little-endian machines.
    constexpr int pixelFormat = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;

    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the output itself; quality 0.5 becomes
    // level 50, and flags 0 keep default options.
    int result = tjCompress2(handle_.get(), pixels, width, bytesPerRow, height, pixelFormat, &bytes, &size,
                             TJSAMP_420, jpegQualityLevel(quality), 0);
    JPEGData data(bytes, size); // owns whatever the library allocated, also on failure
    // The library's own message and its result code go into the error.
    if (result != 0) throw PlatformError(tjGetErrorStr2(handle_.get()), "libjpeg-turbo", result);
    return data;
}

} // namespace VideoCore
