// The flat inspection report of one file, chosen by its extension.
#include "TamsioCLI/TamsioCLI.h"

#include "VideoCore/Image/ImageCompressor.h"
#include "VideoCore/Metadata/VideoMetadataInspector.h"
#include "VideoCore/Platform/System/FileAttributes.h"
#include "VideoCore/Platform/System/SourceFile.h"
#include "VideoCore/Support/NumberFormat.h"

#include <algorithm>
#include <array>

namespace Tamsio {

namespace {

using json = nlohmann::json;

// The tool's own list of video extensions; it does not consult the engine.
constexpr std::array<std::string_view, 5> videoExtensions{"mov", "mp4", "m4v", "qt", "3gp"};

} // namespace

// The size is read before the kind is chosen, but only the last, generic report uses it.
json TamsioCLI::inspectAnyMedia(const std::filesystem::path& url, const std::string& ext) {
    const std::int64_t sizeBytes = VideoCore::fileSize(url);

    // The kind follows the extension alone, not the content. The video list is tried before the
    // image one, so an extension in both is reported as video.
    if (std::find(videoExtensions.begin(), videoExtensions.end(), ext) != videoExtensions.end()) {
        auto video = VideoCore::VideoMetadataInspector().inspect(url);
        return json{{"kind", "video"},
                    {"fileName", video.fileName},
                    {"fileSizeBytes", video.fileSizeBytes},
                    {"durationSeconds", VideoCore::roundToPlaces(video.durationSeconds, 2)},
                    {"width", video.displayWidth},
                    {"height", video.displayHeight},
                    {"fps", VideoCore::roundToPlaces(video.nominalFrameRate, 1)},
                    {"codec", video.codecName},
                    {"isHDR", video.isHDR},
                    {"hasAudio", video.hasAudio},
                    {"hasGPS", video.hasGPS}};
    }
    // The extension passed in is already lower-cased, so "JPG" files match here too.
    if (VideoCore::ImageCompressor::supportedExtensions().contains(ext)) {
        auto image = VideoCore::ImageCompressor().inspect(url);
        return json{{"kind", "image"},
                    {"fileName", image.fileName},
                    {"fileSizeBytes", image.fileSizeBytes},
                    {"width", image.pixelWidth},
                    {"height", image.pixelHeight},
                    {"format", image.formatLabel},
                    {"hasAlpha", image.hasAlpha},
                    {"hasGPS", image.hasGPS}};
    }
    // A missing or unreadable file reports the size 0, but a folder, pipe or device is no file.
    try {
        // The opened file is discarded; open is called only for its error. Every other
        // SourceFileError kind is swallowed, while exceptions of other types pass on to the
        // caller.
        VideoCore::SourceFile::open(url);
    } catch (const VideoCore::SourceFileError& error) {
        if (error.kind() == VideoCore::SourceFileError::Kind::notRegularFile) throw;
    }
    // "pdf" matches because the caller lower-cased the extension. Every other extension, an empty
    // one included, is reported as audio_or_other with just its name and size.
    return json{{"kind", ext == "pdf" ? "pdf" : "audio_or_other"},
                {"fileName", url.filename().string()},
                {"fileSizeBytes", sizeBytes}};
}

void TamsioCLI::runInspect(const std::string& path) {
    auto url = resolveCheckedPath(path, "file");
    // The extension is taken from the resolved path.
    printJSONLine(inspectAnyMedia(url, lowercasedExtension(url)));
}

} // namespace Tamsio
