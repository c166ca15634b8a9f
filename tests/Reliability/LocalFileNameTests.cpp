// A source is always a local file, whatever its name: a relative name that starts like one of the
// media library's protocols ("concat:", "subfile,,...:") must be read as the file of that name by
// every stage of a pass, the decoders included, never handed to that protocol.

#include "Support/AudioFixtures.h"
#include "Support/TemporaryFolder.h"
#include "Support/VideoFixtures.h"

#include "VideoCore/Audio/AudioCompressor.h"
#include "VideoCore/Engine/HardwareVideoCompressor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace VideoCore;
using TamsioTest::TemporaryFolder;

namespace {

// Runs the test inside `folder`, so that the source's name is relative, and goes back afterwards.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

struct NameCase {
    std::string name;
    std::string fileName;
    // Makes the source at the path, compresses it and returns the output.
    std::function<std::filesystem::path(const std::filesystem::path&)> makeAndCompress;
    double sourceSeconds;
    friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.fileName; }
};

// The fixture tools take such names as protocols too: make the file under a plain name first.
std::filesystem::path renamed(const std::filesystem::path& made, const std::filesystem::path& name) {
    std::filesystem::rename(made, name);
    return name;
}

// The length of the output's first stream, and the output gone.
double probedSecondsRemoving(const std::filesystem::path& output) {
    auto streams = TamsioTest::probeStreams(output);
    std::filesystem::remove(output);
    return streams.empty() ? 0 : streams.front().durationSeconds;
}

std::filesystem::path compressedTone(const std::filesystem::path& source) {
    TamsioTest::writeToneWAV("plain.wav", 96'000, 2);
    renamed("plain.wav", source);
    return AudioCompressor()
        .compress(source, AudioCompressionRequest(AudioCompressionPreset::balanced, std::nullopt, false))
        .outputURL;
}

std::filesystem::path compressedClip(const std::filesystem::path& source) {
    TamsioTest::VideoFixture fixture;
    fixture.audioChannels = 1;
    renamed(TamsioTest::makeVideo("plain.mov", fixture), source);
    CompressionRequest request{CompressionMode::archive(ArchiveQualityPreset::balanced),
                               VideoCodecChoice::h264,
                               VideoContainerFormat::mp4,
                               VideoResolutionCap::automatic,
                               false,
                               MetadataPolicy::preserveTimeline,
                               false,
                               std::nullopt};
    return HardwareVideoCompressor().compress(source, request).outputURL;
}

class ProtocolLikeNames : public testing::TestWithParam<NameCase> {};

TEST_P(ProtocolLikeNames, AreReadAsTheLocalFileOfThatName) {
    TemporaryFolder folder;
    WorkingDirectory inside(folder.path());
    const auto& c = GetParam();
    EXPECT_NEAR(probedSecondsRemoving(c.makeAndCompress(c.fileName)), c.sourceSeconds, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    LocalFileNames, ProtocolLikeNames,
    testing::Values(NameCase{"AudioConcatenation", "concat:tone.wav", compressedTone, 2.0},
                    NameCase{"AudioPartOfAFile", "subfile,,0,4096,:tone.wav", compressedTone, 2.0},
                    NameCase{"VideoConcatenation", "concat:clip.mov", compressedClip, 1.0}),
    [](const auto& info) { return info.param.name; });

} // namespace
