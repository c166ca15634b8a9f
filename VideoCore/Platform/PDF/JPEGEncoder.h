#pragma once

#include "VideoCore/Platform/PDF/JPEGData.h"

#include <memory>

namespace VideoCore {

// Encodes 8-bit RGB pixels as baseline JPEG (4:2:0) with libjpeg-turbo. One encoder is reused for
// every page of a document.
class JPEGEncoder {
public:
    // Throws PlatformError when the library cannot make a compressor.
    JPEGEncoder();
    ~JPEGEncoder();
    JPEGEncoder(const JPEGEncoder&) = delete;
    JPEGEncoder& operator=(const JPEGEncoder&) = delete;

    // Encodes pixels laid out as native-endian 32-bit words 0x00RRGGBB (cairo's RGB24), read in
    // place. `quality` runs from 0 (smallest) to 1 (best). Throws PlatformError on failure.
    JPEGData encodeRGB24(const unsigned char* pixels, int width, int height, int bytesPerRow, double quality);

private:
    struct Destroy {
        void operator()(void* handle) const noexcept;
    };
    std::unique_ptr<void, Destroy> handle_;
};

} // namespace VideoCore
