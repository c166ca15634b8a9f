// The command that produces a smaller file: "shrink" (alias "compress").
#include "TamsioCLI/TamsioCLI.h"

#include "VideoCore/Audio/AudioCompressor.h"
#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Image/ImageCompressor.h"
#include "VideoCore/Models/SavedSize.h"
#include "VideoCore/PDF/PDFCompressor.h"
#include "VideoCore/Support/NumberFormat.h"

#include <stdexcept>

namespace Tamsio {

namespace {

using json = nlohmann::json;
using namespace VideoCore;

// Adds the status and the media kind to sizeReport's fields, so every shrink path reports the same
// size keys and then its own extras.
json fileReport(const char* kind, const std::filesystem::path& placed, std::int64_t originalBytes,
                std::int64_t compressedBytes) {
    json report = TamsioCLI::sizeReport(placed, originalBytes, compressedBytes);
    report["status"] = "ok";
    report["kind"] = kind;
    return report;
}

// The byte limit of the audio, PDF and image compressors: maxMB × 1,000,000 truncated toward
// zero. A value whose product does not fit a signed 64-bit count is refused before any work.
std::optional<std::int64_t> byteLimit(std::optional<double> maxMB) {
    // No --max-mb means the compressor gets no byte cap, not a cap of zero.
    if (!maxMB) return std::nullopt;
    // For example 2.5 MB gives 2,500,000 bytes, and 0.0000015 MB truncates to 1 byte.
    if (auto bytes = checkedInt64(*maxMB * 1'000'000.0)) return bytes;
    throw std::invalid_argument("The size limit " + formatShortest(*maxMB) +
                                " MB is out of range: give a finite number of megabytes.");
}

// An absent word and any word not listed here, such as "mov" or "compact", fall through to the
// smart format.
ImageOutputFormat imageFormat(const std::optional<std::string>& word) {
    if (word == "jpg" || word == "jpeg") return ImageOutputFormat::jpeg;
    if (word == "heic") return ImageOutputFormat::heic;
    if (word == "png") return ImageOutputFormat::png;
    return ImageOutputFormat::smart;
}

json shrinkAudio(const std::filesystem::path& url, std::optional<double> maxMB,
                 const std::optional<std::string>& explicitOut) {
    AudioCompressionRequest request{AudioCompressionPreset::balanced, byteLimit(maxMB), false};
    auto result = AudioCompressor().compress(url, request);
    // The report names the placed path; when the move fails, that is the compressor's own output
    // path.
    auto placed = TamsioCLI::moveOutput(result.outputURL, url, explicitOut);
    return fileReport("audio", placed, result.originalSizeBytes, result.compressedSizeBytes);
}

json shrinkPDF(const std::filesystem::path& url, std::optional<double> maxMB, const std::optional<std::string>& format,
               const std::optional<std::string>& explicitOut) {
    // Only "compact" picks the maxSpace preset; any other word, or none, gives balanced.
    PDFCompressionRequest request(format == "compact" ? PDFCompressionPreset::maxSpace : PDFCompressionPreset::balanced,
                                  byteLimit(maxMB), false);
    auto result = PDFCompressor().compress(url, request);
    auto placed = TamsioCLI::moveOutput(result.outputURL, url, explicitOut);
    json report = fileReport("pdf", placed, result.originalSizeBytes, result.compressedSizeBytes);
    report["pages"] = result.pageCount;
    return report;
}

json shrinkImage(const std::filesystem::path& url, std::optional<double> maxMB,
                 const std::optional<std::string>& format, std::optional<double> scale,
                 const std::optional<std::string>& explicitOut) {
    // GPS data is always stripped while other metadata stays, and an output that is not smaller is
    // still kept; --scale is passed on as given.
    ImageCompressionRequest request{ImageCompressionPreset::balanced,
                                    imageFormat(format),
                                    std::nullopt,
                                    scale,
                                    byteLimit(maxMB),
                                    /*stripGPS=*/true,
                                    /*stripAllMetadata=*/false,
                                    /*rejectIfNotSmaller=*/false};
    auto result = ImageCompressor().compress(url, request);
    auto placed = TamsioCLI::moveOutput(result.outputURL, url, explicitOut);
    json report = fileReport("image", placed, result.originalSizeBytes, result.compressedSizeBytes);
    report["width"] = result.outputWidth;
    report["height"] = result.outputHeight;
    return report;
}

json shrinkVideo(const std::filesystem::path& url, std::optional<double> maxMB, const std::optional<std::string>& format,
                 const std::optional<std::string>& explicitOut) {
    // With --max-mb the video aims at that many megabytes, passed as given rather than through
    // byteLimit; without it a balanced archive encode keeps high frame rates. "hevc" or "h265"
    // picks HEVC and everything else H.264, and only "mov" picks a MOV container, so "mov" still
    // encodes H.264.
    CompressionRequest request{
        maxMB ? CompressionMode::targetSize(TargetSizePreset::custom(*maxMB))
              : CompressionMode::archive(ArchiveQualityPreset::balanced),
        format == "hevc" || format == "h265" ? VideoCodecChoice::hevc : VideoCodecChoice::h264,
        format == "mov" ? VideoContainerFormat::mov : VideoContainerFormat::mp4,
        VideoResolutionCap::automatic,
        /*preserveHighFrameRate=*/!maxMB.has_value(),
        MetadataPolicy::stripLocationOnly,
        /*rejectIfNotSmaller=*/false,
        /*previewWindowSeconds=*/std::nullopt,
    };
    auto result = HardwareVideoCompressor().compress(url, request);
    auto placed = TamsioCLI::moveOutput(result.outputURL, url, explicitOut);
    json report = fileReport("video", placed, result.originalSizeBytes, result.compressedSizeBytes);
    report["elapsedSeconds"] = roundToPlaces(result.elapsedSeconds, 2);
    return report;
}

} // namespace

json TamsioCLI::sizeReport(const std::filesystem::path& placed, std::int64_t originalBytes,
                             std::int64_t compressedBytes) {
    // The path and byte counts are reported as given; only the saved percentage, computed from the
    // two counts, is rounded, to one place.
    return json{{"outputPath", placed.string()},
                {"originalBytes", originalBytes},
                {"compressedBytes", compressedBytes},
                {"savedPercent", roundToPlaces(savedPercent(originalBytes, compressedBytes), 1)}};
}

json TamsioCLI::shrinkUnified(const std::filesystem::path& url, std::optional<double> maxMB,
                              const std::optional<std::string>& format, std::optional<double> scale,
                              const std::optional<std::string>& explicitOut) {
    const std::string ext = lowercasedExtension(url);
    // A --format of "m4a" sends any file to the audio compressor whatever its extension, and the
    // word itself is not passed on. An extension listed by both the audio and the image
    // compressors goes to audio, because this check comes first.
    if (format == "m4a" || AudioCompressor::supportedExtensions().contains(ext))
        return shrinkAudio(url, maxMB, explicitOut);
    if (ext == "pdf") return shrinkPDF(url, maxMB, format, explicitOut);
    if (ImageCompressor::supportedExtensions().contains(ext)) return shrinkImage(url, maxMB, format, scale, explicitOut);
    // Every remaining file, including one with an unknown extension or none, is treated as video.
    return shrinkVideo(url, maxMB, format, explicitOut);
}

void TamsioCLI::runShrink(const std::vector<std::string>& args) {
    // An absent flag gives nullopt; a present value goes through parseNumber.
    auto number = [&](const char* flag) -> std::optional<double> {
        auto value = flagValue(flag, args);
        return value ? parseNumber(*value) : std::nullopt;
    };
    std::optional<std::string> format = flagValue("--format", args);
    // Lowercased one byte at a time, through unsigned char so std::tolower never sees a negative
    // value; "HEVC" and "hevc" then take the same branches.
    if (format)
        for (char& c : *format) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The first argument is the input file; args.at throws std::out_of_range when no arguments
    // were given.
    const auto url = resolveCheckedPath(args.at(0), "file");
    const auto explicitOut = flagValue("--out", args);
    // Checked before any compression starts, so a bad --out fails before any work is done; the
    // resolved path is dropped, and moveOutput resolves the text again.
    if (explicitOut) resolveCheckedPath(*explicitOut, "output");
    printJSONLine(shrinkUnified(url, number("--max-mb"), format, number("--scale"), explicitOut));
}

} // namespace Tamsio
