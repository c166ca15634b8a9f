/*
 * Builds each error of the PDF compressor together with its message. The cases that carry data
 * also hand it to the CompressionErrorBase constructor, alongside the message.
 */
#include "VideoCore/PDF/PDFCompressionError.h"

namespace VideoCore {

PDFCompressionError PDFCompressionError::encodeFailed(std::string detail) {
    // The message is formed before `detail` is moved into the error, so it still holds the text.
    std::string message = "PDF compression failed: " + detail;
    return PDFCompressionError(Case::encodeFailed, std::move(message), std::move(detail));
}

PDFCompressionError PDFCompressionError::outputNotSmallerThanSource(std::int64_t originalBytes,
                                                                   std::int64_t compressedBytes) {
    std::string message = "PDF is already compact ";
    // The sizes go to sizeChangeText with a divisor of 1000000 and the unit "MB", so they appear
    // in decimal megabytes.
    message += sizeChangeText(originalBytes, compressedBytes, 1'000'000, 1, "MB");
    message += ".";
    return PDFCompressionError(Case::outputNotSmallerThanSource, std::move(message), {}, originalBytes,
                               compressedBytes);
}

PDFCompressionError PDFCompressionError::unreadablePDF() {
    // This case and emptyPDF carry no detail or sizes.
    return PDFCompressionError(Case::unreadablePDF, "Unable to open the selected PDF document.");
}

PDFCompressionError PDFCompressionError::emptyPDF() {
    return PDFCompressionError(Case::emptyPDF, "The PDF document contains zero pages.");
}

} // namespace VideoCore
