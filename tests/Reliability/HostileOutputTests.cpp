// Where outputs go and what they become there: destinations that are no files, the permissions a
// placed output gets, temporary files whose names were taken over between creating and placing,
// and runs ended by a signal. Nothing may be written through a name that leads elsewhere, and an
// ended run leaves nothing behind.

#include "Fixtures/ImageFixtures.h"
#include "Fixtures/Process.h"
#include "Fixtures/ScopedUmask.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"

#include "VideoCore/Platform/FFmpeg/Write/AudioFileWriter.h"
#include "VideoCore/Platform/FFmpeg/Write/SampleVideoWriter.h"
#include "VideoCore/Platform/FFmpeg/Write/TranscodeWriter.h"
#include "VideoCore/Platform/PDF/PDFImageDocumentWriter.h"
#include "VideoCore/Platform/System/FileMove.h"
#include "VideoCore/Platform/System/ImageAtomicWrite.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"
#include "VideoCore/Platform/System/TerminationSignals.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using TamsioTest::entriesOf;
using TamsioTest::ProcessResult;
using TamsioTest::ProcessWatch;
using TamsioTest::ScopedUmask;
using TamsioTest::TemporaryFolder;
namespace fs = std::filesystem;
using namespace VideoCore;

constexpr auto watchdog = std::chrono::minutes(3);

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

ProcessResult runWatched(const std::vector<std::string>& arguments, const fs::path& temporary,
                         std::function<void(int)> onTick = {}) {
    ProcessWatch watch{watchdog, std::move(onTick)};
    return TamsioTest::runCLI(arguments, {}, {"TMPDIR=" + temporary.string()}, &watch);
}

// --- Destinations that are no files --------------------------------------------------------------

struct Destination {
    const char* name;
    std::function<void(const fs::path&)> make; // makes the thing at the given path
    mode_t kind;                               // what must still stand there afterwards
};

TEST(OutputDestination, OnlyAFileOrALinkItselfIsReplaced) {
    const std::vector<Destination> destinations{
        {"Fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, S_IFIFO},
        {"Socket",
         [](const fs::path& p) {
             int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         },
         S_IFSOCK},
        {"Folder", [](const fs::path& p) { fs::create_directory(p); }, S_IFDIR},
        // The null device's numbers; only root may make a device node (CI runs as root).
        {"CharacterDevice", [](const fs::path& p) { ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)); }, S_IFCHR},
    };
    TemporaryFolder folder, temporary;
    const fs::path source = folder / "p.jpg";
    TamsioTest::makeJPEG(source, {});
    for (const auto& destination : destinations) {
        SCOPED_TRACE(destination.name);
        const fs::path target = folder / destination.name;
        destination.make(target);
        if (!fs::exists(fs::symlink_status(target))) continue; // no device node without root
        ProcessResult result = runWatched({"shrink", source.string(), "--out", target.string()}, temporary.path());
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(modeOf(target) & S_IFMT, destination.kind);
        // As with a folder, the output stays where it was made and is reported there.
        EXPECT_EQ(result.status, 0) << result.err;
        if (result.status == 0) {
            const fs::path reported = nlohmann::json::parse(result.out)["outputPath"].get<std::string>();
            EXPECT_EQ(reported.parent_path(), temporary.path());
            fs::remove(reported);
        }
    }
}

// --- Permissions of a placed output --------------------------------------------------------------

struct ModeCase {
    const char* name;
    mode_t umask;
    bool acrossFilesystems; // TMPDIR on another filesystem than the destination
    std::optional<mode_t> existing; // the mode of a file already at the explicit --out path
    mode_t expected;
    mode_t source = 0666; // the source photo's mode
};

// A new output is never more readable than its source; a file the user chose to overwrite keeps
// the mode they gave it.
TEST(OutputMode, NewFilesGetTheUmaskWithinTheSourceModeAndReplacedFilesKeepTheirMode) {
    const std::vector<ModeCase> cases{
        {"Umask022Beside", 022, false, std::nullopt, 0644},
        {"Umask077Beside", 077, false, std::nullopt, 0600},
        {"Umask002Beside", 002, false, std::nullopt, 0664},
        {"Umask022BesideAcross", 022, true, std::nullopt, 0644},
        {"Umask077BesideAcross", 077, true, std::nullopt, 0600},
        {"Umask022OverExisting0640", 022, false, 0640, 0640},
        {"Umask077OverExisting0644", 077, false, 0644, 0644},
        {"Umask077OverExisting0644Across", 077, true, 0644, 0644},
        {"Source0600Umask022Beside", 022, false, std::nullopt, 0600, 0600},
        {"Source0640Umask022Beside", 022, false, std::nullopt, 0640, 0640},
        {"Source0644Umask022Beside", 022, false, std::nullopt, 0644, 0644},
        {"Source0600Umask077Beside", 077, false, std::nullopt, 0600, 0600},
        {"Source0640Umask077Beside", 077, false, std::nullopt, 0600, 0640},
        {"Source0644Umask077Beside", 077, false, std::nullopt, 0600, 0644},
        {"Source0600Umask022BesideAcross", 022, true, std::nullopt, 0600, 0600},
        {"Source0640Umask022BesideAcross", 022, true, std::nullopt, 0640, 0640},
        {"Source0600Umask022OverExisting0644", 022, false, 0644, 0644, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        std::optional<TemporaryFolder> localTemporary;
        fs::path temporary;
        if (c.acrossFilesystems) {
            // /dev/shm is a memory filesystem wherever it exists; without it there is no "across".
            std::error_code error;
            if (!fs::is_directory("/dev/shm", error)) continue;
            temporary = fs::path("/dev/shm") / ("tamsio-mode-" + std::to_string(::getpid()));
            fs::create_directories(temporary);
        } else {
            localTemporary.emplace();
            temporary = localTemporary->path();
        }
        const fs::path source = folder / "p.jpg";
        TamsioTest::makeJPEG(source, {});
        ::chmod(source.c_str(), c.source);
        std::vector<std::string> arguments{"shrink", source.string()};
        fs::path expectedPath = folder / "p_vesk.jpg";
        if (c.existing) {
            expectedPath = folder / "kept.jpg";
            TamsioTest::writeFile(expectedPath, "old");
            ::chmod(expectedPath.c_str(), *c.existing);
            arguments.insert(arguments.end(), {"--out", expectedPath.string()});
        }
        ProcessResult result;
        {
            ScopedUmask mask(c.umask);
            result = runWatched(arguments, temporary);
        }
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(nlohmann::json::parse(result.out)["outputPath"], expectedPath.string());
        EXPECT_EQ(modeOf(expectedPath) & 07777, c.expected);
        EXPECT_EQ(entriesOf(temporary), std::vector<std::string>{});
        if (c.acrossFilesystems) fs::remove_all(temporary);
    }
}

// --- Temporary files whose names were taken over -------------------------------------------------

// Each writer opening its output; what it writes must go to the file created for it, never to
// where the name leads once someone else has put a link there.
struct Writer {
    const char* name;
    std::function<void(const fs::path&)> write;
};

const std::vector<Writer>& writers() {
    static const std::vector<Writer> all{
        {"AudioFileWriter",
         [](const fs::path& p) {
             AudioFileWriter writer(p, 2, 128'000);
             writer.startWriting();
             writer.finishWriting();
         }},
        {"TranscodeWriter",
         [](const fs::path& p) {
             TranscodeWriter writer(p, VideoContainerFormat::mp4);
             writer.addAudioInput({48'000, 2, 128'000});
             writer.startWriting();
             writer.finishWriting();
         }},
        {"SampleVideoWriter", [](const fs::path& p) { SampleVideoWriter writer(p); }},
        {"PDFImageDocumentWriter",
         [](const fs::path& p) {
             PDFImageDocumentWriter writer(p);
             writer.finish();
         }},
        {"ImageFile", [](const fs::path& p) { writeImageFileAtomically(p, "image bytes", 11); }},
    };
    return all;
}

TEST(TakenOverTemporaryFile, WritersWriteThroughTheCreatedFileAndItIsNeverPlaced) {
    TemporaryFolder folder, destinationFolder;
    const fs::path victim = folder / "victim";
    for (const auto& writer : writers()) {
        SCOPED_TRACE(writer.name);
        TamsioTest::writeFile(victim, "precious");
        const fs::path made = createUniqueFile(folder.path(), "taken_", 6, ".out");
        TemporaryFileGuard guard(made);
        // What another user could do in a shared directory without the sticky bit.
        fs::remove(made);
        fs::create_symlink(victim, made);
        try {
            writer.write(made);
        } catch (const std::exception&) {
            // Failing is fine; writing through the link is not.
        }
        EXPECT_EQ(TamsioTest::readFile(victim), "precious");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(made)));

        const fs::path destination = destinationFolder / "placed";
        EXPECT_EQ(moveFileWithoutReplacing(made, destination), MoveOutcome::failed);
        EXPECT_EQ(moveFileReplacing(made, destination), MoveOutcome::failed);
        EXPECT_FALSE(fs::exists(fs::symlink_status(destination)));
        fs::remove(made);
    }
}

// Only so many creating descriptors are kept open; a file whose descriptor was let go is opened
// by name, never through a link and only while it is still the file that was made.
TEST(TakenOverTemporaryFile, AFileOpenedAgainByNameMustStillBeOurs) {
    TemporaryFolder folder;
    const fs::path victim = folder / "victim";
    TamsioTest::writeFile(victim, "precious");
    std::vector<std::unique_ptr<TemporaryFileGuard>> guards;
    for (int i = 0; i < 40; ++i)
        guards.push_back(std::make_unique<TemporaryFileGuard>(createUniqueFile(folder.path(), "many_", 8, "")));
    const fs::path first = guards.front()->path();

    writeImageFileAtomically(first, "ours", 4);
    EXPECT_EQ(TamsioTest::readFile(first), "ours");

    fs::remove(first);
    fs::create_symlink(victim, first);
    EXPECT_THROW(writeImageFileAtomically(first, "theirs", 6), PlatformError);
    EXPECT_EQ(TamsioTest::readFile(victim), "precious");
    // Another user's file under our name (which may even reuse our file's inode number). Only
    // root can give a file away; elsewhere this part cannot be shown.
    fs::remove(first);
    TamsioTest::writeFile(first, "a stranger's file under our name");
    if (::chown(first.c_str(), 65534, 65534) == 0) {
        EXPECT_THROW(writeImageFileAtomically(first, "theirs", 6), PlatformError);
        EXPECT_EQ(TamsioTest::readFile(first), "a stranger's file under our name");
    }
}

// --- Runs ended by a signal ------------------------------------------------------------------------

struct SignalCase {
    const char* name;
    int number;
    const char* shown;
};

const std::vector<SignalCase> signalCases{
    {"SIGINT", SIGINT, "SIGINT"},
    {"SIGTERM", SIGTERM, "SIGTERM"},
    {"SIGHUP", SIGHUP, "SIGHUP"},
    {"SIGXFSZ", SIGXFSZ, "SIGXFSZ (file size limit exceeded)"},
};

// A clip long enough that a shrink is still encoding when its output file appears. Its PCM sound
// has no place in an MP4, so mov2mp4 takes the transcoding fallback too.
const fs::path& longClip() {
    static TemporaryFolder folder;
    static const fs::path clip = [] {
        TamsioTest::VideoFixture fixture;
        fixture.durationSeconds = 30;
        fixture.width = 1280;
        fixture.height = 720;
        fixture.audioChannels = 2;
        fixture.audioCodec = "pcm_s16le";
        return TamsioTest::makeVideo(folder / "long.mov", fixture);
    }();
    return clip;
}

TEST(EndedBySignal, ShrinkAndConvertRemoveEveryTemporaryFile) {
    const fs::path& clip = longClip();
    for (const char* command : {"shrink", "mov2mp4"}) {
        for (const auto& signal : signalCases) {
            SCOPED_TRACE(std::string(command) + " " + signal.name);
            TemporaryFolder folder, temporary;
            const fs::path source = folder / "clip.mov";
            fs::copy_file(clip, source);
            bool sent = false;
            ProcessResult result = runWatched({command, source.string()}, temporary.path(), [&](int pid) {
                if (sent || entriesOf(temporary.path()).empty()) return;
                ::kill(pid, signal.number);
                sent = true;
            });
            ASSERT_FALSE(result.timedOut);
            ASSERT_TRUE(sent) << "the run ended before its output file appeared";
            EXPECT_EQ(result.status, 128 + signal.number) << result.err;
            EXPECT_EQ(result.err, std::string("Stopped by ") + signal.shown + "; temporary files removed.\n");
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(entriesOf(temporary.path()), std::vector<std::string>{});
            EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string>{"clip.mov"});
        }
    }
}

// The file size limit itself: the write that crosses it raises SIGXFSZ in the writing thread.
TEST(EndedBySignal, FileSizeLimitRemovesEveryTemporaryFile) {
    const fs::path& clip = longClip();
    TemporaryFolder folder, temporary;
    const fs::path source = folder / "clip.mov";
    fs::copy_file(clip, source);
    ProcessWatch watch{watchdog, {}};
    // prlimit sets the limit for the program it runs; 200 KB is far below any output of this clip.
    ProcessResult result = TamsioTest::runProcess(
        {"prlimit", "--fsize=200000", TAMSIO_CLI_PATH, "shrink", source.string()}, {},
        {"TMPDIR=" + temporary.path().string()}, &watch);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 128 + SIGXFSZ) << result.err;
    EXPECT_EQ(result.err, "Stopped by SIGXFSZ (file size limit exceeded); temporary files removed.\n");
    EXPECT_EQ(entriesOf(temporary.path()), std::vector<std::string>{});
    EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string>{"clip.mov"});
}

// A partial copy beside the destination (a move across filesystems) is a temporary file too: a
// child with one in each of two folders is ended by a signal and leaves neither.
TEST(EndedBySignal, PartialCopiesBesideTheDestinationAreRemovedToo) {
    for (const auto& signal : signalCases) {
        SCOPED_TRACE(signal.name);
        TemporaryFolder temporary, destination;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            createUniqueFile(temporary.path(), "clip_", 6, ".mp4");
            createUniqueFile(destination.path(), ".tamsio-", 8, ".partial");
            removeTemporaryFilesOnTerminationSignals();
            ::raise(signal.number);
            ::pause();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal.number);
        EXPECT_EQ(entriesOf(temporary.path()), std::vector<std::string>{});
        EXPECT_EQ(entriesOf(destination.path()), std::vector<std::string>{});
    }
}

} // namespace
