#include "VideoCore/PDF/PDFCompressionError.h"

#include "VideoCore/Platform/NumberFormat.h"

namespace VideoCore {

PDFCompressionError PDFCompressionError::encodeFailed(std::string detail) {
    PDFCompressionError error(Case::encodeFailed, "PDF compression failed: " + detail);
    error.detail_ = std::move(detail);
    return error;
}

PDFCompressionError PDFCompressionError::outputNotSmallerThanSource(std::int64_t originalBytes,
                                                                    std::int64_t compressedBytes) {
    PDFCompressionError error(Case::outputNotSmallerThanSource,
                              "PDF is already compact (" + formatFixed(static_cast<double>(originalBytes) / 1'000'000, 1) +
                                  " MB \u2192 " + formatFixed(static_cast<double>(compressedBytes) / 1'000'000, 1) +
                                  " MB).");
    error.originalBytes_ = originalBytes;
    error.compressedBytes_ = compressedBytes;
    return error;
}

PDFCompressionError PDFCompressionError::unreadablePDF() {
    return PDFCompressionError(Case::unreadablePDF, "Unable to open the selected PDF document.");
}

PDFCompressionError PDFCompressionError::emptyPDF() {
    return PDFCompressionError(Case::emptyPDF, "The PDF document contains zero pages.");
}

} // namespace VideoCore
