#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace VideoCore {

// What the image inspection reads from a file's first image, without decoding pixels.
struct ImageInspection {
    std::filesystem::path url;
    std::string fileName;
    std::int64_t fileSizeBytes;
    // As displayed: stored width and height, swapped for the orientations 5 to 8.
    std::int64_t pixelWidth;
    std::int64_t pixelHeight;
    bool hasAlpha;
    // "PNG", "JPEG", "HEIC", "TIFF", "WebP", or the file's extension in upper case.
    std::string formatLabel;
    bool hasGPS;

    friend bool operator==(const ImageInspection&, const ImageInspection&) = default;
};

} // namespace VideoCore
