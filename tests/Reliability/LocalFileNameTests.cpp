// A source is always a local file, whatever its name: a relative name that starts like one of the
// media library's protocols ("concat:", "subfile,,...:") must be read as the file of that name by
// every stage of a pass, the decoders included, never handed to that protocol. So must an output:
// every writer creates the file of its name, and reads or writes nothing else.

#include "Fixtures/AudioFixtures.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"

#include "VideoCore/Audio/AudioCompressor.h"
#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Platform/FFmpeg/Read/FrameSample.h"
#include "VideoCore/Platform/FFmpeg/Write/AudioFileWriter.h"
#include "VideoCore/Platform/FFmpeg/Write/TranscodeWriter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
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

// A silent or grey frame of the kind each writer takes, at time zero.
FrameSample blankFrame(bool video) {
    auto frame = ffmpeg::makeFrame();
    if (video) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = frame->height = 64;
    } else {
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = 48'000;
        frame->nb_samples = 1024;
        av_channel_layout_default(&frame->ch_layout, 1);
    }
    frame->pts = 0;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    for (int plane = 0; plane < AV_NUM_DATA_POINTERS && frame->buf[plane]; ++plane)
        std::memset(frame->buf[plane]->data, video ? 128 : 0, frame->buf[plane]->size);
    return FrameSample(std::move(frame), AVRational{1, video ? 30 : 48'000});
}

// Writes one frame to `name` through a writer of each kind; true when the writer completed.
bool writtenByTranscodeWriter(const std::filesystem::path& name) {
    TranscodeWriter writer(name, VideoContainerFormat::mp4);
    // Moving the index to the front makes the muxer open its output a second time, by name.
    writer.setShouldOptimizeForNetworkUse(true);
    auto input = writer.addVideoInput({VideoCodecChoice::h264, 64, 64, 30, 200'000, 30});
    if (!input || !writer.startWriting()) return false;
    writer.startSession(0);
    auto frame = blankFrame(true);
    input->append(frame);
    input->markAsFinished();
    writer.finishWriting();
    return writer.status() == AssetWriter::Status::completed;
}

bool writtenByAudioFileWriter(const std::filesystem::path& name) {
    AudioFileWriter writer(name, 1, 64'000);
    if (!writer.startWriting()) return false;
    auto frame = blankFrame(false);
    writer.append(frame);
    writer.markAsFinished();
    writer.finishWriting();
    return writer.status() == AssetWriter::Status::completed;
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ProtocolLikeOutputNames, AreWrittenAsTheLocalFileOfThatName) {
    struct Case {
        const char* writer;
        std::function<bool(const std::filesystem::path&)> write;
        std::string name;
        std::string named; // the file the protocol would have touched
    };
    const Case cases[] = {
        {"transcode", writtenByTranscodeWriter, "concat:movie.mp4", "movie.mp4"},
        {"transcode", writtenByTranscodeWriter, "file:movie.mp4", "movie.mp4"},
        {"audio", writtenByAudioFileWriter, "concat:sound.m4a", "sound.m4a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer + (" " + c.name));
        TemporaryFolder folder;
        WorkingDirectory inside(folder.path());
        { std::ofstream(c.named) << "left alone"; }

        ASSERT_TRUE(c.write(c.name));

        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(".")) names.insert(entry.path().filename());
        EXPECT_EQ(names, (std::set<std::string>{c.name, c.named}));
        EXPECT_GT(std::filesystem::file_size(c.name), 0u);
        EXPECT_EQ(contents(c.named), "left alone");
    }
}

} // namespace
