#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace VideoCore {

// The error of the image compressor and its inspection; what() is the case's English message.
class ImageCompressionError : public std::exception {
public:
    enum class Case { encodeFailed, outputNotSmallerThanSource, unreadableImage };

    // "Image compression failed: " followed by the detail.
    static ImageCompressionError encodeFailed(std::string detail);
    // "Image is already well-optimized (400 KB → 410 KB)." with the sizes in whole kilobytes.
    static ImageCompressionError outputNotSmallerThanSource(std::int64_t originalBytes, std::int64_t compressedBytes);
    // "Unable to decode the selected image file."
    static ImageCompressionError unreadableImage();

    Case errorCase() const noexcept { return case_; }
    const std::string& detail() const noexcept { return detail_; }
    std::int64_t originalBytes() const noexcept { return originalBytes_; }
    std::int64_t compressedBytes() const noexcept { return compressedBytes_; }

    const std::string& errorDescription() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    friend bool operator==(const ImageCompressionError& a, const ImageCompressionError& b) noexcept {
        return a.case_ == b.case_ && a.detail_ == b.detail_ && a.originalBytes_ == b.originalBytes_ &&
               a.compressedBytes_ == b.compressedBytes_;
    }

private:
    ImageCompressionError(Case errorCase, std::string message) : case_(errorCase), message_(std::move(message)) {}

    Case case_;
    std::string detail_;
    std::int64_t originalBytes_ = 0;
    std::int64_t compressedBytes_ = 0;
    std::string message_;
};

} // namespace VideoCore
