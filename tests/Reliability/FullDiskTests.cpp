// A disk that fills up while a video job writes its output. Wherever the writing stops (the
// header, the media data, the last sample, the index being moved to the front, the last byte),
// the job must end in its failure path: an error that names the folder, the partial output
// removed, nothing left in the temporary folder, on all cores and on two. Every job runs in a
// child process with a deadline, so a job that hangs fails its case instead of stalling the suite.

#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"

#include "VideoCore/Engine/HardwareVideoCompressor.h"
#include "VideoCore/Engine/LibraryLogging.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using TamsioTest::TemporaryFolder;
using namespace VideoCore;

// Each job takes about a second; one that has not ended by then is hanging.
constexpr auto deadline = std::chrono::seconds(60);

const bool librariesSilenced = (silenceLibraryLogging(), true);

// How the child's disk fills up.
struct Limits {
    // RLIMIT_FSIZE with SIGXFSZ ignored: a write past it fails with EFBIG, the way a write to a
    // full disk fails with ENOSPC.
    std::optional<std::uint64_t> fileSizeBytes;
    // A memory file system of this size mounted over the temporary folder, in a mount namespace of
    // the child's own (needs root).
    std::optional<std::uint64_t> fileSystemBytes;
    bool twoCores = false; // the child runs on two cores only
};

struct ChildRun {
    bool hung = false;
    int status = -1;     // exit status, -1 when a signal ended the child
    std::string message; // what the child wrote to its standard error
};

constexpr int cannotMount = 126;

// The first two of the cores this process may run on.
cpu_set_t firstTwoCores() {
    cpu_set_t allowed, chosen;
    CPU_ZERO(&chosen);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return chosen;
    for (int core = 0, taken = 0; core < CPU_SETSIZE && taken < 2; ++core) {
        if (!CPU_ISSET(core, &allowed)) continue;
        CPU_SET(core, &chosen);
        ++taken;
    }
    return chosen;
}

// Reads until the other end closes or the deadline passes; false at the deadline.
bool readUntilClosed(int fd, std::string& text, std::chrono::steady_clock::time_point until) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// Forks a child with TMPDIR=`temporary` under `limits` that runs `work` with its standard error on
// a pipe; killed at the deadline. `work` runs in the child and never returns.
ChildRun runInChild(const fs::path& temporary, const Limits& limits, const std::function<void()>& work) {
    const cpu_set_t twoCores = firstTwoCores();
    const std::string temporaryText = temporary.string();
    const std::string sizeOption = "size=" + std::to_string(limits.fileSystemBytes.value_or(0));
    int errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errPipe[1], STDERR_FILENO);
        if (limits.fileSizeBytes) {
            const rlimit limit{*limits.fileSizeBytes, *limits.fileSizeBytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);
        }
        if (limits.fileSystemBytes &&
            (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             ::mount("tmpfs", temporaryText.c_str(), "tmpfs", 0, sizeOption.c_str()) != 0))
            ::_exit(cannotMount);
        if (limits.twoCores) ::sched_setaffinity(0, sizeof twoCores, &twoCores);
        ::setenv("TMPDIR", temporaryText.c_str(), 1);
        work();
        ::_exit(127);
    }
    ::close(errPipe[1]);
    ChildRun run;
    const bool closed =
        child > 0 && readUntilClosed(errPipe[0], run.message, std::chrono::steady_clock::now() + deadline);
    ::close(errPipe[0]);
    if (child <= 0) throw std::runtime_error("fork");
    if (!closed) {
        run.hung = true;
        ::kill(child, SIGKILL);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// An output as its job writes it when nothing stops it: its size and its movie header's size.
// The header sits in front (ftyp, moov, mdat), so the file had size - moovSize bytes when the muxer
// began to move the media data back to make room for it.
struct Layout {
    std::uint64_t size;
    std::uint64_t moovSize;
};

Layout layoutOf(const fs::path& file) {
    const std::string bytes = TamsioTest::readFile(file);
    const std::uint32_t ftypSize = bigEndian32(bytes, 0);
    EXPECT_EQ(bytes.substr(ftypSize + 4, 4), "moov") << file;
    return {bytes.size(), bigEndian32(bytes, ftypSize)};
}

// Where the writing stops, from the complete output's layout.
struct StopPoint {
    const char* name;
    std::uint64_t (*limit)(const Layout&);
    // Only for an output that comes out the same to the byte every time: a transcode's size varies
    // from run to run with the encoder's threads by more than its index holds.
    bool needsTheExactSize = false;
};

const std::vector<StopPoint> stopPoints = {
    {"header", [](const Layout&) -> std::uint64_t { return 0; }, false},
    {"media data", [](const Layout& l) { return l.size / 2; }, false},
    {"last sample", [](const Layout& l) { return l.size - l.moovSize - 1; }, true},
    {"moving the index to the front", [](const Layout& l) { return l.size - l.moovSize; }, true},
    {"last byte", [](const Layout& l) { return l.size - 1; }, true},
};

// The sources have no sound and no metadata, so a transcode's second try (without metadata) writes
// the same bytes as the first and stops at the same point, and there is no third (without sound).
//
// A transcode's source: its output is a few times the size of the pieces the writer writes, so
// that the media data row stops it mid-stream.
TamsioTest::VideoFixture transcodeSource() {
    TamsioTest::VideoFixture fixture;
    fixture.width = 1280;
    fixture.height = 720;
    fixture.durationSeconds = 3;
    fixture.bitRate = "8M";
    return fixture;
}

// The remux's source, at a low rate: the transcode that stands in for a failed remux writes more
// than the remux, so it fails too.
TamsioTest::VideoFixture remuxSource() {
    TamsioTest::VideoFixture fixture;
    fixture.durationSeconds = 2;
    fixture.bitRate = "100k";
    return fixture;
}

CompressionRequest request(CompressionMode mode) {
    return CompressionRequest{
        .mode = mode,
        .codec = VideoCodecChoice::h264,
        .container = VideoContainerFormat::mp4,
        .resolutionCap = VideoResolutionCap::automatic,
        .preserveHighFrameRate = false,
        .metadataPolicy = MetadataPolicy::stripLocationOnly,
        .rejectIfNotSmaller = false,
        .previewWindowSeconds = std::nullopt,
    };
}

// A video job of the engine, giving the output it made.
struct Job {
    const char* name;
    TamsioTest::VideoFixture (*source)();
    std::function<fs::path(const fs::path& source)> run;
    bool reproducible = false; // the output comes out the same to the byte every time
};

const std::vector<Job> jobs = {
    {"transcode", transcodeSource,
     [](const fs::path& source) {
         return HardwareVideoCompressor()
             .compress(source, request(CompressionMode::archive(ArchiveQualityPreset::balanced)))
             .outputURL;
     },
     false},
    {"MOV to MP4", remuxSource,
     [](const fs::path& source) {
         return HardwareVideoCompressor()
             .convertToMP4(source, MetadataPolicy::stripLocationOnly, VideoCodecChoice::h264)
             .outputURL;
     },
     true},
};

// The child's side: runs the job and reports how it ended on its standard error.
[[noreturn]] void runJobAndReport(const Job& job, const fs::path& source) {
    std::string message;
    try {
        message = "completed " + job.run(source).string();
    } catch (const std::exception& error) {
        message = error.what();
    }
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message.data(), message.size());
    ::_exit(0);
}

class FullDisk : public testing::Test {
protected:
    TemporaryFolder folder;
};

TEST_F(FullDisk, EveryVideoJobEndsInItsFailurePathWhereverTheWritingStops) {
    for (const auto& job : jobs) {
        const fs::path source = TamsioTest::makeVideo(folder / (std::string(job.name) + ".mov"), job.source());
        for (const bool twoCores : {false, true}) {
            SCOPED_TRACE(std::string(job.name) + (twoCores ? " on two cores" : " on all cores"));
            // The encoders size their threads to the cores, which changes their output: the
            // complete output is made on the same cores as the cut-off ones.
            TemporaryFolder reference;
            const ChildRun complete = runInChild(reference.path(), {.fileSizeBytes = std::nullopt,
                                                                    .fileSystemBytes = std::nullopt,
                                                                    .twoCores = twoCores},
                                                 [&] { runJobAndReport(job, source); });
            ASSERT_TRUE(complete.message.starts_with("completed ")) << complete.message;
            const Layout layout = layoutOf(complete.message.substr(std::strlen("completed ")));

            for (const auto& point : stopPoints) {
                if (point.needsTheExactSize && !job.reproducible) continue;
                SCOPED_TRACE(point.name);
                TemporaryFolder temporary;
                const ChildRun run = runInChild(
                    temporary.path(),
                    {.fileSizeBytes = point.limit(layout), .fileSystemBytes = std::nullopt, .twoCores = twoCores},
                    [&] { runJobAndReport(job, source); });
                ASSERT_FALSE(run.hung) << "still running after the deadline";
                EXPECT_EQ(run.status, 0);
                EXPECT_NE(run.message.find("Could not write to " + temporary.path().string() + ": File too large"),
                          std::string::npos)
                    << run.message;
                EXPECT_EQ(filesIn(temporary.path()), std::vector<std::string>{});
            }
        }
    }
}

// The command line on a real full file system, where the system's own words are "No space left on
// device". Mounting needs root; elsewhere the case is skipped.
TEST_F(FullDisk, TheCommandLineNamesTheFullFolder) {
    const fs::path source = TamsioTest::makeVideo(folder / "clip.mov", transcodeSource());
    const std::vector<std::vector<std::string>> commands = {
        {"shrink", source.string()},
        {"shrink", source.string(), "--max-mb", "1"},
        {"mov2mp4", source.string()},
    };
    // Room for less than half of each output: every job stops mid-stream.
    constexpr std::uint64_t room = 192 * 1024;
    for (const auto& arguments : commands) {
        for (const bool twoCores : {false, true}) {
            SCOPED_TRACE(arguments.front() + " " + arguments.back() + (twoCores ? " on two cores" : " on all cores"));
            TemporaryFolder temporary;
            std::vector<std::string> argv{TAMSIO_CLI_PATH};
            argv.insert(argv.end(), arguments.begin(), arguments.end());
            std::vector<char*> argvPointers;
            for (auto& word : argv) argvPointers.push_back(word.data());
            argvPointers.push_back(nullptr);
            const ChildRun run = runInChild(
                temporary.path(), {.fileSizeBytes = std::nullopt, .fileSystemBytes = room, .twoCores = twoCores},
                [&] {
                    const int devNull = ::open("/dev/null", O_RDWR);
                    ::dup2(devNull, STDIN_FILENO);
                    ::dup2(devNull, STDOUT_FILENO);
                    ::execve(argvPointers[0], argvPointers.data(), environ);
                });
            if (run.status == cannotMount) GTEST_SKIP() << "no memory file system can be mounted here";
            ASSERT_FALSE(run.hung) << "still running after the deadline";
            EXPECT_EQ(run.status, 1) << run.message;
            EXPECT_NE(run.message.find("Could not write to " + temporary.path().string() +
                                       ": No space left on device"),
                      std::string::npos)
                << run.message;
        }
    }
}

} // namespace
