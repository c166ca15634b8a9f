#pragma once

#include "VideoCore/Audio/AudioCompressionError.h"
#include "VideoCore/Audio/AudioCompressionRequest.h"
#include "VideoCore/Audio/AudioCompressionResult.h"
#include "VideoCore/Support/Task.h"

#include <filesystem>
#include <set>
#include <string>

namespace VideoCore {

// Re-encodes the sound of a media file (an audio file, or every audio track of a video, mixed) as
// AAC at 48 kHz in a new .m4a file in the temporary directory.
class AudioCompressor {
public:
    // Lower-case extensions of the files callers treat as audio. The compressor itself does not
    // consult it.
    static const std::set<std::string>& supportedExtensions();

    // Blocks until done; the encoding runs on a worker thread of its own. Progress comes from that
    // thread in steps of at least 0.03 up to 0.98, then 1.0 from the calling thread. Throws
    // AudioCompressionError, or PlatformError unchanged when the source cannot be opened as media.
    // A started run is not cancellable.
    AudioCompressionResult compress(const std::filesystem::path& sourceURL, const AudioCompressionRequest& request,
                                    const ProgressCallback& onProgress = {}) const;
};

} // namespace VideoCore
