// "mov2mp4": the MOV-to-MP4 conversion, placed beside its source or at the explicit path.
#include "TamsioCLI/TamsioCLI.h"

#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Support/NumberFormat.h"

namespace Tamsio {

using json = nlohmann::json;
using namespace VideoCore;

// Always converts with H.264 and the stripLocationOnly policy, then moves the engine's output into
// place. The byte counts come from the engine's result. The status and the elapsed time, rounded
// to two places, are added only when withStatus is set: the command sets it and the MCP tool does
// not.
json TamsioCLI::convertToMP4Placed(const std::filesystem::path& url, const std::optional<std::string>& explicitOut,
                                   bool withStatus) {
    auto result = HardwareVideoCompressor().convertToMP4(url, MetadataPolicy::stripLocationOnly, VideoCodecChoice::h264);
    auto placed = moveOutput(result.outputURL, url, explicitOut);
    json report = sizeReport(placed, result.originalSizeBytes, result.compressedSizeBytes);
    if (withStatus) {
        report["status"] = "ok";
        report["elapsedSeconds"] = roundToPlaces(result.elapsedSeconds, 2);
    }
    return report;
}

void TamsioCLI::runMovToMP4(const std::string& path, const std::optional<std::string>& outPath) {
    const auto url = resolveCheckedPath(path, "file");
    // The output path is only checked here, so a bad one fails before any conversion. moveOutput
    // receives the unresolved text.
    if (outPath) resolveCheckedPath(*outPath, "output");
    printJSONLine(convertToMP4Placed(url, outPath, /*withStatus=*/true));
}

} // namespace Tamsio
