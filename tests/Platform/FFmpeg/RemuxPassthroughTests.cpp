// The passthrough layer that the remux and the scrub build on: samples leave the writer exactly as
// the reader found them, the transform and codec tag travel along, a cut-off source never reads as
// complete.

#include "Fixtures/Process.h"
#include "Fixtures/RemuxFixtures.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/TranscodeFixtures.h"
#include "Fixtures/VideoFixtures.h"
#include "VideoCore/Engine/LibraryLogging.h"
#include "VideoCore/Engine/SerialTranscodeCoordinator.h"
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughConnection.h"
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughReader.h"
#include "VideoCore/Platform/FFmpeg/Passthrough/PassthroughWriter.h"
#include "VideoCore/Platform/FFmpeg/Read/MediaAsset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace VideoCore;
using namespace TamsioTest;

namespace {

// Calls silenceLibraryLogging during static initialisation, before any test runs; the comma
// expression yields true only so the call has a variable to initialise.
const bool librariesSilenced = (silenceLibraryLogging(), true);

// The fixture's defaults with two sound channels added; the other fixtures start from this one, so
// they keep the sound.
VideoFixture h264WithSound() {
    VideoFixture fixture;
    fixture.audioChannels = 2;
    return fixture;
}

// Swaps the video codec to libx265 with the hvc1 tag, keeping the two channels, so the copy must
// carry that tag through.
VideoFixture hevcWithSound() {
    VideoFixture fixture = h264WithSound();
    fixture.codec = "libx265";
    fixture.tag = "hvc1";
    return fixture;
}

// ProRes video with 16-bit PCM sound, the pair the storable cases expect MOV to accept and MP4 to
// refuse.
VideoFixture proresWithPCM() {
    VideoFixture fixture = h264WithSound();
    fixture.codec = "prores_ks";
    fixture.audioCodec = "pcm_s16le";
    return fixture;
}

// Both statuses are read after the writer has been finished or cancelled, so they are the final
// ones.
struct CopyOutcome {
    AssetReader::Status readerStatus;
    AssetWriter::Status writerStatus;
};

// Copies the first video track, and the first audio track when asked, the way a pass does:
// through a coordinator that feeds each input whenever the writer says it is ready.
CopyOutcome copyTracks(const std::filesystem::path& source, const std::filesystem::path& destination,
                       VideoContainerFormat container, bool withAudio) {
    // The reader and the track list come from the same asset, so each track handed to connect
    // belongs to the reader it is connected through.
    auto asset = std::make_shared<MediaAsset>(source);
    auto reader = PassthroughReader::create(asset);
    auto writer = PassthroughWriter::create(destination, container);
    writer->setShouldOptimizeForNetworkUse(true);
    std::vector<SerialTranscodeCoordinator::Pipe> pipes;
    auto tracks = asset->tracks(AssetTrack::MediaType::video);
    // at(0) throws when the source has no audio track, so callers pass withAudio only for sources
    // made with sound.
    if (withAudio) tracks.push_back(asset->tracks(AssetTrack::MediaType::audio).at(0));
    for (const auto& track : tracks) {
        auto connection = PassthroughConnection::connect(*reader, *writer, track);
        EXPECT_TRUE(connection);
        // The Pipe's third field is true only for the first track connected, the video, since
        // pipes is empty only then.
        if (connection) pipes.push_back({connection->output, connection->input, pipes.empty()});
    }
    // Reading and writing start only after every connection is made, and before the coordinator
    // pulls the first sample.
    EXPECT_TRUE(reader->startReading());
    EXPECT_TRUE(writer->startWriting());
    auto coordinator = SerialTranscodeCoordinator::create(reader, writer, std::move(pipes), {0, 1, 0, 1}, {});
    // A fresh token is never cancelled; the cut-off cases expect false as well, so false here
    // covers a run that ended with the reader completed or failed.
    EXPECT_FALSE(coordinator->runUntilCompleteOrCancelled(CancellationToken()));
    // A failed reader cancels the writer instead of finishing it, so a cut-off source never leaves
    // a completed output; PassthroughCutOff checks exactly this.
    if (reader->status() == AssetReader::Status::failed) {
        writer->cancelWriting();
    } else {
        writer->finishWriting();
    }
    return {reader->status(), writer->status()};
}

struct CopyCase {
    std::string name;
    VideoFixture source;
    std::string sourceExtension;
    VideoContainerFormat container;
    std::string expectedVideoTag;
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class PassthroughCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(PassthroughCopy, KeepsEverySampleTagAndRotation) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    VideoFixture fixture = c.source;
    // Every case gets a 90 degree rotation, so the checks on the rotation side data test the copy
    // of the transform.
    fixture.rotationDegrees = 90;
    const auto source = makeVideo(folder / ("source." + c.sourceExtension), fixture);
    const auto output = folder / (c.container == VideoContainerFormat::mp4 ? "out.mp4" : "out.mov");
    // A fixture without sound channels copies the video alone, so copyTracks never looks up an
    // audio track the source lacks.
    const bool withAudio = fixture.audioChannels > 0;

    const auto outcome = copyTracks(source, output, c.container, withAudio);

    EXPECT_EQ(outcome.readerStatus, AssetReader::Status::completed);
    EXPECT_EQ(outcome.writerStatus, AssetWriter::Status::completed);
    // Equal stream hashes of source and output mean each video sample was copied byte for byte,
    // with nothing re-encoded.
    EXPECT_EQ(streamHash(output, "v"), streamHash(source, "v"));
    if (withAudio) {
        EXPECT_EQ(streamHash(output, "a"), streamHash(source, "a"));
    }
    EXPECT_EQ(probeEntries(output, "stream=codec_tag_string"), probeEntries(source, "stream=codec_tag_string"));
    // The expected tag is searched for as a substring, since the probe output lists every stream's
    // tag.
    EXPECT_NE(probeEntries(output, "stream=codec_tag_string").find(c.expectedVideoTag), std::string::npos);
    // Checking the source too means a missing rotation at the next line points at the copy, not at
    // the fixture.
    EXPECT_EQ(probeEntries(source, "stream_side_data=rotation"), "rotation=90\n");
    EXPECT_EQ(probeEntries(output, "stream_side_data=rotation"), "rotation=90\n");
    const auto boxes = topLevelBoxes(output);
    // Compares where the first moov and the first mdat sit in the output's list of top-level
    // boxes.
    EXPECT_LT(std::find(boxes.begin(), boxes.end(), "moov"), std::find(boxes.begin(), boxes.end(), "mdat"))
        << "the movie header comes first";
}

INSTANTIATE_TEST_SUITE_P(
    Passthrough, PassthroughCopy,
    testing::Values(CopyCase{"H264AndAACFromMOVToMP4", h264WithSound(), "mov", VideoContainerFormat::mp4, "avc1"},
                    CopyCase{"HEVCAndAACFromMOVToMP4", hevcWithSound(), "mov", VideoContainerFormat::mp4, "hvc1"},
                    CopyCase{"VideoOnlyMOVToMP4", VideoFixture{}, "mov", VideoContainerFormat::mp4, "avc1"},
                    CopyCase{"MP4ToMOV", hevcWithSound(), "mp4", VideoContainerFormat::mov, "hvc1"},
                    CopyCase{"ProResAndPCMStayInMOV", proresWithPCM(), "mov", VideoContainerFormat::mov, "apco"}),
    [](const auto& info) { return info.param.name; });

struct StorableCase {
    std::string name;
    VideoFixture source;
    VideoContainerFormat container;
    bool videoStorable;
    bool audioStorable;
};

void PrintTo(const StorableCase& c, std::ostream* out) { *out << c.name; }

class PassthroughStorable : public testing::TestWithParam<StorableCase> {};

// Connections are attempted before reading or writing starts; the writer's path has no extension
// because the container is given explicitly.
TEST_P(PassthroughStorable, ConnectsOnlyWhatTheContainerStoresUnchanged) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    auto asset = std::make_shared<MediaAsset>(makeVideo(folder / "source.mov", c.source));
    auto reader = PassthroughReader::create(asset);
    auto writer = PassthroughWriter::create(folder / "out", c.container);
    const auto video = asset->tracks(AssetTrack::MediaType::video).at(0);
    const auto audio = asset->tracks(AssetTrack::MediaType::audio).at(0);
    EXPECT_EQ(PassthroughConnection::connect(*reader, *writer, video).has_value(), c.videoStorable);
    EXPECT_EQ(PassthroughConnection::connect(*reader, *writer, audio).has_value(), c.audioStorable);
    // A second connection of the same video track is refused in every case, including the case
    // where the first was refused too.
    EXPECT_FALSE(PassthroughConnection::connect(*reader, *writer, video)) << "one output per track";
}

INSTANTIATE_TEST_SUITE_P(
    Passthrough, PassthroughStorable,
    testing::Values(StorableCase{"ProResAndPCMNotInMP4", proresWithPCM(), VideoContainerFormat::mp4, false, false},
                    StorableCase{"ProResAndPCMInMOV", proresWithPCM(), VideoContainerFormat::mov, true, true},
                    StorableCase{"H264AndAACInMP4", h264WithSound(), VideoContainerFormat::mp4, true, true}),
    [](const auto& info) { return info.param.name; });

struct CutOffCase {
    std::string name;
    double keptFraction; // of the sample data
};

void PrintTo(const CutOffCase& c, std::ostream* out) { *out << c.name; }

class PassthroughCutOff : public testing::TestWithParam<CutOffCase> {};

TEST_P(PassthroughCutOff, FailsInsteadOfFinishingShort) {
    TemporaryFolder folder;
    // The fast-start copy puts the header ahead of the sample data, so even a fraction of 0.0
    // leaves a header the reader can open; the failure then has to come from the samples that are
    // missing.
    const auto whole = makeFastStartCopy(makeVideo(folder / "plain.mov", h264WithSound()), folder / "whole.mov");
    const auto source = makeCutOffCopy(whole, folder / "cut.mov", GetParam().keptFraction);

    const auto outcome = copyTracks(source, folder / "out.mp4", VideoContainerFormat::mp4, true);

    EXPECT_EQ(outcome.readerStatus, AssetReader::Status::failed);
    // Only "not completed" is required: the writer is cancelled after the reader fails, and any
    // status other than completed passes.
    EXPECT_NE(outcome.writerStatus, AssetWriter::Status::completed);
}

INSTANTIATE_TEST_SUITE_P(Passthrough, PassthroughCutOff,
                         testing::Values(CutOffCase{"JustAfterTheHeader", 0.0}, CutOffCase{"InTheMiddle", 0.5},
                                         CutOffCase{"OneSampleShort", 0.999}),
                         [](const auto& info) { return info.param.name; });

TEST(PassthroughWriterTest, AnInputWaitsWhileItRunsAheadOfTheOthers) {
    TemporaryFolder folder;
    VideoFixture fixture = h264WithSound();
    // Three seconds of video leave more than the one second of frames that the video may run ahead
    // of the sound.
    fixture.durationSeconds = 3;
    auto asset = std::make_shared<MediaAsset>(makeVideo(folder / "source.mov", fixture));
    auto reader = PassthroughReader::create(asset);
    auto writer = PassthroughWriter::create(folder / "out.mp4", VideoContainerFormat::mp4);
    auto video = PassthroughConnection::connect(*reader, *writer, asset->tracks(AssetTrack::MediaType::video).at(0));
    auto audio = PassthroughConnection::connect(*reader, *writer, asset->tracks(AssetTrack::MediaType::audio).at(0));
    ASSERT_TRUE(video && audio);
    // Before startWriting no input accepts data, even though both are already connected.
    EXPECT_FALSE(video->input->isReadyForMoreMediaData()) << "not before writing starts";
    ASSERT_TRUE(reader->startReading());
    ASSERT_TRUE(writer->startWriting());

    // Appends video samples for as long as the input says it is ready; a missing sample or a
    // failed append is a test failure and stops the loop, which then returns the count appended so
    // far.
    auto feedVideo = [&] {
        int samples = 0;
        while (video->input->isReadyForMoreMediaData()) {
            auto sample = video->output->copyNextSampleBuffer();
            if (!sample || !video->input->append(*sample)) {
                ADD_FAILURE() << (sample ? "append failed" : "no sample") << " after " << samples << "; reader " << static_cast<int>(reader->status())
                              << " writer " << static_cast<int>(writer->status());
                break;
            }
            ++samples;
        }
        return samples;
    };
    // Exactly one frame goes in before the input stops being ready, because no sound has been
    // appended yet.
    EXPECT_EQ(feedVideo(), 1) << "the video waits for the first sound";
    EXPECT_TRUE(audio->input->isReadyForMoreMediaData());
    EXPECT_TRUE(audio->input->append(*audio->output->copyNextSampleBuffer()));
    // 30 frames a second, at most a second ahead of the sound at time zero.
    const int moreSamples = feedVideo();
    // The bounds leave room around the 30 frames that a second holds.
    EXPECT_GE(moreSamples, 29);
    EXPECT_LE(moreSamples, 32);
    audio->input->markAsFinished();
    // Once the audio is finished, the video is no longer held back by it.
    EXPECT_TRUE(video->input->isReadyForMoreMediaData()) << "a finished input holds nobody back";
    EXPECT_FALSE(audio->input->isReadyForMoreMediaData());
    writer->cancelWriting();
    EXPECT_EQ(writer->status(), AssetWriter::Status::cancelled);
    // A cancelled writer turns every input away, the video one included.
    EXPECT_FALSE(video->input->isReadyForMoreMediaData());
}

} // namespace
