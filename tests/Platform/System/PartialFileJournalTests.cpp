// What a start-up sweep of a private folder removes: the partial files of runs that were killed,
// never a live run's, never a kept result, a sample, or anything outside the folder.
#include "Fixtures/TemporaryFolder.h"

#include "VideoCore/Platform/System/PartialFileJournal.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace VideoCore;
using TamsioTest::TemporaryFolder;
using TamsioTest::writeFile;
using namespace std::string_literals;

namespace fs = std::filesystem;

namespace {

// Runs `run` in a child process, a run of the program of its own; returns the child's id.
pid_t startRun(const std::function<void()>& run) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        run();
        ::_exit(0);
    }
    return pid;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        // The random part of a name says nothing here.
        if (const auto cut = name.rfind('_'); cut != std::string::npos && name[0] != '.') name.resize(cut + 1);
        if (name.rfind(".tamsio-journal-", 0) == 0) name = ".tamsio-journal-";
        names.insert(name);
    }
    return names;
}

TEST(PartialFileJournal, TheSweepRemovesOnlyWhatKilledRunsLeftPartial) {
    TemporaryFolder root;
    const fs::path folder = root / "tamsio-private";
    fs::create_directories(folder);

    // A run killed during a job: one output partial, one kept as a result, one already removed.
    const pid_t killed = startRun([&] {
        startTemporaryFileJournal(folder);
        createUniqueFile(folder, "Tamsio_", 8, ".mp4");
        forgetTemporaryFile(createUniqueFile(folder, "Kept_", 8, ".mp4"));
        { TemporaryFileGuard removed(createUniqueFile(folder, "Removed_", 8, ".mp4")); }
        ::raise(SIGKILL);
    });
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));

    // A run still going, whose preview is being written.
    int ready[2], hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t live = startRun([&] {
        ::close(hold[1]);
        startTemporaryFileJournal(folder);
        createUniqueFile(folder, "Tamsio_Preview_", 8, ".mp4");
        char byte = 1;
        [[maybe_unused]] auto wrote = ::write(ready[1], &byte, 1);
        [[maybe_unused]] auto read = ::read(hold[0], &byte, 1); // until the test lets it end
    });
    ::close(ready[1]);
    ::close(hold[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    // A journal naming what no run of ours ever makes: names outside the folder, a folder, a link.
    writeFile(root / "outside.mp4", "not ours to remove");
    writeFile(folder / "Tamsio_Sample_Video.mov", "sample");
    fs::create_directory(folder / "sub_");
    fs::create_symlink(root / "outside.mp4", folder / "link_");
    writeFile(folder / ".tamsio-journal-HOSTILE", "+../outside.mp4\0+/etc/passwd\0+sub_\0+link_\0+.\0"s);

    EXPECT_EQ(removeTemporaryFilesOfEndedRuns(folder), 1);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{".tamsio-journal-", "Kept_", "Tamsio_Preview_",
                                                      "Tamsio_Sample_", "link_", "sub_"}))
        << "the killed run's partial output and both ended runs' journals are gone";
    EXPECT_TRUE(fs::exists(root / "outside.mp4"));

    // Once the live run has ended too, its partial preview goes at the next sweep.
    ::close(hold[1]);
    ASSERT_EQ(::waitpid(live, &status, 0), live);
    EXPECT_EQ(removeTemporaryFilesOfEndedRuns(folder), 1);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"Kept_", "Tamsio_Sample_", "link_", "sub_"}));
    ::close(ready[0]);
}

} // namespace
