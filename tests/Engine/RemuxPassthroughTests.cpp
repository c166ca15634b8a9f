// The passthrough layer that the remux and the scrub build on: samples leave the writer exactly as
// the reader found them, the display matrix and codec tag travel along, a cut-off source never
// reads as complete.

#include "Support/Process.h"
#include "Support/TemporaryFolder.h"
#include "VideoCore/Engine/SerialTranscodeCoordinator.h"
#include "VideoCore/Platform/LibraryLogging.h"
#include "VideoCore/Platform/PassthroughReader.h"
#include "VideoCore/Platform/PassthroughWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace VideoCore;
using TamsioTest::runProcess;
using TamsioTest::runTool;
using TamsioTest::TemporaryFolder;

namespace {

// Calls silenceLibraryLogging once during static initialisation, and the bool exists only so the
// call happens.
const bool librariesSilenced = (silenceLibraryLogging(), true);

// Two generated inputs: a 2 s, 320x180, 30 fps test pattern and a 2 s 440 Hz tone at 48 kHz.
const std::vector<std::string> testSource = {
    "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=2",
    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2"};

void ffmpeg(std::vector<std::string> arguments) {
    // Prepends the program name, errors-only logging, and -y so that an existing output file is
    // overwritten.
    arguments.insert(arguments.begin(), {"ffmpeg", "-v", "error", "-y"});
    runTool(arguments);
}

// A clip from the test pattern (and tone), encoded with `codecArguments`, written to `path`.
std::filesystem::path makeClip(const std::filesystem::path& path, const std::vector<std::string>& codecArguments,
                               bool withAudio = true) {
    std::vector<std::string> arguments = testSource;
    // Keeping the first four arguments keeps only the test-pattern input and drops the tone.
    if (!withAudio) arguments.resize(4);
    arguments.insert(arguments.end(), codecArguments.begin(), codecArguments.end());
    // The path goes last, where ffmpeg expects the output file.
    arguments.push_back(path);
    ffmpeg(arguments);
    return path;
}

const std::vector<std::string> h264AAC = {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"};
// The hvc1 tag is set explicitly, so the copy tests can check that the tag survives.
const std::vector<std::string> hevcAAC = {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=none",
                                          "-tag:v", "hvc1", "-c:a", "aac"};
const std::vector<std::string> proresPCM = {"-c:v", "prores_ks", "-profile:v", "0", "-c:a", "pcm_s16le"};

// The md5 of every packet of the file's streams of one kind ("v" or "a"), as FFmpeg hashes them.
std::string streamHash(const std::filesystem::path& file, const std::string& kind) {
    // Stream copy hashes the packets without decoding them, and the result is read from standard
    // output.
    return runTool({"ffmpeg", "-v", "error", "-i", file, "-map", "0:" + kind, "-c", "copy", "-f", "streamhash",
                    "-hash", "md5", "-"})
        .out;
}

std::string probe(const std::filesystem::path& file, const std::string& entries) {
    // With nw=1, each entry prints as a bare "key=value" line without section wrappers, which the
    // "rotation=90\n" comparisons rely on.
    return runTool({"ffprobe", "-v", "error", "-show_entries", entries, "-of", "default=nw=1", file}).out;
}

// The top-level box types of an MPEG-4 or QuickTime file, in file order.
std::vector<std::string> topLevelBoxes(const std::filesystem::path& file) {
    const std::string bytes = TamsioTest::readFile(file);
    std::vector<std::string> boxes;
    std::size_t offset = 0;
    // Each box starts with a 4-byte big-endian size and a 4-byte type. A size of 1 means the real
    // size is the 64-bit value in bytes 8–15. A size below 8, including 0 or a 64-bit size cut off
    // by the end of the file, ends the walk instead of looping forever.
    while (offset + 8 <= bytes.size()) {
        std::uint64_t size = 0;
        for (int i = 0; i < 4; ++i) size = (size << 8) | static_cast<unsigned char>(bytes[offset + i]);
        boxes.push_back(bytes.substr(offset + 4, 4));
        if (size == 1 && offset + 16 <= bytes.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = (size << 8) | static_cast<unsigned char>(bytes[offset + i]);
        }
        if (size < 8) break;
        offset += size;
    }
    return boxes;
}

// Returns the index of the first stream of `type`, or −1 once formatDescription yields nothing
// past the last stream, and the loop needs that to end.
int firstStream(const PassthroughReader& reader, PassthroughTrackFormat::MediaType type) {
    for (int i = 0;; ++i) {
        auto format = reader.formatDescription(i);
        if (!format) return -1;
        if (format->mediaType() == type) return i;
    }
}

// Copies the chosen streams the way a pass does: through a coordinator that feeds each input
// whenever the writer says it is ready.
struct CopyOutcome {
    AssetReader::Status readerStatus;
    AssetWriter::Status writerStatus;
};

CopyOutcome copyStreams(const std::filesystem::path& source, const std::filesystem::path& destination,
                        VideoContainerFormat container, const std::vector<int>& streams) {
    auto reader = PassthroughReader::create(source);
    auto writer = PassthroughWriter::create(destination, container);
    // Set on every copy. The PassthroughCopy test then expects the moov box ahead of mdat in the
    // result.
    writer->setShouldOptimizeForNetworkUse(true);
    std::vector<SerialTranscodeCoordinator::Pipe> pipes;
    for (int stream : streams) {
        auto format = reader->formatDescription(stream);
        // Each stream needs a format, the reader must be able to output it, and the writer must be
        // able to store it unchanged.
        EXPECT_TRUE(format && reader->canAddOutput(stream) && writer->canAddInput(*format));
        // The third field is true for the first pipe only, since `pipes` is still empty when that
        // pipe is built.
        pipes.push_back({reader->addOutput(stream), writer->addInput(*format), pipes.empty()});
    }
    EXPECT_TRUE(reader->startReading());
    EXPECT_TRUE(writer->startWriting());
    auto coordinator = SerialTranscodeCoordinator::create(reader, writer, std::move(pipes), 0, 2, 0, 1, {});
    // A fresh token is never cancelled, so the run must not report cancellation.
    EXPECT_FALSE(coordinator->runUntilCompleteOrCancelled(CancellationToken()));
    // When reading failed the writer is cancelled, not finished, so a short read cannot end as a
    // completed file. The truncation tests depend on this.
    if (reader->status() == AssetReader::Status::failed) {
        writer->cancelWriting();
    } else {
        writer->finishWriting();
    }
    return {reader->status(), writer->status()};
}

struct CopyCase {
    std::string name;
    std::vector<std::string> codecArguments;
    bool withAudio;
    std::string sourceExtension;
    VideoContainerFormat container;
    std::string expectedVideoTag;
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class PassthroughCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(PassthroughCopy, KeepsEverySampleTagAndRotation) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    const auto plain = makeClip(folder / ("plain." + c.sourceExtension), c.codecArguments, c.withAudio);
    // The rotation is set on a copy: FFmpeg applies it only without re-encoding.
    const auto source = folder / ("source." + c.sourceExtension);
    // Copies every stream without re-encoding and sets the rotation on the first video stream
    // only.
    ffmpeg({"-i", plain, "-map", "0", "-c", "copy", "-metadata:s:v:0", "rotate=90", source});
    const auto output = folder / (c.container == VideoContainerFormat::mp4 ? "out.mp4" : "out.mov");

    std::vector<int> streams;
    {
        auto reader = PassthroughReader::create(source);
        streams.push_back(firstStream(*reader, PassthroughTrackFormat::MediaType::video));
        if (c.withAudio) streams.push_back(firstStream(*reader, PassthroughTrackFormat::MediaType::audio));
    }
    const auto outcome = copyStreams(source, output, c.container, streams);

    EXPECT_EQ(outcome.readerStatus, AssetReader::Status::completed);
    EXPECT_EQ(outcome.writerStatus, AssetWriter::Status::completed);
    EXPECT_EQ(streamHash(output, "v"), streamHash(source, "v"));
    if (c.withAudio) {
        EXPECT_EQ(streamHash(output, "a"), streamHash(source, "a"));
    }
    // The tags of all streams must match the source's, and the video's tag must be the expected
    // one, such as hvc1 for the HEVC cases.
    EXPECT_EQ(probe(output, "stream=codec_tag_string"), probe(source, "stream=codec_tag_string"));
    EXPECT_NE(probe(output, "stream=codec_tag_string").find(c.expectedVideoTag), std::string::npos);
    // Checking the source first shows that the rotation was really set, so the output check means
    // something.
    EXPECT_EQ(probe(source, "stream_side_data=rotation"), "rotation=90\n");
    EXPECT_EQ(probe(output, "stream_side_data=rotation"), "rotation=90\n");
    const auto boxes = topLevelBoxes(output);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    EXPECT_LT(moov, std::find(boxes.begin(), boxes.end(), "mdat")) << "the movie header comes first";
}

INSTANTIATE_TEST_SUITE_P(
    Passthrough, PassthroughCopy,
    testing::Values(CopyCase{"H264AndAACFromMOVToMP4", h264AAC, true, "mov", VideoContainerFormat::mp4, "avc1"},
                    CopyCase{"HEVCAndAACFromMOVToMP4", hevcAAC, true, "mov", VideoContainerFormat::mp4, "hvc1"},
                    CopyCase{"VideoOnlyMOVToMP4", h264AAC, false, "mov", VideoContainerFormat::mp4, "avc1"},
                    CopyCase{"MP4ToMOV", hevcAAC, true, "mp4", VideoContainerFormat::mov, "hvc1"},
                    CopyCase{"ProResAndPCMStayInMOV", proresPCM, true, "mov", VideoContainerFormat::mov, "apco"}),
    [](const auto& info) { return info.param.name; });

struct StorableCase {
    std::string name;
    std::vector<std::string> codecArguments;
    VideoContainerFormat container;
    bool videoStorable;
    bool audioStorable;
};

void PrintTo(const StorableCase& c, std::ostream* out) { *out << c.name; }

class PassthroughStorable : public testing::TestWithParam<StorableCase> {};

// ProRes and PCM are refused for MP4 and accepted for MOV, while H.264 and AAC are accepted for
// MP4. Adding a video input that canAddInput refused throws PlatformError.
TEST_P(PassthroughStorable, AcceptsOnlyWhatTheContainerStoresUnchanged) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    const auto source = makeClip(folder / "source.mov", c.codecArguments);
    auto reader = PassthroughReader::create(source);
    auto writer = PassthroughWriter::create(folder / "out", c.container);
    auto video = reader->formatDescription(firstStream(*reader, PassthroughTrackFormat::MediaType::video));
    auto audio = reader->formatDescription(firstStream(*reader, PassthroughTrackFormat::MediaType::audio));
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(writer->canAddInput(*video), c.videoStorable);
    EXPECT_EQ(writer->canAddInput(*audio), c.audioStorable);
    if (!c.videoStorable) {
        EXPECT_THROW(writer->addInput(*video), PlatformError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Passthrough, PassthroughStorable,
    testing::Values(StorableCase{"ProResAndPCMNotInMP4", proresPCM, VideoContainerFormat::mp4, false, false},
                    StorableCase{"ProResAndPCMInMOV", proresPCM, VideoContainerFormat::mov, true, true},
                    StorableCase{"H264AndAACInMP4", h264AAC, VideoContainerFormat::mp4, true, true}),
    [](const auto& info) { return info.param.name; });

struct TruncationCase {
    std::string name;
    double keptFraction; // of the bytes after the movie header
};

void PrintTo(const TruncationCase& c, std::ostream* out) { *out << c.name; }

class PassthroughTruncated : public testing::TestWithParam<TruncationCase> {};

TEST_P(PassthroughTruncated, FailsInsteadOfFinishingShort) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    // The movie header up front, so the cut-off file still opens and lists samples it lacks.
    std::vector<std::string> arguments = h264AAC;
    // Fast start puts the movie header before the media data.
    arguments.insert(arguments.end(), {"-movflags", "+faststart"});
    const auto whole = makeClip(folder / "whole.mov", arguments);
    const std::string bytes = TamsioTest::readFile(whole);
    const auto mdat = bytes.find("mdat");
    ASSERT_NE(mdat, std::string::npos);
    // Keeps everything through the "mdat" type and then the given fraction of the bytes after it.
    // A fraction of 0.0 keeps no media bytes, and 0.999 cuts off only the very end.
    const auto kept = mdat + 4 + static_cast<std::size_t>((bytes.size() - mdat - 4) * c.keptFraction);
    const auto source = folder / "cut.mov";
    TamsioTest::writeFile(source, bytes.substr(0, kept));

    std::vector<int> streams;
    {
        auto reader = PassthroughReader::create(source);
        streams = {firstStream(*reader, PassthroughTrackFormat::MediaType::video),
                   firstStream(*reader, PassthroughTrackFormat::MediaType::audio)};
    }
    const auto outcome = copyStreams(source, folder / "out.mp4", VideoContainerFormat::mp4, streams);
    // Every cut must fail on the reader's side and must not leave the writer completed.
    EXPECT_EQ(outcome.readerStatus, AssetReader::Status::failed);
    EXPECT_NE(outcome.writerStatus, AssetWriter::Status::completed);
}

INSTANTIATE_TEST_SUITE_P(Passthrough, PassthroughTruncated,
                         testing::Values(TruncationCase{"JustAfterTheHeader", 0.0},
                                         TruncationCase{"InTheMiddle", 0.5},
                                         TruncationCase{"OneSampleShort", 0.999}),
                         [](const auto& info) { return info.param.name; });

TEST(PassthroughReaderTest, RefusesWhatIsNotMedia) {
    TemporaryFolder folder;
    TamsioTest::writeFile(folder / "empty.mov", "");
    TamsioTest::writeFile(folder / "text.mov", "just some words, not a movie\n");
    // An empty file, a text file and a missing path each make create throw PlatformError.
    EXPECT_THROW(PassthroughReader::create(folder / "empty.mov"), PlatformError);
    EXPECT_THROW(PassthroughReader::create(folder / "text.mov"), PlatformError);
    EXPECT_THROW(PassthroughReader::create(folder / "missing.mov"), PlatformError);
}

TEST(PassthroughWriterTest, AnInputWaitsWhileItRunsAheadOfTheOthers) {
    TemporaryFolder folder;
    const auto source = makeClip(folder / "source.mov", h264AAC);
    auto readerHandle = PassthroughReader::create(source);
    auto writerHandle = PassthroughWriter::create(folder / "out.mp4", VideoContainerFormat::mp4);
    auto& reader = *readerHandle;
    auto& writer = *writerHandle;
    const int videoStream = firstStream(reader, PassthroughTrackFormat::MediaType::video);
    const int audioStream = firstStream(reader, PassthroughTrackFormat::MediaType::audio);
    writer.addInput(*reader.formatDescription(videoStream));
    writer.addInput(*reader.formatDescription(audioStream));
    reader.addOutput(videoStream);
    reader.addOutput(audioStream);
    // Writer inputs are numbered in addInput order, and reader outputs in addOutput order.
    const int video = 0, audio = 1, videoOutput = 0, audioOutput = 1;
    // No input is ready before writing has started.
    EXPECT_FALSE(writer.isReadyForMoreMediaData(video)) << "not before writing starts";
    ASSERT_TRUE(reader.startReading());
    ASSERT_TRUE(writer.startWriting());

    int videoSamples = 0;
    // Only one video sample is accepted while no sound has arrived, because video may not run
    // ahead of an input that has nothing yet.
    while (writer.isReadyForMoreMediaData(video)) {
        auto sample = reader.copyNextSample(videoOutput);
        ASSERT_TRUE(sample);
        ASSERT_TRUE(writer.append(video, std::move(*sample)));
        ++videoSamples;
    }
    EXPECT_EQ(videoSamples, 1) << "the video waits for the first sound";
    EXPECT_TRUE(writer.isReadyForMoreMediaData(audio));
    // One sound sample at time zero lets the video run up to about a second ahead.
    ASSERT_TRUE(writer.append(audio, std::move(*reader.copyNextSample(audioOutput))));
    while (writer.isReadyForMoreMediaData(video)) {
        ASSERT_TRUE(writer.append(video, std::move(*reader.copyNextSample(videoOutput))));
        ++videoSamples;
    }
    // 30 frames a second, at most a second ahead of the sound at time zero.
    EXPECT_GE(videoSamples, 29);
    EXPECT_LE(videoSamples, 33);
    // Once the sound input is finished it no longer holds the video back, and it accepts nothing
    // more itself.
    writer.markAsFinished(audio);
    EXPECT_TRUE(writer.isReadyForMoreMediaData(video)) << "a finished input holds nobody back";
    EXPECT_FALSE(writer.isReadyForMoreMediaData(audio));
    // After cancelling, the status is cancelled and no input is ready any more.
    writer.cancelWriting();
    EXPECT_EQ(writer.status(), AssetWriter::Status::cancelled);
    EXPECT_FALSE(writer.isReadyForMoreMediaData(video));
}

} // namespace
