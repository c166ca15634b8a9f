/*
 * Runs AudioCompressor end to end on real sources, made either by ffmpeg's lavfi generators or
 * written as WAV tones, and checks each result against the output file and the stream data from
 * probeStreams. Cases cover encoding to 48 kHz AAC with the preset's rate and channels, a byte
 * target that lowers the rate, taking the sound out of videos and mixing their tracks, progress
 * reports, the rule that refuses an output not smaller than its source, and bad inputs. Outputs
 * land in the system temp directory rather than the test's folder, so each test removes its own
 * through OutputCleanup.
 */
#include "VideoCore/Audio/AudioCompressor.h"
#include "VideoCore/Platform/PlatformError.h"

#include "Fixtures/AudioFixtures.h"
#include "Fixtures/PDFFixtures.h"
#include "Fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <regex>
#include <thread>

using namespace VideoCore;
using TamsioTest::makeWithFFmpeg;
using TamsioTest::probeStreams;
using TamsioTest::TemporaryFolder;

namespace {

// A source named after its unique folder, so that outputs of tests running side by side never mix.
std::filesystem::path sourceIn(const TemporaryFolder& folder, const std::string& extension) {
    // For a folder named x the source is x/x.wav; outputs are named from the source stem, so the
    // stem carries the folder's uniqueness into the shared temp directory.
    return folder / (folder.path().filename().string() + extension);
}

// Outputs land outside the temporary folder, so this removes one when the test ends, even after a
// failed assertion; the error_code overload keeps the destructor from throwing, and a missing file
// or an empty path is ignored.
struct OutputCleanup {
    std::filesystem::path path;
    ~OutputCleanup() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

using SourceMaker = std::function<void(const std::filesystem::path&)>;

// The frame count is seconds times the rate, rounded: 0.06 s at 48,000 Hz is 2,880 frames.
SourceMaker toneWAV(double seconds, int channels, int sampleRate = 48'000) {
    return [=](const std::filesystem::path& path) {
        TamsioTest::writeToneWAV(path, std::lround(seconds * sampleRate), channels, sampleRate);
    };
}

// The arguments are copied into the closure, so the maker stays valid after the call that built it
// returns.
SourceMaker withFFmpeg(std::vector<std::string> arguments) {
    return [arguments](const std::filesystem::path& path) { makeWithFFmpeg(path, arguments); };
}

// A 3 s, 440 Hz sine at 44.1 kHz made stereo, so a 48 kHz output also shows that the sound was
// resampled.
const std::vector<std::string> stereoTone3s{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3",
                                            "-ac", "2"};

// ---------------------------------------------------------------------------------------------

struct EncodeCase {
    std::string name;
    std::string extension;
    SourceMaker make;
    AudioCompressionPreset preset;
    // An optional byte target for the output; the fields after it are what the output must show.
    std::optional<std::int64_t> target;
    double duration;
    int channels;
    std::int64_t bitRate;
    friend void PrintTo(const EncodeCase& c, std::ostream* out) { *out << c.name; }
};

class AudioEncoding : public testing::TestWithParam<EncodeCase> {};

TEST_P(AudioEncoding, WritesAACAt48kHzWithTheChosenChannelsAndRate) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    auto source = sourceIn(folder, c.extension);
    c.make(source);

    // With the last argument false, an output no smaller than its source is still returned, so
    // these checks hold whatever sizes come out.
    auto result = AudioCompressor().compress(source, AudioCompressionRequest(c.preset, c.target, false));
    OutputCleanup cleanup{result.outputURL};

    EXPECT_EQ(result.outputURL.parent_path(), std::filesystem::temp_directory_path());
    // The name is the source stem, then "_vesk_", six uppercase hex digits and ".m4a".
    EXPECT_TRUE(std::regex_match(result.outputURL.filename().string(),
                                 std::regex(source.stem().string() + "_vesk_[0-9A-F]{6}\\.m4a")))
        << result.outputURL;
    EXPECT_EQ(result.originalSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(source)));
    EXPECT_EQ(result.compressedSizeBytes, static_cast<std::int64_t>(std::filesystem::file_size(result.outputURL)));
    EXPECT_NEAR(result.durationSeconds, c.duration, 0.05);
    EXPECT_EQ(result.bitRateBps, c.bitRate);
    EXPECT_GE(result.elapsedSeconds, 0);

    auto streams = probeStreams(result.outputURL);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].codecType, "audio");
    EXPECT_EQ(streams[0].codecName, "aac");
    EXPECT_EQ(streams[0].sampleRate, 48'000);
    EXPECT_EQ(streams[0].channels, c.channels);
    EXPECT_NEAR(streams[0].durationSeconds, c.duration, 0.05);
    // The measured rate of the stream may stray up to 15% from the chosen one, since an AAC
    // encoder does not land exactly on its target.
    EXPECT_NEAR(static_cast<double>(streams[0].bitRate), static_cast<double>(c.bitRate), 0.15 * static_cast<double>(c.bitRate));
}

// VoiceIsMono starts from a 192 kbps stereo MP3 and must come out 64 kbps mono; six channels are
// mixed down to two; the 0.06 s tone, 2,880 frames at 48 kHz, must pass the length check.
INSTANTIATE_TEST_SUITE_P(
    Audio, AudioEncoding,
    testing::Values(
        EncodeCase{"StereoWAV", ".wav", withFFmpeg(stereoTone3s), AudioCompressionPreset::balanced, std::nullopt, 3, 2, 128'000},
        EncodeCase{"HighQualityFLAC", ".flac", withFFmpeg(stereoTone3s), AudioCompressionPreset::highQuality,
                   std::nullopt, 3, 2, 192'000},
        EncodeCase{"MonoSourceStaysMono", ".wav", toneWAV(3, 1), AudioCompressionPreset::balanced, std::nullopt, 3, 1, 128'000},
        EncodeCase{"VoiceIsMono", ".mp3",
                   withFFmpeg({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=44100:duration=3", "-ac", "2",
                               "-b:a", "192k"}),
                   AudioCompressionPreset::voiceCompact, std::nullopt, 3, 1, 64'000},
        EncodeCase{"SixChannelsBecomeStereo", ".wav", toneWAV(3, 6), AudioCompressionPreset::balanced, std::nullopt, 3, 2, 128'000},
        // 10 s under 60,000 bytes: 60,000 x 0.94 x 8 / 10 = 45,120 bits per second, mono.
        EncodeCase{"SmallTargetLowersTheRateAndGoesMono", ".wav", toneWAV(10, 2), AudioCompressionPreset::highQuality,
                   60'000, 10, 1, 45'120},
        EncodeCase{"JustOverTheShortestLength", ".wav", toneWAV(0.06, 2), AudioCompressionPreset::balanced, std::nullopt,
                   0.06, 2, 128'000}),
    [](const auto& info) { return info.param.name; });

// One megabyte over 100 s gives 1,000,000 x 0.94 x 8 / 100 = 75,200 bits per second, above 64,000,
// so both channels stay; amerge joins the noise and the tone into one two-channel stream.
TEST(AudioCompressor, HundredSecondsOfStereoFitUnderOneMegabyte) {
    TemporaryFolder folder;
    auto source = sourceIn(folder, ".wav");
    makeWithFFmpeg(source, {"-f", "lavfi", "-i", "anoisesrc=color=pink:sample_rate=48000:amplitude=0.3:duration=100",
                            "-f", "lavfi", "-i", "sine=frequency=523:sample_rate=48000:duration=100", "-filter_complex",
                            "[0:a][1:a]amerge=inputs=2[a]", "-map", "[a]"});

    auto result = AudioCompressor().compress(
        source, AudioCompressionRequest(AudioCompressionPreset::balanced, 1'000'000, false));
    OutputCleanup cleanup{result.outputURL};

    EXPECT_EQ(result.bitRateBps, 75'200);
    EXPECT_LT(result.compressedSizeBytes, 1'000'000);
    auto streams = probeStreams(result.outputURL);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].channels, 2);
    EXPECT_NEAR(streams[0].durationSeconds, 100, 0.1);
}

// The source holds an H.264 picture and a stereo AAC track; the output must keep one stream only,
// the sound.
TEST(AudioCompressor, ExtractsTheSoundOfAVideo) {
    TemporaryFolder folder;
    auto source = sourceIn(folder, ".mp4");
    makeWithFFmpeg(source, {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=2", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset",
                            "ultrafast", "-c:a", "aac", "-ac", "2"});

    auto result = AudioCompressor().compress(source, AudioCompressionRequest(AudioCompressionPreset::balanced, std::nullopt, false));
    OutputCleanup cleanup{result.outputURL};

    EXPECT_EQ(result.outputURL.extension(), ".m4a");
    EXPECT_EQ(result.outputURL.stem().string().rfind(source.stem().string() + "_vesk_", 0), 0u);
    auto streams = probeStreams(result.outputURL);
    ASSERT_EQ(streams.size(), 1u) << "the picture is left behind";
    EXPECT_EQ(streams[0].codecName, "aac");
    EXPECT_NEAR(streams[0].durationSeconds, 2, 0.1);
    auto samples = TamsioTest::decodeToMono8k(result.outputURL);
    // Samples 800 to 15,200 at 8 kHz span 0.1 s to 1.9 s, leaving out the edges; a sine peaking
    // near 0.126 has an RMS near 0.089, so 0.04 leaves room for encoding losses.
    EXPECT_GT(TamsioTest::rootMeanSquare(samples, 800, 15'200), 0.04); // the tone is at -18 dBFS
}

// Two tracks that take turns: a first that sounds only in the first second, a second only in the
// next. One output that sounds throughout holds both.
TEST(AudioCompressor, MixesEveryAudioTrackIntoOne) {
    TemporaryFolder folder;
    auto source = sourceIn(folder, ".mov");
    makeWithFFmpeg(source, {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=2", "-f", "lavfi", "-i",
                            "aevalsrc=if(lt(t\\,1)\\,0.5*sin(2*PI*440*t)\\,0):s=48000:d=2", "-f", "lavfi", "-i",
                            "aevalsrc=if(lt(t\\,1)\\,0\\,0.5*sin(2*PI*660*t)):s=48000:d=2", "-map", "0", "-map", "1",
                            "-map", "2", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"});
    // Three streams: the picture and the two audio tracks, each input mapped in explicitly.
    ASSERT_EQ(probeStreams(source).size(), 3u);

    auto result = AudioCompressor().compress(source, AudioCompressionRequest(AudioCompressionPreset::balanced, std::nullopt, false));
    OutputCleanup cleanup{result.outputURL};

    auto samples = TamsioTest::decodeToMono8k(result.outputURL);
    // 15,000 samples at 8 kHz is 1.875 s, enough for the second window below.
    ASSERT_GE(samples.size(), 15'000u);
    // At 8 kHz, samples 1,000 to 7,000 lie at 0.125 to 0.875 s, inside the first track's sounding
    // second, and 9,000 to 15,000 at 1.125 to 1.875 s, inside the second's; a sine of amplitude
    // 0.5 has an RMS near 0.35.
    EXPECT_GT(TamsioTest::rootMeanSquare(samples, 1'000, 7'000), 0.2) << "first track";
    EXPECT_GT(TamsioTest::rootMeanSquare(samples, 9'000, 15'000), 0.2) << "second track";
}

TEST(AudioCompressor, ReportsProgressInStepsFromItsOwnThreadThenOneFromTheCaller) {
    TemporaryFolder folder;
    auto source = sourceIn(folder, ".wav");
    toneWAV(10, 2)(source);

    // The callback runs first on the compressor's thread and last on the caller's, so appends to
    // the list are guarded.
    std::mutex mutex;
    std::vector<std::pair<double, std::thread::id>> reports;
    auto result = AudioCompressor().compress(
        source, AudioCompressionRequest(AudioCompressionPreset::balanced, std::nullopt, false), [&](double value) {
            std::lock_guard guard(mutex);
            reports.emplace_back(value, std::this_thread::get_id());
        });
    OutputCleanup cleanup{result.outputURL};

    // The first report falls in [0.03, 0.06); each one before the last stays at or under 0.98,
    // comes from another thread and rises at least 0.03 over the one before, with 1e-12 of slack
    // for sums of floating steps; the final 1.0 comes from the calling thread.
    ASSERT_GE(reports.size(), 20u);
    EXPECT_GE(reports.front().first, 0.03);
    EXPECT_LT(reports.front().first, 0.06);
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_LE(reports[i].first, 0.98);
        EXPECT_NE(reports[i].second, std::this_thread::get_id()) << "report " << i;
        if (i > 0) {
            EXPECT_GE(reports[i].first - reports[i - 1].first, 0.03 - 1e-12) << "report " << i;
        }
    }
    // The report before the final one must already be near the end, at 0.9 or more.
    EXPECT_GE(reports[reports.size() - 2].first, 0.9);
    EXPECT_EQ(reports.back().first, 1.0);
    EXPECT_EQ(reports.back().second, std::this_thread::get_id());
}

// ---------------------------------------------------------------------------------------------

struct RejectCase {
    std::string name;
    // The source is padded to the output's size plus this many bytes.
    int sourceExtraBytes;
    bool rejected;
    friend void PrintTo(const RejectCase& c, std::ostream* out) { *out << c.name; }
};

class AudioRejectRule : public testing::TestWithParam<RejectCase> {};

TEST_P(AudioRejectRule, RefusesAnOutputThatIsNotSmaller) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    auto source = sourceIn(folder, ".wav");
    // Two seconds of mono at 8 kHz is 16,000 frames, a WAV small enough that its 192 kbps AAC
    // output is larger, as the assertion below checks.
    toneWAV(2, 1, 8'000)(source);
    const AudioCompressionRequest plain(AudioCompressionPreset::highQuality, std::nullopt, false);
    // A first run with rejection off measures the output size, and its file is removed at once;
    // the checks below take a second encode of the same sound to give the same size.
    auto probe = AudioCompressor().compress(source, plain);
    std::filesystem::remove(probe.outputURL);
    const auto outputSize = probe.compressedSizeBytes;

    // Bytes after the sample data are not read as sound.
    auto bytes = TamsioTest::readFile(source);
    ASSERT_LT(static_cast<std::int64_t>(bytes.size()), outputSize);
    // Zeros are added until the source is exactly the output size plus the case's extra bytes: 0
    // makes them equal, 1 makes the source one byte larger.
    bytes.append(static_cast<std::size_t>(outputSize + c.sourceExtraBytes) - bytes.size(), '\0');
    TamsioTest::writeFile(source, bytes);

    const AudioCompressionRequest request(AudioCompressionPreset::highQuality, std::nullopt, true);
    if (c.rejected) {
        try {
            AudioCompressor().compress(source, request);
            FAIL() << "no error";
        } catch (const AudioCompressionError& error) {
            // The error holds the source size first, then the output size.
            EXPECT_EQ(error, AudioCompressionError::outputNotSmallerThanSource(outputSize + c.sourceExtraBytes, outputSize));
        }
        // A refused output is not left behind.
        EXPECT_TRUE(TamsioTest::outputsLeftFor(source).empty());
    } else {
        auto result = AudioCompressor().compress(source, request);
        OutputCleanup cleanup{result.outputURL};
        EXPECT_EQ(result.compressedSizeBytes, outputSize);
        // The saving is just the padding, here 1 byte.
        EXPECT_EQ(result.savedBytes(), c.sourceExtraBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Audio, AudioRejectRule,
                         testing::Values(RejectCase{"EqualSizeIsRejected", 0, true},
                                         RejectCase{"OneByteSmallerIsKept", 1, false}),
                         [](const auto& info) { return info.param.name; });

// The same small source with rejection off: the larger output is kept and its saving is floored at
// 0 rather than going negative.
TEST(AudioCompressor, ReturnsALargerOutputWhenNotAskedToReject) {
    TemporaryFolder folder;
    auto source = sourceIn(folder, ".wav");
    toneWAV(2, 1, 8'000)(source);
    auto result = AudioCompressor().compress(source, AudioCompressionRequest(AudioCompressionPreset::highQuality, std::nullopt, false));
    OutputCleanup cleanup{result.outputURL};
    EXPECT_GT(result.compressedSizeBytes, result.originalSizeBytes);
    EXPECT_EQ(result.savedBytes(), 0);
}

// ---------------------------------------------------------------------------------------------

struct BadInputCase {
    std::string name;
    std::string extension;
    std::function<void(const std::filesystem::path&, const TemporaryFolder&)> make;
    // The error's case; none for the platform's own error of a file that is no media at all.
    std::optional<AudioCompressionError::Case> expected;
    friend void PrintTo(const BadInputCase& c, std::ostream* out) { *out << c.name; }
};

class AudioBadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(AudioBadInput, FailsWithTheMatchingErrorAndLeavesNothing) {
    const auto& c = GetParam();
    TemporaryFolder folder;
    auto source = sourceIn(folder, c.extension);
    c.make(source, folder);
    // If nothing is thrown the case fails; an AudioCompressionError must match the expected case,
    // while a PlatformError is right only when no case is expected.
    try {
        AudioCompressor().compress(source, AudioCompressionRequest(AudioCompressionPreset::balanced, std::nullopt, false));
        FAIL() << "no error";
    } catch (const AudioCompressionError& error) {
        ASSERT_TRUE(c.expected) << error.what();
        EXPECT_EQ(error.errorCase(), *c.expected) << error.what();
    } catch (const PlatformError& error) {
        EXPECT_FALSE(c.expected) << error.what();
    }
    // After any failure no output for this source may remain.
    EXPECT_TRUE(TamsioTest::outputsLeftFor(source).empty());
}

// Half of a file whose header states its whole length.
auto truncated(std::string extension, std::vector<std::string> arguments) {
    // The whole file is made beside the source under another name, then only its first half is
    // written as the source.
    return [=](const std::filesystem::path& source, const TemporaryFolder& folder) {
        auto whole = folder / ("whole" + extension);
        makeWithFFmpeg(whole, arguments);
        auto bytes = TamsioTest::readFile(whole);
        TamsioTest::writeFile(source, bytes.substr(0, bytes.size() / 2));
    };
}

// Missing creates nothing, so the compressor meets a path with no file; it and the text file must
// fail with the platform's error, not an AudioCompressionError. ExactlyTheShortestLength writes
// 2,400 frames and NoSamplesAtAll none, and both are refused as invalidDuration.
INSTANTIATE_TEST_SUITE_P(
    Audio, AudioBadInput,
    testing::Values(
        BadInputCase{"VideoWithoutSound", ".mp4",
                     [](const auto& source, const auto&) {
                         makeWithFFmpeg(source, {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=1",
                                                 "-c:v", "libx264", "-preset", "ultrafast"});
                     },
                     AudioCompressionError::Case::noAudioTrack},
        BadInputCase{"ExactlyTheShortestLength", ".wav",
                     [](const auto& source, const auto&) { TamsioTest::writeToneWAV(source, 2'400, 2); },
                     AudioCompressionError::Case::invalidDuration},
        BadInputCase{"NoSamplesAtAll", ".wav",
                     [](const auto& source, const auto&) { TamsioTest::writeToneWAV(source, 0, 2); },
                     AudioCompressionError::Case::invalidDuration},
        BadInputCase{"TruncatedMP3", ".mp3",
                     truncated(".mp3", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=6", "-ac",
                                        "2", "-c:a", "libmp3lame", "-b:a", "128k"}),
                     AudioCompressionError::Case::encodeFailed},
        BadInputCase{"TruncatedWAV", ".wav",
                     truncated(".wav", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=6"}),
                     AudioCompressionError::Case::encodeFailed},
        BadInputCase{"TextNamedMP3", ".mp3",
                     [](const auto& source, const auto&) { TamsioTest::writeFile(source, "not a sound\n"); },
                     std::nullopt},
        BadInputCase{"Missing", ".m4a", [](const auto&, const auto&) {}, std::nullopt}),
    [](const auto& info) { return info.param.name; });

} // namespace
