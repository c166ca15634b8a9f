/*
 * Makes sample movies with the engine's own generator for tests, and by default stamps them with a
 * fixed creation date.
 */
#include "Fixtures/SampleVideoFixtures.h"

#include "VideoCore/SampleVideo/SyntheticVideoGenerator.h"

namespace TamsioTest {

VideoCore::Date sampleCreationDate() {
    using namespace std::chrono;
    return sys_days(year{2025} / January / 1);
}

std::filesystem::path makeSampleVideo(const std::filesystem::path& folder, const SampleVideoOptions& options) {
    auto written = VideoCore::SyntheticVideoGenerator().generateSampleVideo(
        options.width, options.height, options.fps, options.durationSeconds, options.bitRateBps,
        options.rotatePortrait90, options.includeGPS, options.audioChannels, options.creationDate);
    auto destination = folder / written.filename();
    // The generator picks where it writes. Rename fails across file systems, so the fallback
    // copies the file and then removes the original.
    std::error_code renameError;
    std::filesystem::rename(written, destination, renameError);
    if (renameError) {
        std::filesystem::copy_file(written, destination);
        std::filesystem::remove(written);
    }
    return destination;
}

} // namespace TamsioTest
