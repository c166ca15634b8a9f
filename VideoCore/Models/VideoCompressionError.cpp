#include "VideoCore/Models/VideoCompressionError.h"

#include "VideoCore/Support/NumberFormat.h"

namespace VideoCore {

namespace {

// Holds the messages of the five cases that carry no data. The three cases with data get an empty
// message here, which their factories overwrite.
std::string fixedMessage(VideoCompressionError::Case errorCase) {
    using Case = VideoCompressionError::Case;
    switch (errorCase) {
    case Case::unreadableVideo: return "Unable to open the selected video file.";
    case Case::noVideoTrack: return "The selected file does not contain a readable video track.";
    case Case::invalidDuration: return "Video duration is zero or unreadable.";
    case Case::cancelled: return "Compression was cancelled.";
    case Case::interruptedByBackground:
        return "Hardware encoding paused because the app moved to the background. Please keep Tamsio open while "
               "compressing.";
    default: return {};
    }
}

} // namespace

// Every factory goes through this constructor, so any field not set afterwards keeps its zero or
// empty default.
VideoCompressionError::VideoCompressionError(Case errorCase) : case_(errorCase), message_(fixedMessage(errorCase)) {}

VideoCompressionError VideoCompressionError::targetTooSmallForDuration(double minRecommendedMB) {
    VideoCompressionError error(Case::targetTooSmallForDuration);
    error.minRecommendedMB_ = minRecommendedMB;
    error.message_ = "Target size is too small for this video length. Try at least " +
                     formatFixed(minRecommendedMB, 1) + " MB.";
    return error;
}

VideoCompressionError VideoCompressionError::outputNotSmallerThanSource(std::int64_t originalBytes,
                                                                        std::int64_t compressedBytes) {
    VideoCompressionError error(Case::outputNotSmallerThanSource);
    error.originalBytes_ = originalBytes;
    error.compressedBytes_ = compressedBytes;
    // Both sizes are divided by 1000000 to show decimal megabytes, with an arrow between them.
    error.message_ = "This video is already heavily compressed (" +
                     formatFixed(static_cast<double>(originalBytes) / 1'000'000, 1) + " MB \u2192 " +
                     formatFixed(static_cast<double>(compressedBytes) / 1'000'000, 1) +
                     " MB). Skipped to avoid wasting space.";
    return error;
}

VideoCompressionError VideoCompressionError::exportFailed(std::string detail) {
    VideoCompressionError error(Case::exportFailed);
    // The message is built from `detail` before `detail` is moved into detail_. The other order
    // would put an emptied or unspecified string into the message.
    error.message_ = "Video compression failed: " + detail;
    error.detail_ = std::move(detail);
    return error;
}

} // namespace VideoCore
