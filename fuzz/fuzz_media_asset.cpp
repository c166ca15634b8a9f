// MOV/MP4 bytes through the asset reader, the metadata items it reads and the video inspection:
// any bytes either open or fail with an error, never a crash or a hang.
#include "VideoCore/Engine/LibraryLogging.h"
#include "VideoCore/Metadata/VideoMetadataInspector.h"
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"

#include <cstdint>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/tamsio-fuzz-asset-" + std::to_string(getpid()) + ".mov";
    VideoCore::silenceLibraryLogging();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        VideoCore::MediaAsset asset(path);
        for (const auto& item : asset.metadata()) {
            (void)VideoCore::VideoMetadataInspector::isLocationMetadata(item);
            (void)VideoCore::VideoMetadataInspector::cloneMetadataItem(item, VideoCore::VideoContainerFormat::mp4);
        }
    } catch (const std::exception&) {
    }
    try {
        (void)VideoCore::VideoMetadataInspector().inspect(path);
    } catch (const std::exception&) {
    }
    return 0;
}
