// The commands that read or produce files, run as a user runs them: the real program on real files.
#include "Fixtures/AudioFixtures.h"
#include "Fixtures/ImageFixtures.h"
#include "Fixtures/PDFFixtures.h"
#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/TranscodeFixtures.h"
#include "Fixtures/VideoFixtures.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

using TamsioTest::makeVideo;
using TamsioTest::readFile;
using TamsioTest::runCLI;
using TamsioTest::TemporaryFolder;
using TamsioTest::VideoFixture;
using TamsioTest::writeFile;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Collects only the top-level key names, so comparing two sets checks that a report carries
// exactly the expected fields, in any order, without looking at nested values.
std::set<std::string> keysOf(const json& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.insert(key);
    return keys;
}

// Runs the program and reads its one JSON line; fails the test on anything else.
json runForResult(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    // The empty second argument sends no standard input; the environment entries are added for
    // this run, as the TMPDIR test below uses.
    auto result = runCLI(arguments, {}, environment);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The first newline must also be the last character, so standard output is exactly one line
    // ending in '\n'; a second line or a missing newline fails here.
    EXPECT_TRUE(!result.out.empty() && result.out.back() == '\n' &&
                result.out.find('\n') == result.out.size() - 1)
        << result.out;
    // Parsing without exceptions turns bad text into a discarded value, so a malformed line fails
    // the comparisons in the caller instead of ending the test with a throw.
    return json::parse(result.out, nullptr, false);
}

// One frame of ffmpeg's testsrc2 source at width×height; -y writes over any file already at the
// path.
void makePNG(const fs::path& path, int width, int height) {
    TamsioTest::runTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                         "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height), "-frames:v", "1",
                         path.string()});
}

class CommandResults : public testing::Test {
protected:
    // Each test gets its own fresh folder, so derived names such as shot_vesk.jpg never meet a
    // file left by another test.
    TemporaryFolder folder;
};

TEST_F(CommandResults, InspectPrintsTheFourReportShapes) {
    // A 320×180 clip stored with a 90° rotation: the report gives the size as shown, 180 wide and
    // 320 tall, and the 29.97 fps source is reported as 30.0.
    VideoFixture portrait;
    portrait.width = 320;
    portrait.height = 180;
    portrait.frameRate = 29.97;
    portrait.rotationDegrees = 90;
    portrait.audioChannels = 2;
    makeVideo(folder / "phone.mov", portrait);
    makePNG(folder / "shot.png", 64, 48);
    // Filler bytes, not real sound or video; these two are reported by name and size only, 100 and
    // 10 bytes.
    writeFile(folder / "song.wav", std::string(100, 'x'));
    writeFile(folder / "movie.mkv", std::string(10, 'x'));

    auto video = runForResult({"inspect", (folder / "phone.mov").string()});
    EXPECT_EQ(keysOf(video), (std::set<std::string>{"kind", "fileName", "fileSizeBytes", "durationSeconds", "width",
                                                    "height", "fps", "codec", "isHDR", "hasAudio", "hasGPS"}));
    EXPECT_EQ(video["kind"], "video");
    EXPECT_EQ(video["width"], 180); // rotated: the display size
    EXPECT_EQ(video["height"], 320);
    EXPECT_EQ(video["fps"], 30.0);
    EXPECT_EQ(video["hasAudio"], true);
    EXPECT_EQ(video["fileName"], "phone.mov");

    auto image = runForResult({"inspect", (folder / "shot.png").string()});
    EXPECT_EQ(keysOf(image),
              (std::set<std::string>{"kind", "fileName", "fileSizeBytes", "width", "height", "format", "hasAlpha",
                                     "hasGPS"}));
    EXPECT_EQ(image["kind"], "image");
    EXPECT_EQ(image["width"], 64);
    EXPECT_EQ(image["format"], "PNG");

    // The extension picks the report: a missing .pdf or .txt still gets a three-field report with
    // size 0 and status 0, while the missing .mov below is an error.
    struct Other {
        std::string name;
        std::string kind;
        std::int64_t size;
    } others[] = {{"song.wav", "audio_or_other", 100}, {"movie.mkv", "audio_or_other", 10},
                  {"missing.pdf", "pdf", 0}, {"missing.txt", "audio_or_other", 0}};
    for (const auto& other : others) {
        auto report = runForResult({"inspect", (folder / other.name).string()});
        EXPECT_EQ(report, (json{{"kind", other.kind}, {"fileName", other.name}, {"fileSizeBytes", other.size}}))
            << other.name;
    }

    // A missing video ends with status 1, nothing on standard output, and a message starting
    // "Error: ".
    auto missingVideo = runCLI({"inspect", (folder / "missing.mov").string()});
    EXPECT_EQ(missingVideo.status, 1);
    EXPECT_EQ(missingVideo.out, "");
    EXPECT_TRUE(missingVideo.err.starts_with("Error: ")) << missingVideo.err;
}

TEST_F(CommandResults, ShrinkPlacesEveryKindBesideItsSource) {
    VideoFixture clip;
    clip.audioChannels = 2;
    auto video = makeVideo(folder / "clip.mov", clip);
    makePNG(folder / "shot.png", 320, 240);
    TamsioTest::writeDrawnPDF(folder / "doc.pdf", {{}, {}});
    TamsioTest::writeToneWAV(folder / "tone.wav", 48'000, 2);

    // The cases run in order against the same sources, and VideoAgain depends on it: clip_vesk.mp4
    // from the first case already exists, so the second run, through the "compress" spelling, is
    // placed at clip_vesk_2.mp4.
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string kind;
        std::string output;
        std::set<std::string> extraKeys;
    } cases[] = {
        {"Video", {"shrink", video.string()}, "video", "clip_vesk.mp4", {"elapsedSeconds"}},
        {"VideoAgain", {"compress", video.string()}, "video", "clip_vesk_2.mp4", {"elapsedSeconds"}},
        {"VideoSoundOnly", {"shrink", video.string(), "--format", "M4A"}, "audio", "clip_vesk.m4a", {}},
        {"Image", {"shrink", (folder / "shot.png").string(), "--format", "jpg"}, "image", "shot_vesk.jpg",
         {"width", "height"}},
        {"PDF", {"shrink", (folder / "doc.pdf").string()}, "pdf", "doc_vesk.pdf", {"pages"}},
        {"Audio", {"shrink", (folder / "tone.wav").string()}, "audio", "tone_vesk.m4a", {}},
    };
    for (const auto& c : cases) {
        auto result = runCLI(c.arguments);
        ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
        auto expectedPath = (folder / c.output).string();
        std::string escaped;
        // The writer escapes every '/' as "\/", so the path is looked for in that form in the raw
        // text: "/t/clip_vesk.mp4" becomes "\/t\/clip_vesk.mp4".
        for (char ch : expectedPath) escaped += ch == '/' ? std::string("\\/") : std::string(1, ch);
        EXPECT_NE(result.out.find("\"outputPath\":\"" + escaped + "\""), std::string::npos) << c.name << result.out;

        // This parse throws on bad text, unlike the one in runForResult.
        auto report = json::parse(result.out);
        // Every shrink report has these six fields; each kind adds its own, such as width and
        // height for an image or pages for a PDF.
        std::set<std::string> keys{"status", "kind", "outputPath", "originalBytes", "compressedBytes", "savedPercent"};
        keys.insert(c.extraKeys.begin(), c.extraKeys.end());
        EXPECT_EQ(keysOf(report), keys) << c.name;
        EXPECT_EQ(report["kind"], c.kind) << c.name;
        // The reported size must match the file actually written beside the source.
        EXPECT_EQ(report["compressedBytes"], static_cast<std::int64_t>(fs::file_size(folder / c.output))) << c.name;
    }
    // Reading the shrunk PDF back through inspect shows it is still recognised as a PDF.
    auto pdf = json::parse(runCLI({"inspect", (folder / "doc_vesk.pdf").string()}).out);
    EXPECT_EQ(pdf["kind"], "pdf");
}

TEST_F(CommandResults, ExplicitOutputReplacesAFileAndLeavesAFolderAlone) {
    makePNG(folder / "shot.png", 320, 240);
    writeFile(folder / "existing.jpg", "old");
    // An --out naming an existing file: the reported path is that file, and its old content is
    // gone.
    auto replaced = runForResult({"shrink", (folder / "shot.png").string(), "--out", (folder / "existing.jpg").string()});
    EXPECT_EQ(replaced["outputPath"], (folder / "existing.jpg").string());
    EXPECT_NE(readFile(folder / "existing.jpg"), "old");

    fs::create_directory(folder / "dir");
    writeFile(folder / "dir" / "keep", "keep");
    // An --out naming a folder: a new regular file is written somewhere other than directly in the
    // test folder, and the file already in the folder keeps its content.
    auto kept = runForResult({"shrink", (folder / "shot.png").string(), "--out", (folder / "dir").string()});
    fs::path reported = kept["outputPath"].get<std::string>();
    EXPECT_NE(reported.parent_path(), folder.path());
    EXPECT_TRUE(fs::is_regular_file(reported));
    EXPECT_EQ(readFile(folder / "dir" / "keep"), "keep");
    fs::remove(reported);
}

TEST_F(CommandResults, OutputLandsBesideTheSourceFromAnotherFilesystem) {
    // /dev/shm counts as a second filesystem only when both stat calls succeed and its device
    // number differs from the test folder's; otherwise the test is skipped.
    struct stat shm {}, here {};
    if (stat("/dev/shm", &shm) != 0 || stat(folder.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second filesystem for the temporary directory";
    // The process id keeps this folder apart from other runs of the same test.
    auto tmp = fs::path("/dev/shm") / ("tamsio-cli-test-" + std::to_string(getpid()));
    fs::create_directories(tmp);
    makePNG(folder / "shot.png", 320, 240);
    // With TMPDIR on the other filesystem, the output must still land beside the source as
    // shot_vesk.jpg, and TMPDIR must be left empty.
    auto report = runForResult({"shrink", (folder / "shot.png").string()}, {"TMPDIR=" + tmp.string()});
    EXPECT_EQ(report["outputPath"], (folder / "shot_vesk.jpg").string());
    EXPECT_TRUE(fs::is_empty(tmp));
    fs::remove_all(tmp);
}

TEST_F(CommandResults, ARefusedSizeLimitEndsWithAnErrorBeforeAnyWork) {
    makePNG(folder / "shot.png", 320, 240);
    // Infinite, too large and not-a-number limits are each refused with status 1 and nothing on
    // standard output, and no output file exists afterwards, so the refusal comes before any
    // encoding.
    for (const char* limit : {"inf", "1e300", "nan"}) {
        auto result = runCLI({"shrink", (folder / "shot.png").string(), "--max-mb", limit});
        EXPECT_EQ(result.status, 1) << limit;
        EXPECT_EQ(result.out, "") << limit;
        EXPECT_TRUE(result.err.starts_with("Error: ")) << result.err;
    }
    EXPECT_FALSE(fs::exists(folder / "shot_vesk.jpg"));
}

// The limit in megabytes becomes maxMB × 1,000,000 bytes, truncated. On 30 s of stereo sound a
// limit of 250,000 bytes leaves a budget of 62,666 bps, which is mono; 262,144 bytes would stay
// stereo. A limit that truncates to nothing, or a negative one, is passed on and ignored.
TEST_F(CommandResults, ShrinkTurnsTheSizeLimitIntoDecimalBytes) {
    // 30 × 8,000 with 8,000 as the last argument makes the 30 s stereo tone the comment above
    // works with.
    TamsioTest::writeToneWAV(folder / "tone.wav", 30 * 8'000, 2, 8'000);
    struct Case {
        const char* name;
        const char* megabytes;
        int channels;
    };
    // Traced: 0.25 × 1,000,000 = 250,000 bytes, small enough to go mono; 0.0000004 × 1,000,000 =
    // 0.4, which truncates to 0 and so sets no limit; −1 is ignored, so the last two keep both
    // channels.
    const Case cases[] = {
        {"0.25 MB is 250,000 bytes", "0.25", 1},
        {"0.0000004 MB truncates to no limit", "0.0000004", 2},
        {"a negative limit is ignored", "-1", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the same path and removes it at the end, so each case starts with no
        // output present.
        const fs::path output = folder / "tone.m4a";
        auto result =
            runCLI({"shrink", (folder / "tone.wav").string(), "--max-mb", c.megabytes, "--out", output.string()});
        ASSERT_EQ(result.status, 0) << result.err;
        const auto streams = TamsioTest::probeStreams(output);
        // Exactly one stream, the sound, so front() is the stream whose channel count is checked.
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams.front().channels, c.channels);
        fs::remove(output);
    }
}

TEST_F(CommandResults, ShrinkReadsTheJPEGFormatInEitherCase) {
    // A picture with see-through parts stays a PNG unless JPEG is asked for.
    TamsioTest::makePNG(folder / "cutout.png",
                        {.picture = {}, .alpha = TamsioTest::PNGAlpha::translucentPatch, .bitsPerSample = 8});
    // All three spellings must give a .jpg; the file is removed after each so the next spelling is
    // not moved to a _2 name, as VideoAgain was.
    for (const char* word : {"jpeg", "JPEG", "jpg"}) {
        SCOPED_TRACE(word);
        auto report = runForResult({"shrink", (folder / "cutout.png").string(), "--format", word});
        const fs::path placed = report["outputPath"].get<std::string>();
        EXPECT_EQ(placed.filename(), "cutout_vesk.jpg");
        fs::remove(placed);
    }
}

// A size limit keeps a video at the standard frame rate even when its rate could afford more.
TEST_F(CommandResults, ShrinkWithASizeLimitComesOutAt30FramesASecond) {
    VideoFixture sixty;
    sixty.width = 640;
    sixty.height = 360;
    sixty.frameRate = 60;
    sixty.bitRate = "4M";
    makeVideo(folder / "sixty.mov", sixty);
    // The source is 640×360 at 60 fps and 4 Mbit/s under a 50 MB limit; ffprobe's r_frame_rate for
    // the first stream of the file the report names must read "30/1".
    auto report = runForResult({"shrink", (folder / "sixty.mov").string(), "--max-mb", "50"});
    const auto streams = TamsioTest::probeStreamEntries(report["outputPath"].get<std::string>());
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams.front().at("r_frame_rate"), "30/1");
}

TEST_F(CommandResults, Mov2mp4ReportsItsConversion) {
    auto clip = makeVideo(folder / "rec.mov", VideoFixture{});
    auto report = runForResult({"mov2mp4", clip.string()});
    // Unlike a shrink report, the mov2mp4 report has no "kind" field.
    EXPECT_EQ(keysOf(report), (std::set<std::string>{"status", "outputPath", "originalBytes", "compressedBytes",
                                                     "savedPercent", "elapsedSeconds"}));
    EXPECT_EQ(report["outputPath"], (folder / "rec_vesk.mp4").string());

    // With only --out and no input file the command fails with status 1 and an "Error: " message.
    auto wrongFile = runCLI({"mov2mp4", "--out", (folder / "x.mp4").string()});
    EXPECT_EQ(wrongFile.status, 1);
    EXPECT_TRUE(wrongFile.err.starts_with("Error: "));
}

TEST_F(CommandResults, MCPToolsRouteByTheFileNotTheToolName) {
    makePNG(folder / "shot.png", 320, 240);
    auto clip = makeVideo(folder / "rec.mov", VideoFixture{});
    // Each call starts a new `mcp` process, feeds it one request line on standard input and
    // returns the "result" member of its answer; this parse throws if the answer is not JSON.
    auto call = [&](const std::string& tool, const json& arguments) {
        json request{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
                     {"params", {{"name", tool}, {"arguments", arguments}}}};
        auto result = runCLI({"mcp"}, request.dump() + "\n");
        EXPECT_EQ(result.status, 0);
        return json::parse(result.out)["result"];
    };
    // A PNG sent to the video tool still comes back as an image report, so the file, not the tool
    // name, decides the work; the tool's text content is itself JSON and is parsed a second time.
    auto image = call("compress_video", {{"path", (folder / "shot.png").string()}});
    ASSERT_FALSE(image.contains("isError")) << image;
    EXPECT_EQ(json::parse(image["content"][0]["text"].get<std::string>())["kind"], "image");

    auto converted = call("convert_mov_to_mp4", {{"path", clip.string()}});
    ASSERT_FALSE(converted.contains("isError")) << converted;
    // Through MCP the conversion reports four fields, without the status and elapsedSeconds the
    // command line prints.
    EXPECT_EQ(keysOf(json::parse(converted["content"][0]["text"].get<std::string>())),
              (std::set<std::string>{"outputPath", "originalBytes", "compressedBytes", "savedPercent"}));

    // A missing file comes back as a tool result with isError true, not as a protocol error.
    auto missing = call("compress_image", {{"path", (folder / "nothing.png").string()}});
    EXPECT_EQ(missing["isError"], true);

    // The video tool takes its codec from "codec".
    auto hevc = call("compress_video", {{"path", clip.string()}, {"codec", "hevc"}});
    ASSERT_FALSE(hevc.contains("isError")) << hevc;
    const auto hevcReport = json::parse(hevc["content"][0]["text"].get<std::string>());
    const fs::path hevcOutput = hevcReport["outputPath"].get<std::string>();
    // ffprobe's codec_name for the first stream of the written file shows the codec argument was
    // followed.
    const auto streams = TamsioTest::probeStreamEntries(hevcOutput);
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams.front().at("codec_name"), "hevc");
}

} // namespace
