/*
 * Compresses one image file. It opens and inspects the source, decodes it once at the size the
 * request asks for, and chooses an output type. It then encodes in memory, by a size search, by a
 * JPEG-against-PNG contest, or at the preset quality. The bytes are checked against the source
 * size before anything is written, then written once to a new temporary file that the result hands
 * to the caller. The written file is re-inspected only to report whether it still carries location
 * data.
 */
#include "VideoCore/Image/ImageCompressor.h"

#include "VideoCore/Image/ImageSizeSearch.h"
#include "VideoCore/Output/OutputPlacement.h"
#include "VideoCore/Platform/Media/ImageEncodingType.h"
#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/System/FileAttributes.h"
#include "VideoCore/Platform/System/ImageAtomicWrite.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"
#include "VideoCore/Platform/Vips/ImageMetadataFilter.h"
#include "VideoCore/Platform/Vips/VipsImageEncoder.h"
#include "VideoCore/Platform/Vips/VipsImageSource.h"
#include "VideoCore/Platform/Vips/VipsRuntime.h"
#include "VideoCore/Support/NumberFormat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string_view>

namespace VideoCore {

namespace {

// The scale factor is clamped into 0.1 ... 1.0.
constexpr double minScaleFactor = 0.1;
constexpr double maxScaleFactor = 1.0;
// A scaled longer side never drops below 64 pixels.
constexpr std::int64_t minScaledSide = 64;
// An opaque PNG at least this large is likely a photo saved losslessly: JPEG serves it better.
constexpr std::int64_t smartPNGToJPEGMinBytes = 250'000;

// Pairs an encoder type with the extension written on the output name.
struct OutputType {
    ImageEncodingType type;
    std::string_view extension;
};

constexpr OutputType jpegOutput{ImageEncodingType::jpeg, "jpg"};
constexpr OutputType heicOutput{ImageEncodingType::heic, "heic"};
constexpr OutputType pngOutput{ImageEncodingType::png, "png"};

// Changes only ASCII letters.
std::string upperCased(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Goes by the type identifier first and falls back to the file's extension without its dot. A file
// with no extension and an unknown type gets an empty label.
std::string formatLabel(std::string_view typeIdentifier, const std::filesystem::path& url) {
    auto contains = [&](std::string_view part) { return typeIdentifier.find(part) != std::string_view::npos; };
    if (contains("png")) return "PNG";
    if (contains("jpeg")) return "JPEG";
    if (contains("heic") || contains("heif")) return "HEIC";
    if (contains("tiff")) return "TIFF";
    if (contains("webp")) return "WebP";
    std::string extension = url.extension().string();
    return upperCased(extension.empty() ? extension : extension.substr(1));
}

// The longer side the decoded image may have, or nothing for the full size.
std::optional<std::int64_t> pixelTarget(const ImageCompressionRequest& request, std::int64_t longerSide) {
    // Example: a longer side of 4000 and factor 0.5 gives 2000; factor 0.01 counts as 0.1 and
    // gives 400. A 300-pixel side at 0.1 gives 30, which is raised to 64, so the image decodes at
    // full size.
    if (request.scaleFactor) {
        double factor = *request.scaleFactor;
        if (!(factor >= minScaleFactor)) factor = minScaleFactor; // NaN included
        factor = std::min(factor, maxScaleFactor);
        auto scaled = static_cast<std::int64_t>(std::round(static_cast<double>(longerSide) * factor));
        return std::max(scaled, minScaledSide);
    }
    if (request.maxDimension) {
        // An explicit value below 1 means no limit; it does not fall back to the preset's default.
        if (*request.maxDimension >= 1) return request.maxDimension;
        return std::nullopt;
    }
    return defaultMaxDimension(request.preset);
}

// A full-size decoding whose thumbnail path fails tries the plain decoder before it gives up.
std::optional<VipsDecodedImage> decodeOrNothing(const VipsImageSource& source, std::optional<std::int64_t> target,
                                                std::int64_t longerSide) {
    // Shrinking goes straight to the thumbnail path, and its errors reach decode().
    if (target && *target < longerSide) return source.createThumbnail(*target);
    try {
        // At full size, an empty result or a platform error from the thumbnail path falls through
        // to the plain decoder.
        if (auto thumbnail = source.createThumbnail(std::max<std::int64_t>(longerSide, 1))) return thumbnail;
    } catch (const PlatformError&) {
    }
    return source.createImage();
}

// Any platform error, or no image at all, becomes unreadableImage.
VipsDecodedImage decode(const VipsImageSource& source, std::optional<std::int64_t> target, std::int64_t longerSide) {
    std::optional<VipsDecodedImage> decoded;
    try {
        decoded = decodeOrNothing(source, target, longerSide);
    } catch (const PlatformError&) {
    }
    if (!decoded) throw ImageCompressionError::unreadableImage();
    return std::move(*decoded);
}

OutputType chooseOutput(ImageOutputFormat format, const ImageInspection& inspection, bool opaque) {
    switch (format) {
    case ImageOutputFormat::jpeg: return jpegOutput;
    case ImageOutputFormat::heic: return heicOutput;
    case ImageOutputFormat::png: return pngOutput;
    case ImageOutputFormat::smart: break;
    }
    // Example under smart: an opaque 300 000-byte PNG gets JPEG, while a 200 000-byte one, or any
    // PNG with visible transparency, stays PNG. TIFF, WebP and other sources get JPEG.
    if (inspection.formatLabel == "PNG")
        return opaque && inspection.fileSizeBytes >= smartPNGToJPEGMinBytes ? jpegOutput : pngOutput;
    if (inspection.formatLabel == "HEIC") return heicOutput;
    return jpegOutput;
}

// Serves both as the result's size and as the measure the size search compares with the target.
std::int64_t byteCount(const VipsImageBuffer& bytes) { return static_cast<std::int64_t>(bytes.size()); }

// Writes the bytes once to a new file of the engine's output name in the temporary directory;
// nothing stays behind when that fails.
std::filesystem::path writeOutputFile(const std::filesystem::path& sourceURL, std::string_view extension,
                                      const VipsImageBuffer& bytes) {
    std::string suffix = "."; // appended, not concatenated: see the transcode's output name
    suffix += extension;
    // The guard's release() is reached only after the write returns, so a throwing write leaves
    // the new file to the guard.
    TemporaryFileGuard outputFile(createOutputFile(sourceURL, suffix));
    writeImageFileAtomically(outputFile.path(), bytes.data(), bytes.size());
    return outputFile.release();
}

std::string pixelSizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " \u00D7 " + std::to_string(height) + " pixels";
}

// Refused before a pixel is decoded: a file of a few megabytes can describe gigabytes of pixels.
ImageCompressionError tooLargeToDecode(const VipsImageSource& source) {
    // Example: 2 500 000 000 decoded bytes read "2.5 GB decoded".
    std::string detail = "The image is too large to decode in memory (";
    detail += pixelSizeText(source.storedWidth(), source.storedHeight()) + ", ";
    detail += formatFixed(static_cast<double>(source.decodedBytes()) / 1e9, 1) + " GB decoded).";
    return ImageCompressionError::encodeFailed(std::move(detail));
}

} // namespace

// The bytes to write together with the type they were encoded as, which may differ from the one
// first chosen.
struct ImageCompressor::EncodedImage {
    OutputType type;
    VipsImageBuffer bytes;
};

const std::set<std::string, std::less<>>& ImageCompressor::supportedExtensions() {
    // Lower-case extensions without their dot. The transparent comparator lets callers look up a
    // string_view without building a string.
    static const std::set<std::string, std::less<>> extensions{"png",  "jpg",  "jpeg", "heic", "heif",
                                                               "tiff", "tif",  "webp", "bmp"};
    return extensions;
}

// Passed straight through to vips for its later operations.
void ImageCompressor::setThreadsPerOperation(int threads) { setVipsThreadsPerOperation(threads); }

ImageInspection ImageCompressor::inspect(const std::filesystem::path& url) const {
    std::int64_t size = fileSize(url);
    auto source = VipsImageSource::open(url);
    // A file that cannot be opened fails as unreadable; fileSize() runs first and may throw on its
    // own.
    if (!source) throw ImageCompressionError::unreadableImage();
    return inspect(url, size, *source);
}

ImageInspection ImageCompressor::inspect(const std::filesystem::path& url, std::int64_t fileSizeBytes,
                                         const VipsImageSource& source) {
    std::int64_t width = source.storedWidth();
    std::int64_t height = source.storedHeight();
    // EXIF orientations 5 to 8 include a quarter turn, so the reported size is the upright one:
    // stored 4000 by 3000 with orientation 6 reads 3000 by 4000.
    if (source.orientation() >= 5 && source.orientation() <= 8) std::swap(width, height);
    return ImageInspection{
        .url = url,
        .fileName = url.filename().string(),
        .fileSizeBytes = fileSizeBytes,
        .pixelWidth = width,
        .pixelHeight = height,
        .hasAlpha = source.hasAlpha(),
        .formatLabel = formatLabel(source.typeIdentifier(), url),
        .hasGPS = source.hasGPS(),
    };
}

ImageCompressionResult ImageCompressor::compress(const std::filesystem::path& sourceURL,
                                                 const ImageCompressionRequest& request) const {
    // Elapsed time covers everything from opening the source to the re-inspection.
    auto start = std::chrono::steady_clock::now();

    // 1. Inspect the source and keep it open for decoding.
    std::int64_t sourceSize = fileSize(sourceURL);
    auto source = VipsImageSource::open(sourceURL);
    if (!source) throw ImageCompressionError::unreadableImage();
    ImageInspection inspection = inspect(sourceURL, sourceSize, *source);
    // Checked after inspection but before any pixel is decoded.
    if (!source->fitsInMemory()) throw tooLargeToDecode(*source);

    // 2. Decode once, upright, at the size the request asks for.
    std::int64_t longerSide = std::max(inspection.pixelWidth, inspection.pixelHeight);
    // The encoded image has the decoded size, so the result's dimensions come from here.
    VipsDecodedImage image = decode(*source, pixelTarget(request, longerSide), longerSide);

    // 3. and 4. Choose the output type and encode in memory.
    EncodedImage encoded = encodeAsRequested(image, request, inspection);
    // Equal sizes count as not smaller: a 500 000-byte source and a 500 000-byte output are
    // rejected when rejectIfNotSmaller is set.
    std::int64_t outputBytes = byteCount(encoded.bytes);

    // 5. Reject an output that saves nothing; nothing has been written yet.
    if (request.rejectIfNotSmaller && outputBytes >= inspection.fileSizeBytes)
        throw ImageCompressionError::outputNotSmallerThanSource(inspection.fileSizeBytes, outputBytes);

    // 6. Write the bytes once, under a fresh name of our own.
    std::filesystem::path outputURL = writeOutputFile(sourceURL, encoded.type.extension, encoded.bytes);

    // 7. Re-inspect the output for its location metadata; this cannot fail the call.
    bool hasGPSInOutput = false;
    // Any failure here leaves hasGPSInOutput false and the output in place.
    try {
        hasGPSInOutput = inspect(outputURL).hasGPS;
    } catch (...) {
    }

    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ImageCompressionResult{
        .outputURL = outputURL,
        .originalSizeBytes = inspection.fileSizeBytes,
        .compressedSizeBytes = outputBytes,
        .outputWidth = image.width(),
        .outputHeight = image.height(),
        .outputExtension = std::string(encoded.type.extension),
        .elapsedSeconds = elapsed,
        .hadGPSInSource = inspection.hasGPS,
        .hasGPSInOutput = hasGPSInOutput,
    };
}

ImageCompressor::EncodedImage ImageCompressor::encodeAsRequested(const VipsDecodedImage& image,
                                                                 const ImageCompressionRequest& request,
                                                                 const ImageInspection& inspection) {
    // An image without an alpha channel is opaque without looking at its pixels.
    bool opaque = inspection.hasAlpha ? isEffectivelyOpaque(image) : true;
    OutputType output = chooseOutput(request.outputFormat, inspection, opaque);
    // stripAll leaves only the orientation, and stripGPS drops location data.
    ImageMetadataFilter metadata = buildFilteredProperties(request.stripGPS, request.stripAllMetadata);
    double presetQuality = quality(request.preset);
    auto encodeAt = [&](ImageEncodingType type, double q) { return encodeImage(image, type, q, metadata); };

    // Exactly one of three paths.
    bool usableTarget = request.targetMaxBytes && *request.targetMaxBytes >= 1;
    // A size target applies only to a JPEG or HEIC output; a PNG output ignores it.
    if (usableTarget && output.type != ImageEncodingType::png) {
        // Starts from the preset's quality and measures each candidate with byteCount.
        auto bytes = ImageSizeSearch::run(
            presetQuality, *request.targetMaxBytes, [&](double q) { return encodeAt(output.type, q); }, byteCount);
        return EncodedImage{.type = output, .bytes = std::move(bytes)};
    }
    // Without a usable target every opaque PNG under smart lands here whatever its size, so the
    // 250 000-byte rule in chooseOutput only steers the size-search path.
    if (request.outputFormat == ImageOutputFormat::smart && inspection.formatLabel == "PNG" && opaque) {
        // An opaque PNG goes whichever way is smaller; a failed candidate only drops out.
        auto attempt = [&](ImageEncodingType type) -> std::optional<VipsImageBuffer> {
            try {
                return encodeAt(type, presetQuality);
            } catch (const ImageCompressionError&) {
                return std::nullopt;
            }
        };
        // Both candidates use the preset quality and the same metadata filter.
        auto jpeg = attempt(ImageEncodingType::jpeg);
        auto png = attempt(ImageEncodingType::png);
        if (!jpeg && !png) throw ImageCompressionError::encodeFailed("Smart PNG encoding failed");
        // PNG must be strictly smaller to win: a 200 KB PNG loses to a 180 KB JPEG, and equal
        // sizes go to JPEG.
        bool pngWins = png && (!jpeg || png->size() < jpeg->size());
        return pngWins ? EncodedImage{.type = pngOutput, .bytes = std::move(*png)}
                       : EncodedImage{.type = jpegOutput, .bytes = std::move(*jpeg)};
    }
    // The plain path: one encode at the preset quality, whose errors reach the caller.
    return EncodedImage{.type = output, .bytes = encodeAt(output.type, presetQuality)};
}

// Trusts the decoded image's own check, which runs only for sources with alpha.
bool ImageCompressor::isEffectivelyOpaque(const VipsDecodedImage& image) { return image.isEffectivelyOpaque(); }

ImageMetadataFilter ImageCompressor::buildFilteredProperties(bool stripGPS, bool stripAll) {
    return ImageMetadataFilter{.stripGPS = stripGPS, .stripAll = stripAll};
}

VipsImageBuffer ImageCompressor::encodeImage(const VipsDecodedImage& image, ImageEncodingType type, double quality,
                                             const ImageMetadataFilter& metadata) {
    // The type is checked for encoder support before the memory check.
    if (!VipsImageEncoder::canEncode(type))
        throw ImageCompressionError::encodeFailed("Unsupported destination format " +
                                                  std::string(uniformTypeIdentifier(type)));
    // With an empty path, a type identifier matching no known part gives an empty label in the
    // message.
    if (!VipsImageEncoder::fitsInMemory(image, type))
        throw ImageCompressionError::encodeFailed("The image is too large to encode as " +
                                                  formatLabel(uniformTypeIdentifier(type), {}) + " in memory (" +
                                                  pixelSizeText(image.width(), image.height()) + ").");
    // Any platform error from encoding becomes encodeFailed; other exceptions pass through
    // unchanged.
    return translatingPlatformErrors(
        [&] { return VipsImageEncoder::encode(image, type, quality, metadata); },
        [](const PlatformError&) {
            return ImageCompressionError::encodeFailed("CGImageDestinationFinalize returned false");
        });
}

} // namespace VideoCore
