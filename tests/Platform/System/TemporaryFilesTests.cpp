/*
 * Tests the temporary-file helpers: UUID names, creating a uniquely named private file, opening a
 * path for writing, the guard that removes or keeps a file, and the choice of temporary directory.
 * A file made by createUniqueFile keeps a record that temporaryFileIdentity reports. The record
 * lasts until the guard removes the file or forgetTemporaryFile is called. The opening cases rely
 * on that record to tell a live temporary file from another file put under its name. Most cases
 * are table rows run through one TEST_P each, and errors are checked by errno and message through
 * two helpers that catch PlatformError.
 */
#include "Fixtures/TemporaryFolder.h"

#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/System/SystemCall.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace VideoCore;
using TamsioTest::TemporaryFolder;

namespace fs = std::filesystem;

namespace {

// The errno of the PlatformError `action` throws; nothing when it throws none.
std::optional<int> thrownCode(const std::function<void()>& action) {
    // Only PlatformError is caught. Any other exception escapes to gtest and fails the test, so a
    // wrong exception type cannot pass as "no error".
    try {
        action();
    } catch (const PlatformError& error) {
        return error.code();
    }
    // Returning nullopt lets EXPECT_EQ compare the result directly with an OpenCase code of
    // std::nullopt, which stands for success.
    return std::nullopt;
}

// The text of the PlatformError `action` throws; empty when it throws none.
std::string thrownText(const std::function<void()>& action) {
    // Every expected text in this file is non-empty, so a call that throws nothing gives an empty
    // string and fails the comparison.
    try {
        action();
    } catch (const PlatformError& error) {
        return error.what();
    }
    return {};
}

// lstat does not follow a final symlink, so these are the bits of the path itself. The 07777 mask
// drops the file-type bits and keeps the setuid, setgid, sticky and rwx bits, so a fresh private
// file compares equal to 0600. A failed lstat is recorded as a test failure, and the zeroed struct
// then yields 0.
mode_t permissionsOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// ---- Names ----

TEST(TemporaryFiles, UUIDsAreVersion4InUpperCaseAndNeverRepeat) {
    // The fixed '4' that starts the third group checks the version. The 8, 9, A or B that starts
    // the fourth group checks the variant. Lowercase hex never matches.
    const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    // Each draw goes into a set, so any repeat among the 200 leaves the set smaller than 200.
    for (int i = 0; i < 200; ++i) {
        const std::string text = newUUIDString();
        EXPECT_TRUE(std::regex_match(text, shape)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}

// count is what uuidPrefix is asked for and length is what it must return. The two differ only
// when the request is longer than a UUID.
struct PrefixCase {
    const char* name;
    std::size_t count;
    std::size_t length;
};

class UUIDPrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(UUIDPrefix, IsTheStartOfAUUID) {
    const std::string prefix = uuidPrefix(GetParam().count);
    EXPECT_EQ(prefix.size(), GetParam().length);
    // Dashes are allowed because a 36-character prefix is the whole UUID, dashes included.
    EXPECT_TRUE(std::regex_match(prefix, std::regex("[0-9A-F-]*"))) << prefix;
}

// The NoLongerThanAUUID row asks for 40 and expects 36, so the prefix is capped at the UUID's
// length and not padded. The lambda names each instance after its row's name.
INSTANTIATE_TEST_SUITE_P(TemporaryFiles, UUIDPrefix,
                         testing::Values(PrefixCase{"None", 0, 0}, PrefixCase{"EngineOutputs", 6, 6},
                                         PrefixCase{"StagedCopies", 8, 8}, PrefixCase{"WholeUUID", 36, 36},
                                         PrefixCase{"NoLongerThanAUUID", 40, 36}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Creating a file ----

struct CreateCase {
    const char* name;
    std::string prefix;
    // How many UUID characters sit between prefix and extension. With 0, the name is just prefix
    // plus extension.
    std::size_t uuidCharacters;
    std::string extension;
    // A regex that the whole filename must match, with literal dots escaped.
    std::string pattern;
};

class CreateUniqueFile : public testing::TestWithParam<CreateCase> {};

TEST_P(CreateUniqueFile, MakesAnEmptyPrivateFileUnderAFreshName) {
    TemporaryFolder folder;
    const CreateCase& row = GetParam();
    const fs::path made = createUniqueFile(folder.path(), row.prefix, row.uuidCharacters, row.extension);
    // The guard is set up right away so the file is removed however the test ends.
    TemporaryFileGuard guard(made);
    EXPECT_EQ(made.parent_path(), folder.path());
    EXPECT_TRUE(std::regex_match(made.filename().string(), std::regex(row.pattern))) << made;
    // symlink_status is used so that a link pointing to a regular file would not pass.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(made)));
    EXPECT_EQ(fs::file_size(made), 0u);
    // The permissions must be owner read and write only.
    EXPECT_EQ(permissionsOf(made), 0600u);
    // A successful creation leaves a record for the new file.
    EXPECT_TRUE(temporaryFileIdentity(made).has_value());
}

// Worked rows: EngineOutput expects "clip_vesk_", then six hex digits, then ".m4a". NoUUID, with 0
// characters, expects exactly "fixed.txt". StagedCopy shows that a prefix starting with a dot is
// kept as given.
INSTANTIATE_TEST_SUITE_P(
    TemporaryFiles, CreateUniqueFile,
    testing::Values(CreateCase{"EngineOutput", "clip_vesk_", 6, ".m4a", "clip_vesk_[0-9A-F]{6}\\.m4a"},
                    CreateCase{"StagedCopy", ".tamsio-", 8, ".partial", "\\.tamsio-[0-9A-F]{8}\\.partial"},
                    CreateCase{"NoExtension", "many_", 8, "", "many_[0-9A-F]{8}"},
                    CreateCase{"NoUUID", "fixed", 0, ".txt", "fixed\\.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without UUID characters every attempt is the same name: what stands there is never opened,
// followed or replaced, and the clash is the error.
struct RefusedCase {
    const char* name;
    // Puts whatever blocks the name into the folder before the call.
    std::function<void(const fs::path& folder)> prepare;
    std::string directory; // below the folder
    // The errno expected both from error.code() and, through strerror, at the end of the message.
    int code;
};

class CreateUniqueFileRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(CreateUniqueFileRefuses, AndTouchesNothing) {
    TemporaryFolder folder;
    // "target" is written first so the link cases have something to point at, and so the test can
    // check afterwards that its content survived.
    TamsioTest::writeFile(folder / "target", "kept");
    GetParam().prepare(folder.path());
    const fs::path directory = folder.path() / GetParam().directory;
    // With 0 UUID characters the name is exactly "taken", so every attempt lands on what the case
    // prepared.
    EXPECT_EQ(thrownCode([&] { createUniqueFile(directory, "taken", 0, ""); }), GetParam().code);
    // The folder is at fault, not the file an output was to be made from.
    EXPECT_EQ(thrownText([&] { createUniqueFile(directory, "taken", 0, ""); }),
              "Cannot create a file in " + directory.string() + ": " + std::strerror(GetParam().code));
    // A followed link would have overwritten or emptied "target".
    EXPECT_EQ(TamsioTest::readFile(folder / "target"), "kept");
    // A refused creation leaves no record, even for a name that another file holds.
    EXPECT_FALSE(temporaryFileIdentity(directory / "taken").has_value());
}

// MissingFolder names a directory that is never made, giving ENOENT. FolderIsAFile uses the file
// "target" as the directory, giving ENOTDIR. The dangling-link row shows the name is refused even
// when nothing exists where the link points.
INSTANTIATE_TEST_SUITE_P(
    TemporaryFiles, CreateUniqueFileRefuses,
    testing::Values(
        RefusedCase{"NameTakenByAFile", [](const fs::path& f) { TamsioTest::writeFile(f / "taken", "theirs"); }, "",
                    EEXIST},
        RefusedCase{"NameTakenByALink", [](const fs::path& f) { fs::create_symlink("target", f / "taken"); }, "",
                    EEXIST},
        RefusedCase{"NameTakenByADanglingLink",
                    [](const fs::path& f) { fs::create_symlink("nothing", f / "taken"); }, "", EEXIST},
        RefusedCase{"MissingFolder", [](const fs::path&) {}, "missing", ENOENT},
        RefusedCase{"FolderIsAFile", [](const fs::path&) {}, "target", ENOTDIR}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder we may not write to: the error names it. Root may write anywhere, so as root the attempt
// runs in a child that has become the unprivileged "nobody".
TEST(TemporaryFiles, AFolderWithoutWritePermissionIsNamedInTheError) {
    TemporaryFolder folder;
    const fs::path directory = folder / "private";
    fs::create_directory(directory);
    // 0500 lets the owner read and search the folder but not write to it, so creating a file
    // inside fails with EACCES for anyone but root.
    ASSERT_EQ(::chmod(directory.c_str(), 0500), 0);
    const std::string expected = "Cannot create a file in " + directory.string() + ": " + std::strerror(EACCES);
    // A non-root user meets the permission check directly, so no child process is needed.
    if (::geteuid() != 0) {
        EXPECT_EQ(thrownText([&] { createUniqueFile(directory, "out_", 6, ".jpg"); }), expected);
        return;
    }
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0); // "nobody" may look into the test's folder
    // The child's gtest expectations would not reach the parent's results, so the child sends the
    // error text back through a pipe.
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        // The group must be dropped before the user, because once the user id is unprivileged the
        // process can no longer change its group. Distinct exit codes mark the failing step: 2 if
        // dropping privileges failed, 3 if the write failed. _exit skips atexit handlers and stdio
        // flushing in the forked copy.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const std::string text = thrownText([&] { createUniqueFile(directory, "out_", 6, ".jpg"); });
        ::_exit(writeAll(channel[1], text.data(), text.size()) == 0 ? 0 : 3);
    }
    ::close(channel[1]);
    // The parent has already closed its write end, so read returns 0 once the child exits.
    // Otherwise the loop below would block forever.
    std::string text;
    char buffer[512];
    // Reads chunks until end of file (0) or an error (-1), appending each one.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Status 0 means the child both dropped its privileges and wrote the whole text.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(text, expected);
    // The refused attempt left nothing in the folder.
    EXPECT_TRUE(fs::is_empty(directory));
}

// ---- Opening for writing ----

struct OpenCase {
    const char* name;
    std::function<fs::path(const fs::path& folder)> prepare; // returns the path to open
    std::optional<int> code;                                  // nothing: it opens
};

class OpenFileForWriting : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenFileForWriting, OpensOnlyARegularFileOfOurs) {
    TemporaryFolder folder;
    TamsioTest::writeFile(folder / "target", "kept");
    const fs::path path = GetParam().prepare(folder.path());
    // fd stays -1 when openFileForWriting throws. It is wrapped right after the call so the
    // success branch writes and closes through the wrapper.
    int fd = -1;
    const auto code = thrownCode([&] { fd = openFileForWriting(path); });
    FileDescriptor opened(fd);
    EXPECT_EQ(code, GetParam().code);
    // Whatever the case put at the path, the unrelated "target" must keep its content. In the link
    // case, "target" is what the link points at.
    EXPECT_EQ(TamsioTest::readFile(folder / "target"), "kept");
    if (!code) {
        ASSERT_TRUE(opened.isOpen());
        EXPECT_EQ(writeAll(opened.get(), "new", 3), 0);
        EXPECT_EQ(opened.close(), 0);
        EXPECT_EQ(TamsioTest::readFile(path), "new"); // emptied first: nothing of the old content stays
    }
    // Clears the record left by the cases that made their file through createUniqueFile.
    forgetTemporaryFile(path);
}

// Files made by createUniqueFile open even after being written to or after their guard released
// them. In the swapped case the recorded name now holds a different file, and opening is refused
// with EEXIST. A FIFO is refused with EINVAL instead of blocking, as a plain write-open of a FIFO
// with no reader would.
INSTANTIATE_TEST_SUITE_P(
    TemporaryFiles, OpenFileForWriting,
    testing::Values(
        OpenCase{"ExistingFileIsEmptied",
                 [](const fs::path& f) {
                     // The content is longer than "new", so leftover bytes would show if the file
                     // were not emptied before writing.
                     TamsioTest::writeFile(f / "old", "a longer old content");
                     return f / "old";
                 },
                 std::nullopt},
        OpenCase{"MissingFileIsCreated", [](const fs::path& f) { return f / "new"; }, std::nullopt},
        OpenCase{"LiveTemporaryFile",
                 [](const fs::path& f) {
                     const fs::path made = createUniqueFile(f, "live_", 6, "");
                     TamsioTest::writeFile(made, "earlier");
                     return made;
                 },
                 std::nullopt},
        OpenCase{"LiveTemporaryFileWithItsDescriptorClosed",
                 [](const fs::path& f) {
                     // release() hands back the path and keeps the file, whose record stays.
                     TemporaryFileGuard guard(createUniqueFile(f, "released_", 6, ""));
                     return guard.release();
                 },
                 std::nullopt},
        OpenCase{"LiveTemporaryFileReplacedByAnother",
                 [](const fs::path& f) {
                     TemporaryFileGuard guard(createUniqueFile(f, "swapped_", 6, ""));
                     const fs::path made = guard.release();
                     // The rename puts a different file under the recorded name.
                     TamsioTest::writeFile(f / "stranger", "theirs");
                     fs::rename(f / "stranger", made);
                     return made;
                 },
                 EEXIST},
        OpenCase{"LinkIsNotFollowed",
                 [](const fs::path& f) {
                     // The link target is relative, so it resolves to "target" inside the same
                     // folder.
                     fs::create_symlink("target", f / "link");
                     return f / "link";
                 },
                 ELOOP},
        OpenCase{"Folder",
                 [](const fs::path& f) {
                     fs::create_directory(f / "folder");
                     return f / "folder";
                 },
                 EISDIR},
        OpenCase{"FIFOIsRefusedWithoutBlocking",
                 [](const fs::path& f) {
                     EXPECT_EQ(::mkfifo((f / "fifo").c_str(), 0600), 0);
                     return f / "fifo";
                 },
                 EINVAL}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The guard ----

TEST(TemporaryFiles, TheGuardRemovesAnUnreleasedFileAndKeepsAReleasedOneListed) {
    TemporaryFolder folder;
    fs::path dropped;
    fs::path kept;
    {
        // Both guards end at the closing brace. The unreleased one deletes its file, and the
        // released one leaves its file alone.
        TemporaryFileGuard unreleased(createUniqueFile(folder.path(), "dropped_", 6, ""));
        dropped = unreleased.path();
        TemporaryFileGuard released(createUniqueFile(folder.path(), "kept_", 6, ""));
        kept = released.release();
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(dropped)));
    EXPECT_FALSE(temporaryFileIdentity(dropped).has_value());
    EXPECT_TRUE(fs::is_regular_file(kept));
    EXPECT_TRUE(temporaryFileIdentity(kept).has_value()); // until it is placed
    // Forgetting drops only the record. The file itself stays, as the last check shows.
    forgetTemporaryFile(kept);
    EXPECT_FALSE(temporaryFileIdentity(kept).has_value());
    EXPECT_TRUE(fs::is_regular_file(kept));
}

// ---- Where outputs go ----

struct DirectoryCase {
    const char* name;
    std::string chosen; // "@" stands for the test's folder
    // Nothing means TMPDIR is unset for the case. "@" is allowed here too.
    std::optional<std::string> tmpdir;
    // Here too, "@" stands for the test's folder.
    std::string expected;
};

class TemporaryDirectory : public testing::TestWithParam<DirectoryCase> {};

TEST_P(TemporaryDirectory, IsTheChosenFolderElseTheSystems) {
    TemporaryFolder folder;
    auto resolved = [&](const std::string& text) { return text == "@" ? folder.path().string() : text; };
    // TMPDIR is saved and restored around the call so the tests that follow see the environment
    // unchanged.
    const char* previous = std::getenv("TMPDIR");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    if (GetParam().tmpdir) ::setenv("TMPDIR", resolved(*GetParam().tmpdir).c_str(), 1);
    else ::unsetenv("TMPDIR");
    setTemporaryDirectory(resolved(GetParam().chosen));

    // The directory is read before anything is restored, so it reflects this row's settings.
    const fs::path directory = temporaryDirectory();

    // An empty choice clears the chosen folder, so later tests fall back to TMPDIR or /tmp.
    setTemporaryDirectory({});
    if (saved) ::setenv("TMPDIR", saved->c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_EQ(directory, fs::path(resolved(GetParam().expected)));
}

// A chosen folder wins even though it does not exist and TMPDIR is set. With no choice, TMPDIR is
// used only when it names an existing folder; otherwise the result is /tmp.
INSTANTIATE_TEST_SUITE_P(
    TemporaryFiles, TemporaryDirectory,
    testing::Values(DirectoryCase{"ChosenFolder", "/chosen/folder", "@", "/chosen/folder"},
                    DirectoryCase{"TMPDIR", "", "@", "@"},
                    DirectoryCase{"NoTMPDIR", "", std::nullopt, "/tmp"},
                    DirectoryCase{"TMPDIRThatIsNoFolder", "", "/nonexistent/tamsio-test", "/tmp"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
