// Every frame and the whole duration of a video survive the commands that write it: a transcode
// at any source frame rate, the transcode that stands in for a remux, a source of a single frame,
// and a lossless remux of a stream with B-frames. ffprobe and the ffmpeg command line doing the
// same work are the judges.
#include "Fixtures/Process.h"
#include "Fixtures/RemuxFixtures.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/TranscodeFixtures.h"
#include "Fixtures/VideoFixtures.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace TamsioTest;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// What the ffmpeg command line makes of `source` with the frame-rate filter at the output's rate.
VideoTiming referenceTiming(const fs::path& source, const fs::path& output, const fs::path& reference) {
    // The rate is read from the first stream of the program's output, so the reference is
    // resampled to the rate the program chose; -map 0:v keeps only the video, and -nostdin keeps
    // ffmpeg off the test's input.
    const std::string rate = probeStreamEntries(output).at(0).at("r_frame_rate");
    runTool({"ffmpeg", "-v", "error", "-y", "-nostdin", "-i", source.string(), "-map", "0:v", "-vf", "fps=" + rate,
             "-c:v", "libx264", "-preset", "ultrafast", reference.string()});
    return probeVideoTiming(reference);
}

json reportOf(const std::vector<std::string>& arguments) {
    // Checks only the exit status; parsing without exceptions yields a discarded value for bad
    // text instead of throwing here.
    const auto result = runCLI(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    return json::parse(result.out, nullptr, false);
}

struct FrameRateCase {
    std::string name;
    VideoFixture source;
};
// Lets googletest print a case by its name.
void PrintTo(const FrameRateCase& c, std::ostream* out) { *out << c.name; }

// exactRate gives the rate as a fraction where the decimal is not exact, as 60000/1001 for 59.94;
// every clip has stereo sound.
VideoFixture clip(double frameRate, double seconds, std::string exactRate = {}) {
    VideoFixture fixture;
    fixture.frameRate = frameRate;
    fixture.exactFrameRate = std::move(exactRate);
    fixture.durationSeconds = seconds;
    fixture.audioChannels = 2;
    return fixture;
}

class ShrinkKeepsEveryFrame : public testing::TestWithParam<FrameRateCase> {
protected:
    TemporaryFolder folder;
};

TEST_P(ShrinkKeepsEveryFrame, AsTheCommandLineDoes) {
    const auto source = makeVideo(folder / "clip.mov", GetParam().source);
    const auto output = folder / "small.mp4";

    const auto result = reportOf({"shrink", source.string(), "--out", output.string()});
    ASSERT_EQ(result.value("status", ""), "ok") << result.dump();

    const auto written = probeVideoTiming(output);
    // The frame count must equal ffmpeg's at the same rate, the duration must agree with it to 1
    // ms, and with the source to 0.034 s, just over 1/30 s (≈ 0.0333).
    const auto expected = referenceTiming(source, output, folder / "reference.mp4");
    EXPECT_EQ(written.frames, expected.frames);
    EXPECT_NEAR(written.durationSeconds, expected.durationSeconds, 0.001);
    EXPECT_NEAR(written.durationSeconds, probeVideoTiming(source).durationSeconds, 0.034) << "within a frame";
}

// The lambda names each instance after its case, so a failure reads as, for example,
// FrameRates/ShrinkKeepsEveryFrame.AsTheCommandLineDoes/Film24.
INSTANTIATE_TEST_SUITE_P(FrameRates, ShrinkKeepsEveryFrame,
                         testing::Values(FrameRateCase{"SlidesAt1", clip(1, 3)},
                                         FrameRateCase{"Film24", clip(24, 2)},
                                         FrameRateCase{"Video30", clip(30, 2)},
                                         FrameRateCase{"NTSC59_94", clip(59.94, 2, "60000/1001")},
                                         FrameRateCase{"Video60", clip(60, 2)}),
                         [](const auto& info) { return info.param.name; });

class FrameTiming : public testing::Test {
protected:
    TemporaryFolder folder;
};

TEST_F(FrameTiming, TheTranscodeStandingInForARemuxKeepsEveryFrame) {
    const auto source = makeVideo(folder / "studio.mov", proResRecording());
    const auto output = folder / "studio.mp4";

    reportOf({"mov2mp4", source.string(), "--out", output.string()});

    // An h264 stream in the output shows the command re-encoded rather than copied; the written
    // file must then hold 30 frames over 1.0 s.
    ASSERT_EQ(probeStreamEntries(output).at(0).at("codec_name"), "h264") << "a transcode, not a remux";
    const auto written = probeVideoTiming(output);
    EXPECT_EQ(written.frames, 30);
    EXPECT_NEAR(written.durationSeconds, 1.0, 0.001);
}

// A source of one frame is a short video, never an empty file; one too short to plan is refused.
TEST_F(FrameTiming, ASingleFrameComesOutAsAPlayableVideoOrIsRefused) {
    struct Case {
        const char* name;
        const char* file;
        VideoFixture source;
        bool refused;
    };
    // One frame at frameRate lasts 1/frameRate s: 10 fps gives 0.1 s, 1 fps gives 1 s, and 30 fps
    // gives about 0.033 s, the case that is refused.
    auto oneFrame = [](const char* codec, double frameRate) {
        VideoFixture fixture;
        fixture.codec = codec;
        fixture.frameRate = frameRate;
        fixture.frames = 1;
        return fixture;
    };
    const Case cases[] = {
        {"H.264 frame lasting 0.1 s", "one.mp4", oneFrame("libx264", 10), false},
        {"GIF frame lasting 0.1 s", "one.gif", oneFrame("gif", 10), false},
        {"H.264 frame lasting 1 s", "still.mov", oneFrame("libx264", 1), false},
        {"H.264 frame lasting 1/30 s, below the shortest plan", "blink.mp4", oneFrame("libx264", 30), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = makeVideo(folder / c.file, c.source);
        // Each case writes to its own name, so a refused case can check that nothing appeared
        // under that name.
        const auto output = folder / (std::string("shrunk-") + c.file + ".mp4");

        const auto result = runCLI({"shrink", source.string(), "--out", output.string()});
        if (c.refused) {
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.err.find("Error: "), std::string::npos) << result.err;
            EXPECT_FALSE(fs::exists(output));
            continue;
        }
        ASSERT_EQ(result.status, 0) << result.err;
        const auto written = probeVideoTiming(output);
        const auto expected = referenceTiming(source, output, folder / "reference.mp4");
        // The output must hold at least one frame, as many as ffmpeg produces, and must be
        // readable by the program's own inspect.
        EXPECT_GE(written.frames, 1);
        EXPECT_EQ(written.frames, expected.frames);
        EXPECT_NEAR(written.durationSeconds, expected.durationSeconds, 0.001);
        EXPECT_EQ(runCLI({"inspect", output.string()}).status, 0) << "our own inspect reads it back";
    }
}

// The remux copies samples as stored; their timing, the last sample's duration included, must
// come out as the source has it, to the millisecond.
TEST_F(FrameTiming, ALosslessRemuxOfBFramesKeepsTheDuration) {
    struct Case {
        const char* name;
        VideoFixture source;
    };
    // audioChannels of 0 gives the first case a clip without sound, as its name says.
    auto withBFrames = [](double frameRate, double seconds, int audioChannels) {
        VideoFixture fixture;
        fixture.frameRate = frameRate;
        fixture.durationSeconds = seconds;
        fixture.bFrames = true;
        fixture.audioChannels = audioChannels;
        return fixture;
    };
    const Case cases[] = {
        {"4 s at 30 fps", withBFrames(30, 4, 0)},
        {"2 s at 24 fps with sound", withBFrames(24, 2, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = makeVideo(folder / "b.mov", c.source);
        const auto output = folder / "b.mp4";
        // Both cases share b.mov and b.mp4; removing the earlier output means a failed run cannot
        // pass on the previous case's file.
        fs::remove(output);

        reportOf({"mov2mp4", source.string(), "--out", output.string()});

        const auto original = probeStreamEntries(source);
        const auto copied = probeStreamEntries(output);
        // Streams are compared pairwise by index, so the copy must keep the source's stream count
        // and order.
        ASSERT_EQ(copied.size(), original.size());
        // ffprobe gives these fields as strings, hence "2" here and the std::stod conversions
        // below.
        ASSERT_EQ(copied[0].at("has_b_frames"), "2") << "the fixture has B-frames";
        for (std::size_t i = 0; i < copied.size(); ++i) {
            EXPECT_EQ(copied[i].at("nb_frames"), original[i].at("nb_frames"));
            // Per stream, frame counts must match and durations agree to half a millisecond; the
            // container duration is held to the same bound.
            EXPECT_NEAR(std::stod(copied[i].at("duration")), std::stod(original[i].at("duration")), 0.0005);
        }
        EXPECT_NEAR(probeDuration(output), probeDuration(source), 0.0005);
        // Equal hashes of the video stream mean the samples were copied unchanged.
        EXPECT_EQ(streamHash(output, "v"), streamHash(source, "v"));
    }
}

} // namespace
