// Image bytes through the inspection the `inspect` command runs for images: any bytes under any
// image extension the engine accepts either inspect or fail with the image error, never a crash, a
// hang or another error. The input's first line names the extension ("jpg\n" and then the file's
// bytes); inputs naming no accepted extension are dropped. Inspection reads headers alone, so a
// claimed size of any magnitude is reported, never decoded.
#include "TamsioCLI/TamsioCLI.h"
#include "VideoCore/Image/ImageCompressionError.h"
#include "VideoCore/Image/ImageCompressor.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto newline = input.find('\n');
    if (newline == std::string_view::npos) return -1;
    std::string extension(input.substr(0, newline));
    if (!VideoCore::ImageCompressor::supportedExtensions().contains(extension)) return -1;
    auto bytes = input.substr(newline + 1);

    static const std::string base = "/tmp/tamsio-fuzz-image-" + std::to_string(getpid()) + ".";
    const std::string path = base + extension;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    try {
        (void)Tamsio::TamsioCLI::inspectAnyMedia(path, extension);
    } catch (const VideoCore::ImageCompressionError&) {
    }
    std::remove(path.c_str());
    return 0;
}
