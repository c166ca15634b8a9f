/*
 * Runs HardwareVideoCompressor::compress end to end on sources made by the fixtures, then inspects
 * each output with ffprobe-based helpers and a decoded first frame. Before each test the fixture
 * points TMPDIR at a folder of its own, so every output and any leftover lands where the test can
 * list it; TearDown restores the variable. The fixture's compress records every progress value
 * under a mutex, so tests can check that progress rises to exactly 1.0. The cases cover target
 * size and archive modes, rotation, rejecting outputs that are not smaller, preview windows, sound
 * and codec settings, tone mapping, metadata policies, damaged inputs and cancellation.
 */
#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Models/VideoCompressionError.h"

#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/TranscodeFixtures.h"
#include "Fixtures/VideoFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace VideoCore;
using namespace TamsioTest;

namespace {

// Defaults for every test: HEVC unless stated, the mp4 container, an automatic resolution cap,
// preserveTimeline metadata and no options set. Tests then change single fields by name.
CompressionRequest videoRequest(CompressionMode mode, VideoCodecChoice codec = VideoCodecChoice::hevc) {
    return CompressionRequest{mode,
                              codec,
                              VideoContainerFormat::mp4,
                              VideoResolutionCap::automatic,
                              false,
                              MetadataPolicy::preserveTimeline,
                              false,
                              std::nullopt};
}

// The archive mode most tests use, built once for the whole file.
const CompressionMode balancedArchive = CompressionMode::archive(ArchiveQualityPreset::balanced);

// Takes a captureless lambda as a plain function pointer, so a fixture can be described inline as
// one expression starting from VideoFixture's defaults.
VideoFixture fixture(void (*configure)(VideoFixture&)) {
    VideoFixture made;
    configure(made);
    return made;
}

// Returns the key's value from the first stream whose codec_type matches. An empty string means
// that stream lacks the key. Text such as "(no audio stream)" means there is no such stream, which
// lets a table expect a missing track by value.
std::string streamEntry(const std::vector<std::map<std::string, std::string>>& streams, const std::string& type,
                        const std::string& key) {
    for (const auto& stream : streams) {
        auto found = stream.find("codec_type");
        if (found != stream.end() && found->second == type) {
            auto entry = stream.find(key);
            return entry == stream.end() ? "" : entry->second;
        }
    }
    return "(no " + type + " stream)";
}

// Every output of these jobs lands in a folder of the test's own, so a file left behind shows.
class VideoCompressEndToEnd : public testing::Test {
protected:
    // TMPDIR is replaced for the life of one test. A variable that was unset or empty is
    // remembered as empty, so TearDown unsets it.
    void SetUp() override {
        if (const char* previous = std::getenv("TMPDIR")) previousTemporaryDirectory_ = previous;
        ::setenv("TMPDIR", outputs.path().c_str(), 1);
    }
    void TearDown() override {
        if (previousTemporaryDirectory_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", previousTemporaryDirectory_.c_str(), 1);
    }

    // Clears progress first so each call's values stand alone. The callback may be called from
    // another thread, hence the lock around push_back.
    CompressionResult compress(const std::filesystem::path& source, const CompressionRequest& request,
                               const CancellationToken& cancellation = CancellationToken()) {
        progress.clear();
        return compressor.compress(
            source, request,
            [this](double value) {
                std::lock_guard lock(progressMutex);
                progress.push_back(value);
            },
            cancellation);
    }

    // sources holds the generated inputs. outputs is the folder TMPDIR points at, and it must be
    // empty after any failed job.
    TemporaryFolder sources;
    TemporaryFolder outputs;
    HardwareVideoCompressor compressor;
    std::mutex progressMutex;
    std::vector<double> progress;

private:
    // Empty when TMPDIR had no value before the test.
    std::string previousTemporaryDirectory_;
};

} // namespace

// With a 2 MB custom target for 10 s of 1080p60, the test expects the output cut to 1280x720 at 30
// fps in bt709. The size limit is also checked against the file's real size on disk.
TEST_F(VideoCompressEndToEnd, TenSeconds1080p60IntoTwoMegabytesOfHEVC) {
    auto source = makeVideo(sources / "clip.mov", fixture([](VideoFixture& f) {
                                f.width = 1920;
                                f.height = 1080;
                                f.frameRate = 60;
                                f.durationSeconds = 10;
                                f.audioChannels = 2;
                            }));
    auto result = compress(source, videoRequest(CompressionMode::targetSize(TargetSizePreset::custom(2))));

    EXPECT_LE(result.compressedSizeBytes, 2'000'000);
    EXPECT_EQ(result.compressedSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(result.outputURL)));
    EXPECT_EQ(result.outputURL.parent_path(), outputs.path());
    EXPECT_EQ(result.outputURL.extension(), ".mp4");
    // rfind with position 0 is a starts-with check for the fixed output name prefix.
    EXPECT_EQ(result.outputURL.filename().string().rfind("Tamsio_", 0), 0u);

    auto streams = probeStreamEntries(result.outputURL);
    EXPECT_EQ(streamEntry(streams, "video", "codec_tag_string"), "hvc1");
    EXPECT_EQ(streamEntry(streams, "video", "width"), "1280");
    EXPECT_EQ(streamEntry(streams, "video", "height"), "720");
    EXPECT_EQ(streamEntry(streams, "video", "r_frame_rate"), "30/1");
    EXPECT_EQ(streamEntry(streams, "video", "color_primaries"), "bt709");
    EXPECT_EQ(streamEntry(streams, "video", "color_transfer"), "bt709");
    EXPECT_EQ(streamEntry(streams, "video", "color_space"), "bt709");
    EXPECT_EQ(streamEntry(streams, "audio", "codec_name"), "aac");
    EXPECT_EQ(streamEntry(streams, "audio", "sample_rate"), "48000");
    EXPECT_NEAR(probeDuration(result.outputURL), 10, 0.1);

    // Progress must never fall and must end at exactly 1.0. Since the value before the last is
    // below 1.0, and the sequence is sorted, 1.0 can appear only as the final report.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LT(progress[progress.size() - 2], 1.0);
}

TEST_F(VideoCompressEndToEnd, RotatedRecordingComesOutUpright) {
    // Each case gives the source's rotate tag, the decoded size expected, and where red should
    // appear. The bottom-right corner is red only after the half turn.
    struct Case {
        const char* name;
        int rotation;
        int width, height;
        // Where the viewer saw the red corner.
        bool redTopLeft, redTopRight, redBottomLeft;
    };
    const std::vector<Case> cases = {
        // A rotate tag of 90 shows the stored picture turned a quarter counter-clockwise.
        {"rotate tag 90", 90, 360, 640, false, false, true},
        {"rotate tag 270", 270, 360, 640, false, true, false},
        {"half turn", 180, 640, 360, false, false, false},
        {"upright", 0, 640, 360, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = makeOrientationMarkerVideo(sources / (std::to_string(c.rotation) + ".mov"), c.rotation);
        auto result = compress(source, videoRequest(balancedArchive, VideoCodecChoice::h264));
        auto streams = probeStreamEntries(result.outputURL);
        // An empty rotation entry means the output has no rotate tag, so the pixels themselves
        // were turned. For quarter turns, width and height swap: 360x640 instead of 640x360.
        EXPECT_EQ(streamEntry(streams, "video", "rotation"), "");
        auto frame = decodeFirstFrame(result.outputURL);
        ASSERT_EQ(frame.width, c.width);
        ASSERT_EQ(frame.height, c.height);
        // Colours are sampled 20 pixels in from each corner.
        EXPECT_EQ(frame.isRed(20, 20), c.redTopLeft);
        EXPECT_EQ(frame.isRed(frame.width - 20, 20), c.redTopRight);
        EXPECT_EQ(frame.isRed(20, frame.height - 20), c.redBottomLeft);
        EXPECT_EQ(frame.isRed(frame.width - 20, frame.height - 20), c.rotation == 180);
    }
}

// The 40 kb/s source is expected to be no larger than its balanced archive. With
// rejectIfNotSmaller set, the job must throw outputNotSmallerThanSource carrying both sizes, leave
// no output, and never report progress of 1.0.
TEST_F(VideoCompressEndToEnd, ArchiveOfAnAlreadySmallFileIsRejectedAndLeavesNothing) {
    auto source = makeVideo(sources / "small.mp4", fixture([](VideoFixture& f) { f.bitRate = "40k"; }));
    auto rejectRequest = videoRequest(balancedArchive);
    rejectRequest.rejectIfNotSmaller = true;
    try {
        compress(source, rejectRequest);
        FAIL() << "the output was not rejected";
    } catch (const VideoCompressionError& error) {
        EXPECT_EQ(error.errorCase(), VideoCompressionError::Case::outputNotSmallerThanSource);
        EXPECT_EQ(error.originalBytes(), static_cast<std::int64_t>(std::filesystem::file_size(source)));
        EXPECT_GE(error.compressedBytes(), error.originalBytes());
    }
    EXPECT_EQ(filesIn(outputs.path()), std::vector<std::string>{});
    EXPECT_TRUE(progress.empty() || progress.back() < 1.0);
}

TEST_F(VideoCompressEndToEnd, PreviewOfAMinuteLastsFiveSeconds) {
    auto source = makeVideo(sources / "minute.mp4", fixture([](VideoFixture& f) {
                                f.frameRate = 15;
                                f.durationSeconds = 60;
                                f.audioChannels = 1;
                            }));
    auto previewRequest = videoRequest(CompressionMode::targetSize(TargetSizePreset::discord10MB()));
    previewRequest.previewWindowSeconds = 5;
    auto result = compress(source, previewRequest);
    EXPECT_TRUE(result.wasPreview);
    EXPECT_EQ(result.outputURL.filename().string().rfind("Tamsio_Preview_", 0), 0u);
    // A tolerance of 0.07 s is about one frame at 15 fps (1/15 ≈ 0.067 s).
    EXPECT_NEAR(probeDuration(result.outputURL), 5.0, 0.07);
    auto streams = probeStreamEntries(result.outputURL);
    EXPECT_EQ(streamEntry(streams, "video", "nb_frames"), "75"); // 5 s at the source's 15 fps
    EXPECT_EQ(streamEntry(streams, "audio", "channels"), "1");
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_GT(progress.size(), 10u); // measured against the 5 s slice, not the minute
}

TEST_F(VideoCompressEndToEnd, SoundAndCodecSettingsFollowTheSource) {
    // Each row ties a codec to its tag and profile: h264 gives avc1 High, and hevc gives hvc1
    // Main. Six channels are mixed down to two, mono stays mono, and a silent source gets no audio
    // track.
    struct Case {
        const char* name;
        VideoFixture fixture;
        VideoCodecChoice codec;
        std::string tag, profile, channels;
    };
    const std::vector<Case> cases = {
        {"six channels become stereo", fixture([](VideoFixture& f) { f.audioChannels = 6; }), VideoCodecChoice::h264,
         "avc1", "High", "2"},
        {"mono stays mono", fixture([](VideoFixture& f) { f.audioChannels = 1; }), VideoCodecChoice::hevc, "hvc1",
         "Main", "1"},
        {"no sound, no audio track", VideoFixture{}, VideoCodecChoice::h264, "avc1", "High", "(no audio stream)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = makeVideo(sources / (std::string(c.name) + ".mov"), c.fixture);
        auto result = compress(source, videoRequest(balancedArchive, c.codec));
        auto streams = probeStreamEntries(result.outputURL);
        EXPECT_EQ(streamEntry(streams, "video", "codec_tag_string"), c.tag);
        EXPECT_EQ(streamEntry(streams, "video", "profile"), c.profile);
        EXPECT_EQ(streamEntry(streams, "audio", "channels"), c.channels);
        // The sample rate is checked only when the source had sound, since otherwise the output
        // has no audio stream.
        if (c.fixture.audioChannels > 0) {
            EXPECT_EQ(streamEntry(streams, "audio", "sample_rate"), "48000");
        }
    }
}

// An HEVC source with PQ transfer (smpte2084) must come out with bt709 transfer and primaries and
// 8-bit 4:2:0 pixels.
TEST_F(VideoCompressEndToEnd, HighDynamicRangeIsToneMappedToBT709) {
    auto source = makeVideo(sources / "pq.mov", fixture([](VideoFixture& f) {
                                f.codec = "libx265";
                                f.transfer = "smpte2084";
                            }));
    auto result = compress(source, videoRequest(balancedArchive));
    auto streams = probeStreamEntries(result.outputURL);
    EXPECT_EQ(streamEntry(streams, "video", "color_transfer"), "bt709");
    EXPECT_EQ(streamEntry(streams, "video", "color_primaries"), "bt709");
    EXPECT_EQ(streamEntry(streams, "video", "pix_fmt"), "yuv420p");
}

// One tagged source is compressed under each policy. preserveTimeline keeps location and creation
// date, stripLocationOnly drops only the location, and stripAllPrivacy drops both. hadGPSInSource
// describes the input, so it is true every time.
TEST_F(VideoCompressEndToEnd, MetadataFollowsThePolicy) {
    auto source = makeVideo(sources / "tagged.mov", fixture([](VideoFixture& f) {
                                f.metadata = {{"com.apple.quicktime.location.ISO6709", "+37.3318-122.0312/"},
                                              {"com.apple.quicktime.creationdate", "2024-03-01T10:20:30Z"}};
                                f.quickTimeMetadata = true;
                            }));
    struct Case {
        MetadataPolicy policy;
        bool gps;
        bool date;
    };
    for (const auto& c :
         {Case{MetadataPolicy::preserveTimeline, true, true}, Case{MetadataPolicy::stripLocationOnly, false, true},
          Case{MetadataPolicy::stripAllPrivacy, false, false}}) {
        SCOPED_TRACE(rawValue(c.policy));
        auto policyRequest = videoRequest(balancedArchive);
        policyRequest.metadataPolicy = c.policy;
        auto result = compress(source, policyRequest);
        EXPECT_TRUE(result.hadGPSInSource);
        EXPECT_EQ(result.hasGPSInOutput, c.gps);
        EXPECT_EQ(result.preservedCreationDate.has_value(), c.date);
        // The creation date is checked twice: in the result, and as a format tag read back from
        // the file.
        EXPECT_EQ(!probeFormatTag(result.outputURL, "com.apple.quicktime.creationdate").empty(), c.date);
    }
}

// Each source must either throw or produce an output of the expected width. In both outcomes
// outputs must be empty afterwards, so a successful output is removed before the check.
TEST_F(VideoCompressEndToEnd, BadInputsFailCleanlyOrComeOutRight) {
    auto base = makeVideo(sources / "base.mp4", fixture([](VideoFixture& f) {
                              f.width = 640;
                              f.height = 360;
                              f.durationSeconds = 3;
                              f.audioChannels = 2;
                          }));
    // size is taken once from the fast-start copy and used for the halfway cut below. The base
    // file is cut at 20,000 bytes instead.
    auto fastStart = makeFastStartCopy(base, sources / "faststart.mp4");
    auto size = std::filesystem::file_size(fastStart);
    writeFile(sources / "empty.mov", "");
    writeFile(sources / "text.mov", "This is a note, not a movie.\n");

    struct Case {
        const char* name;
        std::function<std::filesystem::path()> make;
        bool succeeds;
        std::string width; // of a successful output
    };
    const std::vector<Case> cases = {
        {"zero bytes", [&] { return sources / "empty.mov"; }, false, ""},
        {"text named .mov", [&] { return sources / "text.mov"; }, false, ""},
        {"truncated before its index", [&] { return makeTruncatedCopy(base, sources / "cut-index.mp4", 20'000); },
         false, ""},
        // The index survives, the media data breaks off: the pass must fail, not end the tracks early.
        {"truncated in its media data",
         [&] { return makeTruncatedCopy(fastStart, sources / "cut-data.mp4", size / 2); }, false, ""},
        {"audio only",
         [&] {
             return makeVideo(sources / "sound.m4a", fixture([](VideoFixture& f) {
                                  f.video = false;
                                  f.audioChannels = 2;
                              }));
         },
         false, ""},
        {"odd-sized PNG in MOV",
         [&] {
             return makeVideo(sources / "png.mov", fixture([](VideoFixture& f) {
                                  // A width of 321 is expected to come out as the even 320.
                                  f.width = 321;
                                  f.height = 181;
                                  f.codec = "png";
                              }));
         },
         true, "320"},
        {"ProRes with PCM sound",
         [&] {
             return makeVideo(sources / "prores.mov", fixture([](VideoFixture& f) {
                                  f.codec = "prores_ks";
                                  f.audioChannels = 2;
                                  f.audioCodec = "pcm_s16le";
                              }));
         },
         true, "320"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = c.make();
        try {
            auto result = compress(source, videoRequest(balancedArchive, VideoCodecChoice::h264));
            // If a damaged source yields an output, this reports it. The width check still runs
            // and the file is removed, so later cases start from an empty folder.
            EXPECT_TRUE(c.succeeds) << "a damaged source gave an output";
            EXPECT_EQ(streamEntry(probeStreamEntries(result.outputURL), "video", "width"), c.width);
            std::filesystem::remove(result.outputURL);
        } catch (const std::exception& error) {
            EXPECT_FALSE(c.succeeds) << error.what();
        }
        EXPECT_EQ(filesIn(outputs.path()), std::vector<std::string>{});
    }
}

// The job cancels itself from its own progress callback once progress reaches 10%. It must throw a
// cancelled VideoCompressionError and leave nothing in outputs, and caught confirms that compress
// did not return normally. The compressor is called directly here, so progress is not recorded.
TEST_F(VideoCompressEndToEnd, CancellingARunningJobLeavesNoFile) {
    auto source = makeVideo(sources / "long.mov", fixture([](VideoFixture& f) {
                                f.width = 640;
                                f.height = 360;
                                f.durationSeconds = 20;
                                f.audioChannels = 2;
                            }));
    CancellationToken cancellation;
    bool caught = false;
    try {
        compressor.compress(
            source, videoRequest(balancedArchive),
            [&](double value) {
                if (value >= 0.1) cancellation.cancel();
            },
            cancellation);
    } catch (const VideoCompressionError& error) {
        caught = true;
        EXPECT_EQ(error.errorCase(), VideoCompressionError::Case::cancelled);
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(filesIn(outputs.path()), std::vector<std::string>{});
}
