/*
 * Checks the synthetic sample-movie generator end to end: each test generates a movie, then reads
 * it back with ffprobe, exiftool, ffmpeg and the project's own metadata inspector, and compares
 * tracks, frame counts, tags and decoded pixels with what was asked. Tests that call the generator
 * directly point the temporary directory at a fresh folder first. That lets them check where the
 * file lands and that nothing else is left there, including after a rejected argument set.
 * Parameterised suites carry inputs and expected results in MovieCase and InvalidCase rows, and
 * small helpers turn tool output into JSON for the assertions.
 */
#include "Fixtures/Process.h"
#include "Fixtures/SampleVideoFixtures.h"
#include "Fixtures/TemporaryFolder.h"

#include "VideoCore/Metadata/VideoMetadataInspector.h"
#include "VideoCore/Models/VideoCompressionError.h"
#include "VideoCore/SampleVideo/SyntheticVideoGenerator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <limits>
#include <optional>

using TamsioTest::makeSampleVideo;
using TamsioTest::runTool;
using TamsioTest::SampleVideoOptions;
using TamsioTest::TemporaryFolder;
using VideoCore::SyntheticVideoGenerator;
using VideoCore::VideoCompressionError;
using json = nlohmann::json;

namespace {

// Points the process's temporary directory at a fresh folder for one test, so every file the
// generator leaves behind is seen and removed.
class ScopedTemporaryDirectory {
public:
    // The old TMPDIR is saved before setenv overwrites it with the replace flag set; folder_
    // already exists here because members are built before the constructor body runs.
    ScopedTemporaryDirectory() {
        if (const char* previous = std::getenv("TMPDIR")) previous_ = previous;
        setenv("TMPDIR", folder_.path().c_str(), 1);
    }
    // The saved value is put back, or TMPDIR is unset when there was none, while folder_ still
    // exists, since the destructor body runs before members are destroyed.
    ~ScopedTemporaryDirectory() {
        if (previous_) setenv("TMPDIR", previous_->c_str(), 1);
        else unsetenv("TMPDIR");
    }
    const std::filesystem::path& path() const { return folder_.path(); }
    // Every entry of the folder is listed, not only movies, so stray temporary files count toward
    // the size checks.
    std::vector<std::filesystem::path> files() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) found.push_back(entry.path());
        return found;
    }

private:
    TemporaryFolder folder_;
    std::optional<std::string> previous_;
};

// -count_frames makes ffprobe decode the streams so each reports nb_read_frames, which ffprobe
// prints and the tests compare as a string.
json probe(const std::filesystem::path& movie) {
    return json::parse(runTool({"ffprobe", "-v", "error", "-count_frames", "-show_streams", "-show_format", "-of",
                                "json", movie.string()})
                           .out);
}

// exiftool -j prints an array with one object per file and at(0) takes the only one; -n gives
// rotation and GPS as plain numbers instead of formatted text.
json exifTags(const std::filesystem::path& movie) {
    return json::parse(runTool({"exiftool", "-j", "-n", movie.string()}).out).at(0);
}

// Streams come back in file order; an empty result means no track of that type, e.g. no "audio"
// stream in a silent movie.
std::vector<json> streamsOfType(const json& probed, const std::string& type) {
    std::vector<json> found;
    for (const auto& stream : probed.at("streams"))
        if (stream.at("codec_type") == type) found.push_back(stream);
    return found;
}

// "Tamsio_Sample_" + 8 upper-case hexadecimal digits + ".mov".
bool isSampleFileName(const std::string& name) {
    const std::string prefix = "Tamsio_Sample_";
    const std::string extension = ".mov";
    // The length test needs 14 + 8 + 4 = 26 characters, rfind from position 0 is a starts-with
    // check, and the tail must be the extension, so only the eight middle characters are left for
    // the digit check.
    if (name.size() != prefix.size() + 8 + extension.size() || name.rfind(prefix, 0) != 0 ||
        name.substr(prefix.size() + 8) != extension)
        return false;
    // Only 0-9 and A-F pass, so a lower-case digit such as 'a' rejects the name.
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                       name.begin() + static_cast<std::ptrdiff_t>(prefix.size() + 8),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// One generated movie and what it must contain: frames is the decoded count, audioChannels the
// channel count expected in the file rather than the one asked, and audioBitRate the expected
// rate, checked within 20 percent.
struct MovieCase {
    std::string name;
    SampleVideoOptions options;
    int frames;
    int audioChannels; // 0: no sound track
    int audioBitRate;
};

// googletest prints the row by its name in failure messages instead of dumping its bytes.
void PrintTo(const MovieCase& c, std::ostream* out) { *out << c.name; }

// Only the fields the cases vary are set; bitRateBps and creationDate keep the values
// SampleVideoOptions starts with.
SampleVideoOptions with(std::int64_t width, std::int64_t height, std::int64_t fps, double seconds,
                        std::int64_t audioChannels, bool includeGPS, bool rotatePortrait90) {
    SampleVideoOptions options;
    options.width = width;
    options.height = height;
    options.fps = fps;
    options.durationSeconds = seconds;
    options.audioChannels = audioChannels;
    options.includeGPS = includeGPS;
    options.rotatePortrait90 = rotatePortrait90;
    return options;
}

class SampleMovie : public testing::TestWithParam<MovieCase> {};

TEST_P(SampleMovie, HasTheAskedTracksAndPhoneMetadata) {
    const auto& c = GetParam();
    ScopedTemporaryDirectory temporary;
    // The generator is called directly rather than through makeSampleVideo, so its output goes to
    // the redirected temporary directory.
    auto movie = SyntheticVideoGenerator().generateSampleVideo(
        c.options.width, c.options.height, c.options.fps, c.options.durationSeconds, c.options.bitRateBps,
        c.options.rotatePortrait90, c.options.includeGPS, c.options.audioChannels, c.options.creationDate);

    EXPECT_EQ(movie.parent_path(), temporary.path());
    EXPECT_TRUE(isSampleFileName(movie.filename().string())) << movie.filename();
    // Exactly one entry means no intermediate file was left beside the movie.
    EXPECT_EQ(temporary.files().size(), 1u);

    auto probed = probe(movie);
    EXPECT_EQ(probed.at("format").at("format_name"), "mov,mp4,m4a,3gp,3g2,mj2");
    auto video = streamsOfType(probed, "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("codec_name"), "h264");
    EXPECT_EQ(video[0].at("width"), c.options.width);
    EXPECT_EQ(video[0].at("height"), c.options.height);
    // Frame counts are whole, and the rows expect fps times duration rounded up, e.g. 25 × 0.5 =
    // 12.5 gives 13.
    EXPECT_EQ(video[0].at("nb_read_frames"), std::to_string(c.frames));
    EXPECT_EQ(video[0].at("avg_frame_rate"), std::to_string(c.options.fps) + "/1");

    auto audio = streamsOfType(probed, "audio");
    if (c.audioChannels == 0) {
        EXPECT_TRUE(audio.empty());
    } else {
        ASSERT_EQ(audio.size(), 1u);
        EXPECT_EQ(audio[0].at("codec_name"), "aac");
        EXPECT_EQ(audio[0].at("sample_rate"), "48000");
        EXPECT_EQ(audio[0].at("channels"), c.audioChannels);
        // duration_ts counts 48 kHz samples, e.g. 0.5 s gives 24000.
        EXPECT_EQ(audio[0].at("duration_ts"), static_cast<int>(c.options.durationSeconds * 48000))
            << "every sample frame of the tone, no more";
        // ffprobe reports bit_rate as a string; the rows expect 64000 for one channel and 128000
        // for two.
        EXPECT_NEAR(std::stod(audio[0].at("bit_rate").get<std::string>()), c.audioBitRate, c.audioBitRate * 0.2);
    }

    const auto& tags = probed.at("format").at("tags");
    EXPECT_EQ(tags.value("com.apple.quicktime.creationdate", ""), "2025-01-01T00:00:00Z");
    EXPECT_EQ(tags.value("com.apple.quicktime.make", ""), "Apple");
    EXPECT_EQ(tags.value("com.apple.quicktime.model", ""), "iPhone 16 Pro");
    // The location tag must be present exactly when GPS was asked for, and absent otherwise.
    EXPECT_EQ(tags.contains("com.apple.quicktime.location.ISO6709"), c.options.includeGPS);
    if (c.options.includeGPS) {
        EXPECT_EQ(tags.value("com.apple.quicktime.location.ISO6709", ""), "+35.6586+139.7454/");
    }

    auto exif = exifTags(movie);
    EXPECT_EQ(exif.value("CreationDate", ""), "2025:01:01 00:00:00Z");
    EXPECT_EQ(exif.value("Make", ""), "Apple");
    EXPECT_EQ(exif.value("Model", ""), "iPhone 16 Pro");
    EXPECT_EQ(exif.contains("GPSLatitude"), c.options.includeGPS);
    if (c.options.includeGPS) {
        EXPECT_DOUBLE_EQ(exif.value("GPSLatitude", 0.0), 35.6586);
        EXPECT_DOUBLE_EQ(exif.value("GPSLongitude", 0.0), 139.7454);
    }
    // A missing Rotation reads as -1, so its absence fails both the 0 and the 90 expectation.
    EXPECT_EQ(exif.value("Rotation", -1), c.options.rotatePortrait90 ? 90 : 0);
    // The turn is only a display transform: the coded frames keep the asked size.
    EXPECT_EQ(exif.value("ImageWidth", 0), c.options.width);

    // Our own inspector reads the same movie.
    auto inspection = VideoCore::VideoMetadataInspector().inspect(movie);
    EXPECT_EQ(inspection.codecName, "H.264");
    EXPECT_EQ(inspection.encodedWidth, c.options.width);
    EXPECT_EQ(inspection.encodedHeight, c.options.height);
    // A 90-degree turn swaps the display size, e.g. 640 × 360 shows as 360 × 640.
    EXPECT_EQ(inspection.displayWidth, c.options.rotatePortrait90 ? c.options.height : c.options.width);
    EXPECT_EQ(inspection.displayHeight, c.options.rotatePortrait90 ? c.options.width : c.options.height);
    EXPECT_DOUBLE_EQ(inspection.nominalFrameRate, static_cast<double>(c.options.fps));
    EXPECT_NEAR(inspection.durationSeconds, c.options.durationSeconds, 0.05);
    EXPECT_EQ(inspection.hasAudio, c.audioChannels > 0);
    EXPECT_EQ(inspection.creationDate, TamsioTest::sampleCreationDate());
    EXPECT_EQ(inspection.cameraModel, "Apple iPhone 16 Pro");
    EXPECT_EQ(inspection.hasGPS, c.options.includeGPS);
    if (c.options.includeGPS) {
        EXPECT_EQ(inspection.gpsCoordinate, (VideoCore::GeoCoordinate{35.6586, 139.7454}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    SyntheticVideoGenerator, SampleMovie,
    testing::Values(MovieCase{"StereoWithLocation", with(320, 180, 30, 1, 2, true, false), 30, 2, 128'000},
                    MovieCase{"MonoRotatedPortraitHalfFrameRoundsUp", with(640, 360, 25, 0.5, 1, true, true), 13, 1,
                              64'000},
                    MovieCase{"SilentWithoutLocation", with(320, 180, 30, 1, 0, false, false), 30, 0, 0},
                    MovieCase{"NegativeChannelsAreSilent", with(320, 240, 24, 0.5, -1, true, false), 12, 0, 0},
                    MovieCase{"SixChannelsBecomeStereo", with(480, 270, 30, 0.5, 6, false, true), 15, 2, 128'000}),
    [](const auto& info) { return info.param.name; });

// Zero seconds still yields one video frame; sound was asked for, but any audio stream must hold
// no frames, and a missing nb_frames counts as zero.
TEST(SyntheticVideoGenerator, ZeroDurationGivesOneFrameAndNoSound) {
    TemporaryFolder folder;
    auto options = with(320, 180, 30, 0, 2, true, false);
    auto probed = probe(makeSampleVideo(folder.path(), options));
    auto video = streamsOfType(probed, "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].at("nb_read_frames"), "1");
    for (const auto& audio : streamsOfType(probed, "audio")) EXPECT_EQ(audio.value("nb_frames", "0"), "0");
}

// 10 fps for 3 s gives 30 frames; sinceKeyFrame counts frames since the last key frame, so staying
// below 10 means key frames at most 10 frames, one second, apart.
TEST(SyntheticVideoGenerator, KeyFrameAtLeastOnceASecond) {
    TemporaryFolder folder;
    auto movie = makeSampleVideo(folder.path(), with(320, 180, 10, 3, 0, false, false));
    auto frames = json::parse(runTool({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                       "frame=key_frame", "-of", "json", movie.string()})
                                  .out)
                      .at("frames");
    ASSERT_EQ(frames.size(), 30u);
    int sinceKeyFrame = 0;
    for (const auto& frame : frames) {
        sinceKeyFrame = frame.at("key_frame") == 1 ? 0 : sinceKeyFrame + 1;
        EXPECT_LT(sinceKeyFrame, 10);
    }
    // The first frame must itself be a key frame, which the counter alone misses because it starts
    // at zero.
    EXPECT_EQ(frames[0].at("key_frame"), 1);
}

// The first frame of a 640 x 360 movie, decoded back to RGB.
class SampleFirstFrame : public testing::Test {
protected:
    static constexpr int width = 640;
    static constexpr int height = 360;

    void SetUp() override {
        // A duration of 1/30 s at 30 fps asks for exactly one frame.
        auto options = with(width, height, 30, 1.0 / 30, 0, false, false);
        options.bitRateBps = 8'000'000; // one nearly lossless picture
        auto movie = makeSampleVideo(folder_.path(), options);
        // The scale filter reads the frame as BT.709 limited range so the RGB values match the
        // drawing colours; the frame goes to standard output as packed rgb24.
        pixels_ = runTool({"ffmpeg", "-v", "error", "-i", movie.string(), "-frames:v", "1", "-vf",
                           "scale=in_color_matrix=bt709:in_range=tv", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"})
                      .out;
        // 640 × 360 × 3 = 691200 bytes, three per pixel for a single frame.
        ASSERT_EQ(pixels_.size(), static_cast<std::size_t>(width * height * 3));
    }

    // (x, y) from the picture's top-left corner, as it is stored and shown.
    void expectColour(int x, int y, int red, int green, int blue, const char* what) const {
        // Rows are packed, so pixel (x, y) starts at (y × width + x) × 3 with red, green and blue
        // in order; bytes are read unsigned since char may be signed.
        const auto* p = reinterpret_cast<const unsigned char*>(pixels_.data()) + (y * width + x) * 3;
        constexpr int tolerance = 10;
        EXPECT_NEAR(p[0], red, tolerance) << what;
        EXPECT_NEAR(p[1], green, tolerance) << what;
        EXPECT_NEAR(p[2], blue, tolerance) << what;
    }

    TemporaryFolder folder_;
    std::string pixels_;
};

TEST_F(SampleFirstFrame, DrawsTheLayersWithTheOriginAtTheBottomLeft) {
    // Background (0.08, 0.09, 0.12) in the strip below the bars.
    expectColour(320, 355, 20, 23, 31, "background");
    // Bar 0 spans x 6 to 39.7 and y 129.6 to 230.4; 0.85 of (0.12, 0.768, 0.873) over the background.
    expectColour(23, 180, 29, 170, 194, "first bar");
    // The circle's stroke crosses the centre line at x = 140.8 + 54; near-white at alpha 0.92.
    EXPECT_GT(static_cast<unsigned char>(pixels_[(180 * width + 195) * 3]), 215) << "circle stroke";
    // Noise square 1 (v = 8106: column 55, row 83, grey 186) sits at y = 298.4 from the bottom,
    // so its centre is 51 rows from the top; drawn upside down it would be at row 309.
    expectColour(351, 51, 78, 80, 85, "noise square at its place");
    // Row 309 is 360 − 51, the square's row mirrored, so background there shows the picture is not
    // stored flipped.
    expectColour(351, 309, 20, 23, 31, "background where a flipped square would be");
}

// Arguments the generator must reject; each row breaks one limit while its other values match ones
// accepted elsewhere.
struct InvalidCase {
    std::string name;
    std::int64_t width, height, fps;
    double durationSeconds;
    std::int64_t bitRateBps;
};

void PrintTo(const InvalidCase& c, std::ostream* out) { *out << c.name; }

class InvalidSampleArguments : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidSampleArguments, FailAtOnceAndLeaveNoFile) {
    const auto& c = GetParam();
    ScopedTemporaryDirectory temporary;
    try {
        SyntheticVideoGenerator().generateSampleVideo(c.width, c.height, c.fps, c.durationSeconds, c.bitRateBps,
                                                      false, true, 2, TamsioTest::sampleCreationDate());
        // Reached only when no exception escaped; an exception of another type propagates and
        // fails the test.
        FAIL() << "no error";
    } catch (const VideoCompressionError& error) {
        EXPECT_EQ(error, VideoCompressionError::exportFailed("Cannot add synthetic video input."));
        EXPECT_STREQ(error.what(), "Video compression failed: Cannot add synthetic video input.");
    }
    // Checked after the catch, so a rejected call must also leave no partial file behind.
    EXPECT_TRUE(temporary.files().empty());
}

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    SyntheticVideoGenerator, InvalidSampleArguments,
    testing::Values(InvalidCase{"ZeroWidth", 0, 180, 30, 1, 1'000'000},
                    InvalidCase{"ZeroHeight", 320, 0, 30, 1, 1'000'000},
                    InvalidCase{"NegativeSize", -320, -180, 30, 1, 1'000'000},
                    InvalidCase{"OddWidth", 321, 180, 30, 1, 1'000'000},
                    InvalidCase{"WidthBeyondInt", std::int64_t{1} << 32, 180, 30, 1, 1'000'000},
                    InvalidCase{"ZeroFrameRate", 320, 180, 0, 1, 1'000'000},
                    InvalidCase{"FrameRateBeyond32Bits", 320, 180, std::int64_t{1} << 31, 1, 1'000'000},
                    InvalidCase{"DurationNotANumber", 320, 180, 30, notANumber, 1'000'000},
                    InvalidCase{"DurationInfinite", 320, 180, 30, std::numeric_limits<double>::infinity(), 1'000'000},
                    InvalidCase{"BitRateBelowOneKilobit", 320, 180, 30, 1, 999}),
    [](const auto& info) { return info.param.name; });

TEST(SyntheticVideoGenerator, CallsRunSideBySideIntoFilesOfTheirOwn) {
    TemporaryFolder folder;
    // launch::async forces a thread per call, so the two generations overlap; get() waits for each
    // and rethrows its error.
    auto first = std::async(std::launch::async, [&] { return makeSampleVideo(folder.path()); });
    auto second = std::async(std::launch::async, [&] { return makeSampleVideo(folder.path()); });
    auto a = first.get();
    auto b = second.get();
    // Two concurrent calls into one folder must pick different file names.
    EXPECT_NE(a, b);
    for (const auto& movie : {a, b}) EXPECT_EQ(streamsOfType(probe(movie), "video").at(0).at("nb_read_frames"), "30");
}

} // namespace
