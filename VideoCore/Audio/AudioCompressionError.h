#pragma once

#include "VideoCore/Models/CompressionErrorBase.h"

#include <cstdint>
#include <string>

namespace VideoCore {

enum class AudioCompressionErrorCase { encodeFailed, outputNotSmallerThanSource, noAudioTrack, invalidDuration };

// The error of the audio compressor; what() is the case's fixed English message.
class AudioCompressionError : public CompressionErrorBase<AudioCompressionErrorCase> {
public:
    static AudioCompressionError encodeFailed(std::string detail);
    static AudioCompressionError outputNotSmallerThanSource(std::int64_t originalBytes, std::int64_t compressedBytes);
    static AudioCompressionError noAudioTrack();
    static AudioCompressionError invalidDuration();

private:
    using CompressionErrorBase::CompressionErrorBase;
};

} // namespace VideoCore
