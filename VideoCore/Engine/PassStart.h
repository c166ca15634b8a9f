#pragma once

#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Models/VideoCompressionError.h"

namespace VideoCore {

// Starts a pass's reader, then its writer; a writer that cannot start stops the reader first.
// Throws VideoCompressionError::exportFailed naming the cause.
template <typename Reader, typename Writer>
void startReadingThenWriting(Reader& reader, Writer& writer) {
    if (!reader.startReading())
        throw VideoCompressionError::exportFailed(HardwareVideoCompressor::detailedError(reader.error()));
    if (!writer.startWriting()) {
        reader.cancelReading();
        throw VideoCompressionError::exportFailed(HardwareVideoCompressor::detailedError(writer.error()));
    }
}

} // namespace VideoCore
