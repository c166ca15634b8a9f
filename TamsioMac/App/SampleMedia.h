#pragma once

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace TamsioMac {

// The pictures behind the sample screenshot and the sample document: a gradient with grain drawn
// from a fixed seed, so every run gives the same pixels.

// Knuth's MMIX linear congruential generator, advanced once per pixel before it is drawn.
class SampleGrain {
public:
    static constexpr std::uint64_t screenshotSeed = 0x517cc1b727220a95ULL;
    static constexpr std::uint64_t documentSeed = 0xcafebabe12345678ULL;

    explicit SampleGrain(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        state_ = state_ * 0x5851f42d4c957f2dULL + 0x14057b7ef767814fULL;
        return state_;
    }

private:
    std::uint64_t state_;
};

inline constexpr const char* sampleVideoFileName = "Sample_Mac_ScreenRecording_60fps.mov";
inline constexpr const char* sampleScreenshotFileName = "Sample_Retina_Screenshot_2400x1500.png";
inline constexpr const char* sampleDocumentFileName = "Sample_Deck_2Pages.pdf";

// The 2400 x 1500 screenshot's pixels, RGBA, opaque.
QImage sampleScreenshotPixels();
// The 1400 x 1800 picture that fills each page of the sample document, RGBA, opaque.
QImage sampleDocumentPixels();

// Write the sample into `folder` under its fixed name, replacing an earlier run's file; the
// file's path, or none when it could not be written. Safe to call off the GUI thread.
std::optional<std::filesystem::path> createSampleRetinaPNG(const std::filesystem::path& folder);
std::optional<std::filesystem::path> createSampleHeavyPDF(const std::filesystem::path& folder);

} // namespace TamsioMac
