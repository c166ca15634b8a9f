// ISO 6709 location texts read from files: any bytes, any length, never a crash; a coordinate
// that comes out is always in range.
#include "VideoCore/Metadata/VideoMetadataInspector.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto coordinate = VideoCore::VideoMetadataInspector::parseISO6709(text)) {
        if (!(std::fabs(coordinate->latitude) <= 90) || !(std::fabs(coordinate->longitude) <= 180)) std::abort();
    }
    return 0;
}
