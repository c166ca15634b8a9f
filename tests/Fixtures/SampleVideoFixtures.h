#pragma once

#include "VideoCore/Models/Date.h"

#include <cstdint>
#include <filesystem>

namespace TamsioTest {

// 1 January 2025, 00:00:00 UTC.
VideoCore::Date sampleCreationDate();

// The arguments of one sample movie; the defaults make a small, quick stereo clip with a location.
struct SampleVideoOptions {
    std::int64_t width = 320;
    std::int64_t height = 180;
    std::int64_t fps = 30;
    double durationSeconds = 1;
    std::int64_t bitRateBps = 1'000'000;
    bool rotatePortrait90 = false;
    bool includeGPS = true;
    std::int64_t audioChannels = 2;
    VideoCore::Date creationDate = sampleCreationDate();
};

// Writes a sample movie with the engine's own generator and moves it into `folder` (a test's
// temporary folder), so it goes away with the folder. Returns its new path.
std::filesystem::path makeSampleVideo(const std::filesystem::path& folder, const SampleVideoOptions& options = {});

} // namespace TamsioTest
