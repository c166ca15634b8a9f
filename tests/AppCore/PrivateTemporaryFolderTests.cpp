/*
 * Tests two folder choices. preparePrivateTemporaryFolder must return base/"tamsio-<euid>" as a
 * directory we own with mode exactly 0700, making it or narrowing a wider mode. If something else
 * already holds that name, it must instead choose a sibling whose name begins with that name and a
 * dash, and leave the planted entry unchanged. instanceChannelFolder must return the given runtime
 * folder only when it is absolute, an existing directory we own, mode exactly 0700, and otherwise
 * the private folder. Cases that hand a folder to another uid need root and are skipped without
 * it.
 */
#include "Fixtures/TemporaryFolder.h"
#include "TamsioMac/App/PrivateTemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

using TamsioMac::instanceChannelFolder;
using TamsioMac::preparePrivateTemporaryFolder;
namespace fs = std::filesystem;

namespace {

// lstat describes a symbolic link itself rather than its target. A failed call fails the test and
// returns the zeroed struct.
struct stat statusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// The expected folder name carries the effective uid, so each user gets a different name under a
// shared base.
std::string ownName() { return "tamsio-" + std::to_string(::geteuid()); }

void expectPrivateFolderOfOurs(const fs::path& folder) {
    const auto status = statusOf(folder);
    EXPECT_TRUE(S_ISDIR(status.st_mode)) << folder;
    // Masking with 0777 compares only the permission bits, so setuid, setgid and sticky bits
    // cannot hide here.
    EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
    EXPECT_EQ(status.st_uid, ::geteuid()) << folder;
}

TEST(PrivateTemporaryFolder, MadeOnceWithOwnerOnlyAccessAndNarrowedWhenWider) {
    TamsioTest::TemporaryFolder base;
    const auto folder = preparePrivateTemporaryFolder(base.path());
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, base / ownName());
    expectPrivateFolderOfOurs(*folder);

    // Widening the folder and preparing again must yield the same path, narrowed back to 0700,
    // rather than a new folder.
    ASSERT_EQ(::chmod(folder->c_str(), 0755), 0);
    EXPECT_EQ(preparePrivateTemporaryFolder(base.path()), folder);
    expectPrivateFolderOfOurs(*folder);
}

// Another user could plant the name in the shared /tmp ahead of us.
TEST(PrivateTemporaryFolder, APlantedNameIsNeverUsed) {
    struct Case {
        const char* name;
        // Each plant creates the entry at `at`; only the link case uses `elsewhere`, as the link's
        // target.
        void (*plant)(const fs::path& at, const fs::path& elsewhere);
        bool needsRoot;
    };
    const Case cases[] = {
        {"symbolic link to a folder", [](const fs::path& at, const fs::path& elsewhere) {
             fs::create_directory(elsewhere);
             fs::create_directory_symlink(elsewhere, at);
         }, false},
        {"regular file", [](const fs::path& at, const fs::path&) { TamsioTest::writeFile(at, "x"); }, false},
        {"someone else's folder", [](const fs::path& at, const fs::path&) {
             fs::create_directory(at);
             // The folder is handed to another uid and gid, so its owner no longer matches ours.
             ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) continue; // only root can give a folder away
        TamsioTest::TemporaryFolder base;
        const fs::path planted = base / ownName();
        const fs::path elsewhere = base / "elsewhere";
        c.plant(planted, elsewhere);
        const auto before = statusOf(planted);

        const auto folder = preparePrivateTemporaryFolder(base.path());
        ASSERT_TRUE(folder);
        EXPECT_NE(*folder, planted);
        EXPECT_EQ(folder->parent_path(), base.path());
        // rfind with start position 0 is a starts-with test: the chosen name must begin with our
        // name and a dash.
        EXPECT_EQ(folder->filename().string().rfind(ownName() + "-", 0), 0u) << *folder;
        expectPrivateFolderOfOurs(*folder);
        const auto after = statusOf(planted);
        // Mode and owner of the planted entry must be unchanged, so nothing chmod'ed or chowned
        // through it.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        // In the link case, nothing may have been created inside the link's target.
        if (fs::exists(elsewhere)) {
            EXPECT_TRUE(fs::is_empty(elsewhere));
        }
    }
}

// chmod after creation sets the exact mode, which create_directory alone would leave to the umask.
fs::path withMode(const fs::path& base, mode_t mode) {
    const fs::path folder = base / "runtime";
    fs::create_directory(folder);
    EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
    return folder;
}

// The hand-over socket goes where only we can listen: whoever listens first receives every launch.
TEST(InstanceChannelFolder, TheRuntimeFolderOnlyWhenItIsOursAndClosedToOthers) {
    struct Case {
        const char* name;
        // Makes the runtime folder below `base` and returns what XDG_RUNTIME_DIR would say.
        fs::path (*runtime)(const fs::path& base);
        bool usesRuntime;
        bool needsRoot = false;
    };
    // Only "ours, 0700" is used. A missing owner write bit (0500), any group or other bit (0710,
    // 0701, 0755, 1777), a relative or missing path, a file or another owner all fall back to the
    // private folder.
    const Case cases[] = {
        {"unset", [](const fs::path&) { return fs::path(); }, false},
        {"ours, 0700", [](const fs::path& base) { return withMode(base, 0700); }, true},
        {"ours, 0500: no socket can be made there", [](const fs::path& base) { return withMode(base, 0500); }, false},
        {"ours, 0710", [](const fs::path& base) { return withMode(base, 0710); }, false},
        {"ours, 0701", [](const fs::path& base) { return withMode(base, 0701); }, false},
        {"ours, 0755", [](const fs::path& base) { return withMode(base, 0755); }, false},
        {"ours, 1777", [](const fs::path& base) { return withMode(base, 01777); }, false},
        {"relative", [](const fs::path&) { return fs::path("runtime"); }, false},
        {"missing", [](const fs::path& base) { return base / "missing"; }, false},
        {"a file", [](const fs::path& base) {
             TamsioTest::writeFile(base / "file", "x");
             return base / "file";
         }, false},
        {"someone else's, 0700", [](const fs::path& base) {
             const fs::path folder = withMode(base, 0700);
             EXPECT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
             return folder;
         }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) continue; // only root can give a folder away
        TamsioTest::TemporaryFolder base;
        const fs::path runtime = c.runtime(base.path());
        const fs::path privateFolder = base / ownName();
        // The expected result is the runtime path when the row accepts it and the private folder
        // otherwise.
        EXPECT_EQ(instanceChannelFolder(runtime, privateFolder), c.usesRuntime ? runtime : privateFolder);
    }
}

} // namespace
