// Sources that are not what their names say: pipes, devices, folders, sockets, broken and looping
// links, paths too long, names that are not UTF-8, files that hold no media. Each must end, under a
// watchdog, in one error that names the file and says what is wrong, through every way in (the
// inspect and shrink commands and the MCP tools), leaving nothing in TMPDIR or beside the source.

#include "Fixtures/ImageFixtures.h"
#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"

#include "TamsioCLI/TamsioCLI.h"
#include "VideoCore/Thumbnail/MediaThumbnailer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using TamsioTest::entriesOf;
using TamsioTest::ProcessResult;
using TamsioTest::ProcessWatch;
using TamsioTest::TemporaryFolder;
namespace fs = std::filesystem;

// Each of these answers in well under a second; past this the call is taken for a hang.
constexpr auto sourceWatchdog = std::chrono::seconds(60);

// Binds a listening-free Unix socket at `path`; the descriptor stays open for the test's length.
int makeSocket(const fs::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

struct HostileSource {
    const char* name;
    // Makes the thing in `folder` and returns the path to hand over.
    std::function<std::string(const fs::path& folder)> make;
    // What the error says, after "Error: " and the path (or on its own when `named` is false).
    std::string problem;
    bool named = true;
    // What shrink says instead, where the compressor's own error stands for every failed open.
    std::string shrinkError = {};
};

std::string longPath(const fs::path& folder) {
    std::string path = folder.string();
    while (path.size() <= PATH_MAX) path += "/" + std::string(200, 'd');
    return path + "/x.jpg";
}

const std::vector<HostileSource>& hostileSources() {
    static const std::vector<HostileSource> sources{
        {"FifoJPEG", [](const fs::path& f) { ::mkfifo((f / "x.jpg").c_str(), 0600); return (f / "x.jpg").string(); },
         "Is a named pipe (FIFO), not a regular file"},
        {"FifoMP4", [](const fs::path& f) { ::mkfifo((f / "x.mp4").c_str(), 0600); return (f / "x.mp4").string(); },
         "Is a named pipe (FIFO), not a regular file"},
        {"FifoWAV", [](const fs::path& f) { ::mkfifo((f / "x.wav").c_str(), 0600); return (f / "x.wav").string(); },
         "Is a named pipe (FIFO), not a regular file"},
        {"FifoPDF", [](const fs::path& f) { ::mkfifo((f / "x.pdf").c_str(), 0600); return (f / "x.pdf").string(); },
         "Is a named pipe (FIFO), not a regular file", true, "Unable to open the selected PDF document."},
        {"LinkToDevZeroPNG",
         [](const fs::path& f) { fs::create_symlink("/dev/zero", f / "z.png"); return (f / "z.png").string(); },
         "Is a character device, not a regular file"},
        {"LinkToDevZeroMOV",
         [](const fs::path& f) { fs::create_symlink("/dev/zero", f / "z.mov"); return (f / "z.mov").string(); },
         "Is a character device, not a regular file"},
        {"FolderJPEG", [](const fs::path& f) { fs::create_directory(f / "d.jpg"); return (f / "d.jpg").string(); },
         "Is a directory"},
        {"FolderMP4", [](const fs::path& f) { fs::create_directory(f / "d.mp4"); return (f / "d.mp4").string(); },
         "Is a directory"},
        {"Folder", [](const fs::path& f) { fs::create_directory(f / "plain"); return (f / "plain").string(); },
         "Is a directory"},
        {"SocketJPEG", [](const fs::path& f) { makeSocket(f / "s.jpg"); return (f / "s.jpg").string(); },
         "Is a socket, not a regular file"},
        {"DanglingLinkJPEG",
         [](const fs::path& f) { fs::create_symlink(f / "gone.jpg", f / "l.jpg"); return (f / "l.jpg").string(); },
         "Is a symbolic link to nothing: its target does not exist"},
        {"DanglingLinkMP4",
         [](const fs::path& f) { fs::create_symlink(f / "gone.mp4", f / "l.mp4"); return (f / "l.mp4").string(); },
         "Is a symbolic link to nothing: its target does not exist"},
        {"LinkLoopJPEG",
         [](const fs::path& f) {
             fs::create_symlink(f / "b.jpg", f / "a.jpg");
             fs::create_symlink(f / "a.jpg", f / "b.jpg");
             return (f / "a.jpg").string();
         },
         "Too many levels of symbolic links: the links form a loop"},
        {"MissingMP4", [](const fs::path& f) { return (f / "none.mp4").string(); }, "No such file or directory"},
        {"TextAsMP4",
         [](const fs::path& f) {
             TamsioTest::writeFile(f / "t.mp4", "hello, this is no video\n");
             return (f / "t.mp4").string();
         },
         "Invalid data found when processing input"},
        {"EmptyPath", [](const fs::path&) { return std::string(); }, "No file path was given.", false},
    };
    return sources;
}

// Runs the CLI with a TMPDIR of its own under the watchdog.
ProcessResult runOnSource(const std::vector<std::string>& arguments, const fs::path& temporary,
                          const std::string& input = {}) {
    ProcessWatch watch{sourceWatchdog, {}};
    return TamsioTest::runCLI(arguments, input, {"TMPDIR=" + temporary.string()}, &watch);
}

class HostileSourceTest : public ::testing::TestWithParam<HostileSource> {
protected:
    TemporaryFolder folder_;
    TemporaryFolder temporary_;
};

TEST_P(HostileSourceTest, EveryCommandRefusesItByName) {
    const HostileSource& source = GetParam();
    const std::string path = source.make(folder_.path());
    const auto before = entriesOf(folder_.path());
    const std::string expected = "Error: " + (source.named ? path + ": " : std::string()) + source.problem + "\n";

    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"inspect", path}, {"shrink", path}, {"shrink", path, "--format", "jpg"}}) {
        SCOPED_TRACE(command[0] + " " + (command.size() > 2 ? command[2] : ""));
        ProcessResult result = runOnSource(command, temporary_.path());
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        const bool shrinking = command[0] == "shrink" && !source.shrinkError.empty();
        EXPECT_EQ(result.err, shrinking ? "Error: " + source.shrinkError + "\n" : expected);
    }
    EXPECT_EQ(entriesOf(temporary_.path()), std::vector<std::string>{});
    EXPECT_EQ(entriesOf(folder_.path()), before);
}

TEST_P(HostileSourceTest, MCPToolsAnswerWithAnErrorAndKeepServing) {
    const HostileSource& source = GetParam();
    const std::string path = source.make(folder_.path());
    const std::string expected = (source.named ? path + ": " : std::string()) + source.problem;
    const std::string compressing = source.shrinkError.empty() ? expected : source.shrinkError;

    std::string input;
    int id = 0;
    for (const char* tool : {"inspect_media", "compress_image", "compress_video", "compress_audio"}) {
        nlohmann::json call{{"jsonrpc", "2.0"},
                            {"id", ++id},
                            {"method", "tools/call"},
                            {"params", {{"name", tool}, {"arguments", {{"path", path}}}}}};
        input += call.dump() + "\n";
    }
    input += R"({"jsonrpc":"2.0","id":99,"method":"tools/list"})" "\n";
    ProcessResult result = runOnSource({"mcp"}, temporary_.path(), input);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0);

    std::vector<nlohmann::json> answers;
    std::size_t start = 0;
    for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1)
        answers.push_back(nlohmann::json::parse(result.out.substr(start, end - start)));
    ASSERT_EQ(answers.size(), 5u) << result.out;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(answers[i].dump());
        EXPECT_EQ(answers[i]["result"]["isError"], true);
        // compress_audio reads any file as sound, so the compressor of its kind never sees it.
        EXPECT_EQ(answers[i]["result"]["content"][0]["text"], i == 0 || i == 3 ? expected : compressing);
    }
    EXPECT_TRUE(answers[4]["result"].contains("tools"));
    EXPECT_EQ(entriesOf(temporary_.path()), std::vector<std::string>{});
}

// Thumbnails give pixels or nothing: never a wait on a pipe, never an endless read of a device.
TEST_P(HostileSourceTest, ThumbnailsAreNothing) {
    const std::string path = GetParam().make(folder_.path());
    using VideoCore::MediaThumbnailer;
    EXPECT_FALSE(MediaThumbnailer::makeImageThumbnail(path, 64));
    EXPECT_FALSE(MediaThumbnailer::makePDFThumbnail(path, 64));
    EXPECT_FALSE(MediaThumbnailer::makeVideoThumbnail(path, 64));
}

INSTANTIATE_TEST_SUITE_P(Sources, HostileSourceTest, ::testing::ValuesIn(hostileSources()),
                         [](const auto& info) { return std::string(info.param.name); });

// A path over the system's limit is refused by its length, shown by its start only.
TEST(HostileSourcePath, PathOverTheSystemLimitSaysSo) {
    TemporaryFolder folder, temporary;
    const std::string path = longPath(folder.path());
    for (const char* command : {"inspect", "shrink"}) {
        ProcessResult result = runOnSource({command, path}, temporary.path());
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("bytes long, over the system's limit of " + std::to_string(PATH_MAX - 1) + " bytes"),
                  std::string::npos)
            << result.err;
        EXPECT_LT(result.err.size(), 300u) << "the message shows the start of the path, not all of it";
    }
}

// A name that is not UTF-8 could never be reported, so nothing is made for it: the refusal comes
// before any work, from the command line and from the MCP tools alike.
TEST(HostileSourcePath, NameThatIsNotUTF8IsRefusedBeforeAnyWork) {
    TemporaryFolder folder, temporary;
    const fs::path source = folder / "caf\xE9.jpg";
    TamsioTest::makeJPEG(source, {});
    const std::string expected = "The file path is not valid UTF-8 text: " + (folder.path() / "caf\\xE9.jpg").string() +
                                 " (rename it and try again).";

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    };
    const std::string good = (folder / "good.jpg").string();
    TamsioTest::makeJPEG(good, {});
    const std::vector<Case> cases{
        {"shrink", {"shrink", source.string()}},
        {"inspect", {"inspect", source.string()}},
        {"mov2mp4", {"mov2mp4", source.string()}},
        {"shrinkToANameThatIsNotUTF8", {"shrink", good, "--out", (folder / "out\xFF.jpg").string()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult result = runOnSource(c.arguments, temporary.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        if (c.arguments[1] == source.string()) EXPECT_EQ(result.err, "Error: " + expected + "\n");
        else EXPECT_NE(result.err.find("The output path is not valid UTF-8 text: "), std::string::npos) << result.err;
    }
    for (const char* tool : {"compress_image", "inspect_media"}) {
        SCOPED_TRACE(tool);
        auto answer = Tamsio::TamsioCLI::handleMCPToolCall(tool, {{"path", source.string()}});
        EXPECT_EQ(answer["isError"], true);
        EXPECT_EQ(answer["content"][0]["text"], expected);
    }
    EXPECT_EQ(entriesOf(folder.path()), (std::vector<std::string>{"caf\xE9.jpg", "good.jpg"}));
    EXPECT_EQ(entriesOf(temporary.path()), std::vector<std::string>{});
}

} // namespace
