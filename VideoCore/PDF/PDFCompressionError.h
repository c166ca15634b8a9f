#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace VideoCore {

// The error of the PDF compressor; what() is the case's fixed English message.
class PDFCompressionError : public std::exception {
public:
    enum class Case { encodeFailed, outputNotSmallerThanSource, unreadablePDF, emptyPDF };

    static PDFCompressionError encodeFailed(std::string detail);
    static PDFCompressionError outputNotSmallerThanSource(std::int64_t originalBytes, std::int64_t compressedBytes);
    static PDFCompressionError unreadablePDF();
    static PDFCompressionError emptyPDF();

    Case errorCase() const noexcept { return case_; }
    const std::string& detail() const noexcept { return detail_; }
    std::int64_t originalBytes() const noexcept { return originalBytes_; }
    std::int64_t compressedBytes() const noexcept { return compressedBytes_; }

    const std::string& errorDescription() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    friend bool operator==(const PDFCompressionError& a, const PDFCompressionError& b) noexcept {
        return a.case_ == b.case_ && a.detail_ == b.detail_ && a.originalBytes_ == b.originalBytes_ &&
               a.compressedBytes_ == b.compressedBytes_;
    }

private:
    PDFCompressionError(Case errorCase, std::string message) : case_(errorCase), message_(std::move(message)) {}

    Case case_;
    std::string detail_;
    std::int64_t originalBytes_ = 0;
    std::int64_t compressedBytes_ = 0;
    std::string message_;
};

} // namespace VideoCore
