/*
 * Compresses a PDF by drawing every page into a JPEG and writing those images as a new document.
 * compress opens the source, makes the output file, then walks the attempt ladder; each attempt
 * calls renderCompressedPDF, which opens a fresh writer on that path and has writePages draw,
 * encode and add the pages in order. Only the first attempt reports per-page progress. The loop
 * stops at the first output within the size target, or after one attempt when there is no target,
 * and platform failures become PDFCompressionError at each step.
 */
#include "VideoCore/PDF/PDFCompressor.h"

#include "VideoCore/Output/OutputPlacement.h"
#include "VideoCore/PDF/PDFRenderAttempt.h"
#include "VideoCore/Platform/PDF/JPEGEncoder.h"
#include "VideoCore/Platform/PDF/PDFDocument.h"
#include "VideoCore/Platform/PDF/PDFImageDocumentWriter.h"
#include "VideoCore/Platform/PDF/PDFRenderProcess.h"
#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/System/FileAttributes.h"
#include "VideoCore/Platform/System/LargeAllocationReuse.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"
#include "VideoCore/Support/NumberFormat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace VideoCore {

namespace {

// PDF user space has 72 points per inch, so dividing a dpi by this gives pixels per point.
constexpr double pointsPerInch = 72;
// Cap on either bitmap side, also handed to the renderer as its largest side.
constexpr double maxPixelSide = 4200;
const std::string outputUnavailable = "Could not create CGContext for PDF output.";

// A bitmap side for `points` at `scale` pixels per point: rounded up, then held to 1...4200.
// (A side that is not a number, which no real page box gives, becomes 1.)
int pixelSide(double points, double scale) {
    double side = std::ceil(points * scale);
    // The negated comparison also catches NaN, which fails every comparison; e.g. 612 points at
    // scale 2 give 1224, and 3000 points at scale 2 give 6000, held to 4200.
    if (!(side >= 1)) return 1;
    return static_cast<int>(std::min(side, maxPixelSide));
}

PDFCompressionError outputUnavailableError(const PlatformError&) {
    return PDFCompressionError::encodeFailed(outputUnavailable);
}

std::string pageText(int index) { return "page " + std::to_string(index + 1); }

std::string outOfTimeText(int index, std::chrono::milliseconds limit) {
    std::string text = "Page " + std::to_string(index + 1) + " took longer than ";
    text += formatShortest(std::chrono::duration<double>(limit).count());
    text += " seconds to draw.";
    return text;
}

// Draws every page at `scale` pixels per point into one JPEG each and finishes the document. A page
// that cannot be drawn or encoded fails the whole document: leaving it out would return a shorter
// document as a success.
void writePages(const PDFDocument& doc, PDFImageDocumentWriter& writer, double scale, double jpegQuality,
                std::chrono::milliseconds pageTimeLimit, const ProgressCallback& onProgress) {
    const int pageCount = doc.pageCount();
    JPEGEncoder encoder;
    // One renderer serves every page, and its bitmap is read right after each drawn outcome,
    // before the next render replaces it.
    PDFRenderProcess renderer(doc, static_cast<int>(maxPixelSide));
    for (int i = 0; i < pageCount; ++i) {
        auto page = doc.page(i);
        if (!page) throw PDFCompressionError::encodeFailed("Could not read " + pageText(i) + ".");
        // Size in points: scaled, it sizes the bitmap; unscaled, it is the size of the output
        // page.
        const PDFPage::Size box = page->displayedSize();
        const int width = pixelSide(box.width, scale);
        const int height = pixelSide(box.height, scale);
        switch (renderer.render(i, width, height, pageTimeLimit)) {
        case PDFRenderProcess::Outcome::drawn: break;
        case PDFRenderProcess::Outcome::outOfTime:
            throw PDFCompressionError::encodeFailed(outOfTimeText(i, pageTimeLimit));
        case PDFRenderProcess::Outcome::failed:
            throw PDFCompressionError::encodeFailed("Could not render " + pageText(i) + ".");
        }
        const PDFBitmap& bitmap = renderer.bitmap();
        JPEGData jpeg = encoder.encodeRGB24(bitmap.pixels(), width, height, bitmap.bytesPerRow(), jpegQuality);
        writer.addPage(std::move(jpeg), width, height, box.width, box.height);
        // Drawing fills 96 percent of the bar, leaving the last step to compress's final 1.0; with
        // 4 pages the values are 0.24, 0.48, 0.72 and 0.96.
        if (onProgress) onProgress(static_cast<double>(i + 1) / static_cast<double>(pageCount) * 0.96);
    }
    writer.finish();
}

} // namespace

PDFCompressionResult PDFCompressor::compress(const std::filesystem::path& sourceURL,
                                             const PDFCompressionRequest& request,
                                             const ProgressCallback& onProgress) const {
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t originalSize = fileSize(sourceURL);

    const std::unique_ptr<PDFDocument> doc = translatingPlatformErrors(
        [&] { return PDFDocument::open(sourceURL); },
        [](const PlatformError&) { return PDFCompressionError::unreadablePDF(); });
    const int pageCount = doc->pageCount();
    // A document without pages is refused before any output file is made.
    if (pageCount <= 0) throw PDFCompressionError::emptyPDF();

    const std::filesystem::path outputURL =
        translatingPlatformErrors([&] { return createOutputFile(sourceURL, ".pdf"); }, outputUnavailableError);
    // The guard holds the new file until release hands its path to the result, after which it
    // belongs to the caller.
    TemporaryFileGuard output(outputURL);

    const auto attempts = PDFRenderAttempt::ladder(request);
    const LargeAllocationReuse renderingMemory;
    std::int64_t outputSize = 0;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        // Each attempt rewrites the same exclusively created file from its start.
        renderCompressedPDF(*doc, outputURL, attempts[i].dpi, attempts[i].quality, pageTimeLimit,
                            i == 0 ? onProgress : ProgressCallback{});
        outputSize = fileSize(outputURL);
        // With a target the loop ends at the first output that fits; if none fits, the last
        // attempt's file and size are what remain.
        if (!request.targetMaxBytes || outputSize <= *request.targetMaxBytes) break;
    }

    // Compared with the kept attempt's size, so an output of equal size is rejected too.
    if (request.rejectIfNotSmaller && outputSize >= originalSize)
        throw PDFCompressionError::outputNotSmallerThanSource(originalSize, outputSize);

    if (onProgress) onProgress(1.0);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return PDFCompressionResult{
        .outputURL = output.release(),
        .originalSizeBytes = originalSize,
        .compressedSizeBytes = outputSize,
        .pageCount = pageCount,
        .elapsedSeconds = elapsed.count(),
    };
}

void PDFCompressor::renderCompressedPDF(const PDFDocument& doc, const std::filesystem::path& destination, double dpi,
                                        double jpegQuality, std::chrono::milliseconds pageTimeLimit,
                                        const ProgressCallback& onProgress) {
    // Checked on every attempt: a document whose first page cannot be read counts as empty.
    if (!doc.page(0)) throw PDFCompressionError::emptyPDF();

    std::optional<PDFImageDocumentWriter> writer;
    // The writer sits in an optional so it can be built inside one error-translating call and used
    // in the next.
    translatingPlatformErrors([&] { writer.emplace(destination); }, outputUnavailableError);

    translatingPlatformErrors(
        [&] { writePages(doc, *writer, dpi / pointsPerInch, jpegQuality, pageTimeLimit, onProgress); },
        [](const PlatformError& error) { return PDFCompressionError::encodeFailed(error.what()); });
}

} // namespace VideoCore
