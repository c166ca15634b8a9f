#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace VideoCore {

// The error of the audio compressor; what() is the case's fixed English message.
class AudioCompressionError : public std::exception {
public:
    enum class Case { encodeFailed, outputNotSmallerThanSource, noAudioTrack, invalidDuration };

    static AudioCompressionError encodeFailed(std::string detail);
    static AudioCompressionError outputNotSmallerThanSource(std::int64_t originalBytes, std::int64_t compressedBytes);
    static AudioCompressionError noAudioTrack();
    static AudioCompressionError invalidDuration();

    Case errorCase() const noexcept { return case_; }
    const std::string& detail() const noexcept { return detail_; }
    std::int64_t originalBytes() const noexcept { return originalBytes_; }
    std::int64_t compressedBytes() const noexcept { return compressedBytes_; }

    const std::string& errorDescription() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    friend bool operator==(const AudioCompressionError& a, const AudioCompressionError& b) noexcept {
        return a.case_ == b.case_ && a.detail_ == b.detail_ && a.originalBytes_ == b.originalBytes_ &&
               a.compressedBytes_ == b.compressedBytes_;
    }

private:
    AudioCompressionError(Case errorCase, std::string message) : case_(errorCase), message_(std::move(message)) {}

    Case case_;
    std::string detail_;
    std::int64_t originalBytes_ = 0;
    std::int64_t compressedBytes_ = 0;
    std::string message_;
};

} // namespace VideoCore
