#pragma once

#include "VideoCore/PDF/PDFCompressionError.h"
#include "VideoCore/PDF/PDFCompressionRequest.h"
#include "VideoCore/PDF/PDFCompressionResult.h"
#include "VideoCore/Support/Task.h"

#include <chrono>
#include <filesystem>

namespace VideoCore {

class PDFDocument;

// Makes a PDF smaller by re-rendering it: every page becomes one JPEG image on a page of the same
// size in a new document in the temporary directory. Text, links, outline and document information
// do not survive. Runs on the caller's thread; progress is reported there too.
class PDFCompressor {
public:
    // Throws PDFCompressionError. Progress: after each page of the first rendering, then 1.0.
    PDFCompressionResult compress(const std::filesystem::path& sourceURL, const PDFCompressionRequest& request,
                                  const ProgressCallback& onProgress = {}) const;

    // The longest one page may take to draw. A page still drawing then fails the job: a small file
    // can describe a page that takes hours. Real pages, maps and drawings with hundreds of
    // thousands of strokes included, draw in a few seconds.
    std::chrono::milliseconds pageTimeLimit{std::chrono::seconds(30)};

private:
    static void renderCompressedPDF(const PDFDocument& doc, const std::filesystem::path& destination, double dpi,
                                    double jpegQuality, std::chrono::milliseconds pageTimeLimit,
                                    const ProgressCallback& onProgress);
};

} // namespace VideoCore
