// Creation-date texts read from files: any bytes, never a crash.
#include "VideoCore/Metadata/VideoMetadataInspector.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)VideoCore::VideoMetadataInspector::parseDateString(text);
    return 0;
}
