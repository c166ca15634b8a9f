#pragma once

#include "VideoCore/Models/CompressionErrorBase.h"

#include <cstdint>
#include <string>

namespace VideoCore {

enum class PDFCompressionErrorCase { encodeFailed, outputNotSmallerThanSource, unreadablePDF, emptyPDF };

// The error of the PDF compressor; what() is the case's fixed English message.
class PDFCompressionError : public CompressionErrorBase<PDFCompressionErrorCase> {
public:
    static PDFCompressionError encodeFailed(std::string detail);
    static PDFCompressionError outputNotSmallerThanSource(std::int64_t originalBytes, std::int64_t compressedBytes);
    static PDFCompressionError unreadablePDF();
    static PDFCompressionError emptyPDF();

private:
    using CompressionErrorBase::CompressionErrorBase;
};

} // namespace VideoCore
