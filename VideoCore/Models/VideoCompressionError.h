/*
 * Declares the error that the video engine's code raises: a case, the data that only some cases
 * carry, and a message fixed when the error is made. Instances come only from the static
 * factories, because the constructor is private. The three factories with parameters fill their
 * fields and rewrite the message; the five without parameters carry only the case and its fixed
 * text.
 */
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace VideoCore {

// The one error type of the whole video engine; what() is the case's fixed English message.
class VideoCompressionError : public std::exception {
public:
    enum class Case {
        targetTooSmallForDuration,
        outputNotSmallerThanSource,
        exportFailed,
        unreadableVideo,
        noVideoTrack,
        invalidDuration,
        cancelled,
        interruptedByBackground,
    };

    // Only these three factories set data fields: minRecommendedMB for the first, both byte counts
    // for the second, detail for the third. Every other case leaves them 0 or empty.
    static VideoCompressionError targetTooSmallForDuration(double minRecommendedMB);
    static VideoCompressionError outputNotSmallerThanSource(std::int64_t originalBytes, std::int64_t compressedBytes);
    static VideoCompressionError exportFailed(std::string detail);
    static VideoCompressionError unreadableVideo() { return VideoCompressionError(Case::unreadableVideo); }
    static VideoCompressionError noVideoTrack() { return VideoCompressionError(Case::noVideoTrack); }
    static VideoCompressionError invalidDuration() { return VideoCompressionError(Case::invalidDuration); }
    static VideoCompressionError cancelled() { return VideoCompressionError(Case::cancelled); }
    static VideoCompressionError interruptedByBackground() { return VideoCompressionError(Case::interruptedByBackground); }

    Case errorCase() const noexcept { return case_; }
    double minRecommendedMB() const noexcept { return minRecommendedMB_; }
    std::int64_t originalBytes() const noexcept { return originalBytes_; }
    std::int64_t compressedBytes() const noexcept { return compressedBytes_; }
    const std::string& detail() const noexcept { return detail_; }

    const std::string& errorDescription() const noexcept { return message_; }
    // Returns the same string as errorDescription. The pointer stays valid as long as this error
    // lives.
    const char* what() const noexcept override { return message_.c_str(); }

    // message_ is left out of the comparison because it follows from the case and the fields that
    // are compared.
    friend bool operator==(const VideoCompressionError& a, const VideoCompressionError& b) noexcept {
        return a.case_ == b.case_ && a.minRecommendedMB_ == b.minRecommendedMB_ &&
               a.originalBytes_ == b.originalBytes_ && a.compressedBytes_ == b.compressedBytes_ &&
               a.detail_ == b.detail_;
    }

private:
    explicit VideoCompressionError(Case errorCase);

    Case case_;
    double minRecommendedMB_ = 0;
    std::int64_t originalBytes_ = 0;
    std::int64_t compressedBytes_ = 0;
    std::string detail_;
    std::string message_;
};

} // namespace VideoCore
