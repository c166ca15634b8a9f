/*
 * Reads back what a finished output carries and picks the creation date its result reports,
 * preferring the output's own date over a source date kept under the metadata policy.
 */
#include "VideoCore/Engine/OutputInspection.h"

namespace VideoCore {

OutputInspection inspectOutput(const std::function<VideoInspection(const std::filesystem::path&)>& inspect,
                               const std::filesystem::path& outputURL, std::optional<Date> standIn) {
    OutputInspection found;
    try {
        found.written = inspect(outputURL);
    } catch (...) {
        // An output that cannot be inspected is still the job's output.
    }
    // When inspection threw, or found no date, standIn is reported, so it may still be absent.
    found.preservedCreationDate =
        found.written && found.written->creationDate ? found.written->creationDate : std::move(standIn);
    return found;
}

std::optional<Date> sourceCreationDateKept(const VideoInspection& source, MetadataPolicy policy) {
    // Under stripAllPrivacy no source date is offered, so an output without its own date reports
    // none.
    if (policy == MetadataPolicy::stripAllPrivacy) return std::nullopt;
    return source.creationDate;
}

} // namespace VideoCore
