/*
 * Exercises TamsioCLI::moveOutput, which moves a finished output out of a staging folder and
 * returns the path where it ended up. With no explicit path, the output is named after the source
 * and placed beside it. It keeps the output's own extension and adds a numeric suffix when the
 * name is taken, so an existing file is never replaced. An explicit path may overwrite a file but
 * not a folder. A refused or failed move returns the output's own path and leaves it where it was.
 * A move across filesystems must still finish and leave no hidden temporary files behind.
 */
#include "Fixtures/TemporaryFolder.h"
#include "TamsioCLI/TamsioCLI.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using Tamsio::TamsioCLI;
using TamsioTest::readFile;
using TamsioTest::TemporaryFolder;
using TamsioTest::writeFile;
namespace fs = std::filesystem;

namespace {

// Writes `bytes` into a new file `name` under `folder` and returns its path. The tests pass the
// output's name as its content, so each placed file can be traced back to the output it came from.
fs::path makeOutput(const fs::path& folder, const std::string& name, const std::string& bytes) {
    auto path = folder / name;
    writeFile(path, bytes);
    return path;
}

// The cases run in order in one shared source folder, so each one sees the files placed before it.
// The first mp4 takes clip_vesk.mp4, the second finds that taken and gets clip_vesk_2.mp4, and the
// third gets clip_vesk_3.mp4. The jpg gets clip_vesk.jpg because no jpg name is taken yet. For
// "a.b.mov" only the last extension is dropped, which gives a.b_vesk.mp4.
TEST(MoveOutput, NamesOutputsBesideTheSourceWithoutEverReplacing) {
    TemporaryFolder source, staging;
    auto clip = source / "clip.mov";
    writeFile(clip, "source");
    writeFile(source / "a.b.mov", "source");

    struct Case {
        fs::path near;
        std::string outputName;
        std::string expectedName;
    } cases[] = {
        {clip, "Tamsio_1.mp4", "clip_vesk.mp4"},
        {clip, "Tamsio_2.mp4", "clip_vesk_2.mp4"},
        {clip, "Tamsio_3.mp4", "clip_vesk_3.mp4"},
        {clip, "x_vesk_AB12CD.jpg", "clip_vesk.jpg"}, // the output's extension, not the source's
        {source / "a.b.mov", "Tamsio_4.mp4", "a.b_vesk.mp4"},
    };
    for (const auto& c : cases) {
        auto output = makeOutput(staging.path(), c.outputName, c.outputName);
        // With no explicit destination the name is derived from `c.near`.
        auto placed = TamsioCLI::moveOutput(output, c.near, std::nullopt);
        EXPECT_EQ(placed, source / c.expectedName);
        EXPECT_EQ(readFile(placed), c.outputName);
        // The staging file is gone, so the output was moved rather than copied.
        EXPECT_FALSE(fs::exists(output));
    }
    EXPECT_EQ(readFile(source / "clip_vesk.mp4"), "Tamsio_1.mp4"); // earlier outputs untouched
}

TEST(MoveOutput, ExplicitPathReplacesAFileButNeverAFolder) {
    TemporaryFolder folder;
    auto existing = folder / "out.mp4";
    writeFile(existing, "old");
    auto output = makeOutput(folder.path(), "Tamsio_A.mp4", "new");
    // An existing file at the explicit path is overwritten, and that path is returned.
    EXPECT_EQ(TamsioCLI::moveOutput(output, folder / "src.mov", existing.string()), existing);
    EXPECT_EQ(readFile(existing), "new");

    auto directory = folder / "dir";
    fs::create_directory(directory);
    writeFile(directory / "keep.txt", "keep");
    auto second = makeOutput(folder.path(), "Tamsio_B.mp4", "second");
    // A folder at the explicit path refuses the move. The output's own path comes back, the output
    // keeps its bytes, and the folder's content is untouched.
    EXPECT_EQ(TamsioCLI::moveOutput(second, folder / "src.mov", directory.string()), second);
    EXPECT_EQ(readFile(directory / "keep.txt"), "keep");
    EXPECT_EQ(readFile(second), "second");
}

TEST(MoveOutput, AFailedMoveLeavesTheOutputAndAnyExistingFileAlone) {
    TemporaryFolder folder;
    auto output = makeOutput(folder.path(), "Tamsio_C.mp4", "new");
    auto missingFolder = folder / "no" / "such" / "out.mp4";
    // Parent folders that do not exist are not created, so the move fails and the unmoved output's
    // path is returned.
    EXPECT_EQ(TamsioCLI::moveOutput(output, folder / "src.mov", missingFolder.string()), output);
    EXPECT_EQ(readFile(output), "new");
}

TEST(MoveOutput, CrossesFilesystems) {
    TemporaryFolder destination;
    struct stat shm {}, dest {};
    // Runs only when /dev/shm exists and lies on a different device (st_dev) from the destination,
    // because only then can the move not be a plain rename.
    if (stat("/dev/shm", &shm) != 0 || stat(destination.path().c_str(), &dest) != 0 || shm.st_dev == dest.st_dev)
        GTEST_SKIP() << "no second filesystem to move across";
    // The process id keeps the staging folder distinct from those of other test processes running
    // at the same time.
    auto staging = fs::path("/dev/shm") / ("tamsio-move-test-" + std::to_string(getpid()));
    fs::create_directories(staging);
    // A one-mebibyte output (1 << 20 bytes), whose size is checked after the move to show that no
    // content was lost in the copy.
    auto output = makeOutput(staging, "Tamsio_D.mp4", std::string(1 << 20, 'x'));
    // With clip_vesk.mp4 taken, the derived name has to skip to clip_vesk_2.mp4 even when the move
    // crosses filesystems.
    writeFile(destination / "clip_vesk.mp4", "taken");

    auto placed = TamsioCLI::moveOutput(output, destination / "clip.mov", std::nullopt);
    EXPECT_EQ(placed, destination / "clip_vesk_2.mp4");
    EXPECT_EQ(readFile(placed).size(), std::size_t{1} << 20);
    EXPECT_FALSE(fs::exists(output));

    // An explicit path still replaces an existing file when the move crosses filesystems.
    auto explicitOutput = makeOutput(staging, "Tamsio_E.mp4", "replacement");
    EXPECT_EQ(TamsioCLI::moveOutput(explicitOutput, destination / "clip.mov", (destination / "clip_vesk.mp4").string()),
              destination / "clip_vesk.mp4");
    EXPECT_EQ(readFile(destination / "clip_vesk.mp4"), "replacement");

    // Counts entries whose names start with ".tamsio-". Neither move may leave one in the
    // destination.
    std::size_t leftovers = 0;
    for (const auto& entry : fs::directory_iterator(destination.path()))
        if (entry.path().filename().string().starts_with(".tamsio-")) ++leftovers;
    EXPECT_EQ(leftovers, 0u);
    // The staging folder lies outside any TemporaryFolder, so it is removed here by hand. A skip
    // returns before it is created.
    fs::remove_all(staging);
}

} // namespace
