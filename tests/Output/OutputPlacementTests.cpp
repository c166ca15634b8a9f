/*
 * Tests how finished outputs are named, recognised and moved into place. The naming rule appends
 * _vesk to a base name, plus a number from the second candidate on. Recognition looks for that
 * marker anywhere in a name, and files created in the temporary directory get a six-character tag.
 * Moving an output takes the first name no entry holds and leaves those entries untouched. A
 * failed move answers nullopt and keeps the staged file. The placed file's mode is derived from
 * the source's mode and the process umask.
 */
#include "Fixtures/ScopedUmask.h"
#include "Fixtures/TemporaryFolder.h"

#include "VideoCore/Output/OutputPlacement.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <sys/stat.h>

using namespace VideoCore;
using TamsioTest::readFile;
using TamsioTest::ScopedUmask;
using TamsioTest::TemporaryFolder;
using TamsioTest::writeFile;

namespace fs = std::filesystem;

namespace {

// One row of the naming table; name becomes the test's suffix through the instantiation's name
// generator.
struct NameCase {
    const char* name;
    std::string base;
    std::uint64_t counter;
    std::string extension;
    std::string placed;
};

class PlacedOutputName : public testing::TestWithParam<NameCase> {};

// Counter 1 gets no number and 2 gives clip_vesk_2.mp4. The extension is appended as given, dot
// included, and the base is used verbatim, even when it is empty or contains dots.
TEST_P(PlacedOutputName, FollowsTheVeskRule) {
    EXPECT_EQ(placedOutputName(GetParam().base, GetParam().counter, GetParam().extension), GetParam().placed);
}

// UINT64_MAX checks that the counter is written out in full decimal, with no truncation or
// wraparound.
INSTANTIATE_TEST_SUITE_P(
    OutputPlacement, PlacedOutputName,
    testing::Values(NameCase{"FirstHasNoNumber", "clip", 1, ".mp4", "clip_vesk.mp4"},
                    NameCase{"SecondIsNumbered", "clip", 2, ".mp4", "clip_vesk_2.mp4"},
                    NameCase{"TwoDigits", "clip", 10, ".mp4", "clip_vesk_10.mp4"},
                    NameCase{"LargestCounter", "clip", UINT64_MAX, ".jpg", "clip_vesk_18446744073709551615.jpg"},
                    NameCase{"NoExtension", "notes", 1, "", "notes_vesk"},
                    NameCase{"DotsInTheBase", "a.b", 3, ".mov", "a.b_vesk_3.mov"},
                    NameCase{"EmptyBase", "", 1, ".pdf", "_vesk.pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RecognitionCase {
    const char* name;
    std::string fileName;
    bool isOutput;
};

class IsOutputName : public testing::TestWithParam<RecognitionCase> {};

// The marker counts only with its leading underscore and in lower case. It may sit anywhere in the
// name, which covers the tagged form the engine gives its outputs.
TEST_P(IsOutputName, KnowsTheNamesTheRuleGives) {
    EXPECT_EQ(isOutputName(GetParam().fileName), GetParam().isOutput);
}

INSTANTIATE_TEST_SUITE_P(OutputPlacement, IsOutputName,
                         testing::Values(RecognitionCase{"Placed", "clip_vesk.mp4", true},
                                         RecognitionCase{"PlacedNumbered", "clip_vesk_2.mp4", true},
                                         RecognitionCase{"EngineOutput", "song_vesk_AB12CD.m4a", true},
                                         RecognitionCase{"MarkerAnywhere", "a_vesk_b", true},
                                         RecognitionCase{"PlainSource", "clip.mp4", false},
                                         RecognitionCase{"WordWithoutUnderscore", "vesk.mp4", false},
                                         RecognitionCase{"OtherCase", "clip_VESK.mp4", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OutputFileCase {
    const char* name;
    fs::path source;
    std::string extension;
    std::string pattern;
};

class CreateOutputFile : public testing::TestWithParam<OutputFileCase> {};

// The temporary directory is pointed at a fresh folder, so the created file's location can be
// checked. It is reset to the default before the expectations, so no later test inherits it.
TEST_P(CreateOutputFile, IsNamedAfterTheSourceInTheTemporaryDirectory) {
    TemporaryFolder folder;
    setTemporaryDirectory(folder.path());
    const fs::path made = createOutputFile(GetParam().source, GetParam().extension);
    TemporaryFileGuard guard(made);
    setTemporaryDirectory({});
    EXPECT_EQ(made.parent_path(), folder.path());
    // The tag may hold uppercase hex digits or hyphens. Only the source's last extension is
    // dropped, so a.b.pdf keeps the stem a.b, and a source without an extension keeps its whole
    // name.
    EXPECT_TRUE(std::regex_match(made.filename().string(), std::regex(GetParam().pattern))) << made;
    // temporaryFileIdentity must return a value for a file this call created.
    EXPECT_TRUE(temporaryFileIdentity(made).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    OutputPlacement, CreateOutputFile,
    testing::Values(OutputFileCase{"Audio", "/music/song.flac", ".m4a", "song_vesk_[0-9A-F-]{6}\\.m4a"},
                    OutputFileCase{"LastExtensionGoes", "/docs/a.b.pdf", ".pdf", "a\\.b_vesk_[0-9A-F-]{6}\\.pdf"},
                    OutputFileCase{"SourceWithoutExtension", "/pictures/scan", ".jpg", "scan_vesk_[0-9A-F-]{6}\\.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever holds a name takes it, a link to nothing included: it is never followed or replaced.
TEST(OutputPlacement, EveryEntryTakesItsNameAndIsLeftAlone) {
    // Names 1 to 3 are held by a file, a dangling symlink and a directory, so the first free name
    // is the fourth. Its extension comes from the staged file, .mp4, not from the .mov source.
    TemporaryFolder folder;
    TemporaryFolder staging;
    writeFile(folder / "clip_vesk.mp4", "first");
    fs::create_symlink("nowhere.mp4", folder / "clip_vesk_2.mp4");
    fs::create_directory(folder / "clip_vesk_3.mp4");
    writeFile(staging / "Tamsio_1.mp4", "new");
    writeFile(staging / "clip.mov", "source");

    // Arguments are the staged output, the destination folder, the base name and the source, whose
    // mode the placed file follows.
    const auto placed = moveOutputWithVeskName(staging / "Tamsio_1.mp4", folder.path(), "clip", staging / "clip.mov");

    EXPECT_EQ(placed, folder / "clip_vesk_4.mp4");
    EXPECT_EQ(readFile(folder / "clip_vesk_4.mp4"), "new");
    EXPECT_EQ(readFile(folder / "clip_vesk.mp4"), "first");
    EXPECT_TRUE(fs::is_symlink(folder / "clip_vesk_2.mp4"));
    // The link's target was never created, so the link was neither followed nor written through.
    EXPECT_FALSE(fs::exists(folder / "nowhere.mp4"));
    EXPECT_TRUE(fs::is_directory(folder / "clip_vesk_3.mp4"));
    // The staged file is gone: the output was moved, not copied.
    EXPECT_FALSE(fs::exists(staging / "Tamsio_1.mp4"));
}

TEST(OutputPlacement, AFailedMoveAnswersNothingAndLeavesTheOutput) {
    TemporaryFolder staging;
    writeFile(staging / "Tamsio_1.mp4", "new");
    writeFile(staging / "clip.mov", "source");
    // A destination folder that does not exist makes both placement calls answer nullopt, and the
    // staged output keeps its place and content.
    EXPECT_EQ(moveOutputWithVeskName(staging / "Tamsio_1.mp4", staging / "missing", "clip", staging / "clip.mov"),
              std::nullopt);
    EXPECT_EQ(moveOutputReplacing(staging / "Tamsio_1.mp4", staging / "missing" / "out.mp4", staging / "clip.mov"),
              std::nullopt);
    EXPECT_EQ(readFile(staging / "Tamsio_1.mp4"), "new");
}

// Uses lstat, so a symlink reports its own mode. Masking with 07777 keeps the permission, setuid,
// setgid and sticky bits and drops the file-type bits.
mode_t permissionsOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Where the output goes: the next free _vesk name beside the source, a chosen path that does not
// exist yet, or a chosen path that already holds a file.
enum class Placement { besideSource, explicitNewPath, explicitExistingFile };

struct ModeCase {
    const char* name;
    std::optional<mode_t> source; // none: the source is gone by the time the output is placed
    mode_t umask;
    Placement placement;
    mode_t expected;
};

// Another user must not read the output of a photo they could not read.
TEST(OutputPlacement, AnOutputIsNeverMoreReadableThanItsSource) {
    // Each row that places a new file expects the source's mode with its execute bits removed,
    // less the umask. So 0640 under 077 becomes 0600, 0666 under 022 becomes 0644, and 0755 under
    // 022 becomes 0644. A missing source gives 0600.
    const ModeCase cases[] = {
        {"Source0600Umask022", 0600, 022, Placement::besideSource, 0600},
        {"Source0640Umask022", 0640, 022, Placement::besideSource, 0640},
        {"Source0644Umask022", 0644, 022, Placement::besideSource, 0644},
        {"Source0600Umask077", 0600, 077, Placement::besideSource, 0600},
        {"Source0640Umask077", 0640, 077, Placement::besideSource, 0600},
        {"Source0644Umask077", 0644, 077, Placement::besideSource, 0600},
        {"Source0666Umask022", 0666, 022, Placement::besideSource, 0644},
        {"ExecutableSourceUmask022", 0755, 022, Placement::besideSource, 0644},
        {"Source0400Umask022", 0400, 022, Placement::besideSource, 0400},
        {"SourceGoneUmask022", std::nullopt, 022, Placement::besideSource, 0600},
        {"ExplicitNew0600Umask022", 0600, 022, Placement::explicitNewPath, 0600},
        {"ExplicitNew0640Umask022", 0640, 022, Placement::explicitNewPath, 0640},
        {"ExplicitNew0644Umask077", 0644, 077, Placement::explicitNewPath, 0600},
        // A file the user chose to overwrite keeps the mode they gave it.
        {"ExplicitExisting0644Source0600", 0600, 022, Placement::explicitExistingFile, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        TemporaryFolder staging;
        const fs::path source = folder / "photo.jpg";
        if (c.source) {
            writeFile(source, "source");
            ASSERT_EQ(::chmod(source.c_str(), *c.source), 0);
        }
        writeFile(staging / "Tamsio_1.jpg", "new");
        const fs::path explicitPath = folder / "chosen.jpg";
        // The file to be replaced gets 0644, so the expectation can tell its kept mode apart from
        // the 0600 source's.
        if (c.placement == Placement::explicitExistingFile) {
            writeFile(explicitPath, "old");
            ASSERT_EQ(::chmod(explicitPath.c_str(), 0644), 0);
        }

        std::optional<fs::path> placed;
        {
            // The umask applies only around the placement call, so the fixture files written above
            // are not affected by it.
            ScopedUmask mask(c.umask);
            placed = c.placement == Placement::besideSource
                         ? moveOutputWithVeskName(staging / "Tamsio_1.jpg", folder.path(), "photo", source)
                         : moveOutputReplacing(staging / "Tamsio_1.jpg", explicitPath, source);
        }
        ASSERT_TRUE(placed);
        EXPECT_EQ(readFile(*placed), "new");
        // The actual mode is printed in octal on failure, so it reads like the table.
        EXPECT_EQ(permissionsOf(*placed), c.expected) << std::oct << permissionsOf(*placed);
        if (c.source) {
            // Placing the output must not change the source's own mode.
            EXPECT_EQ(permissionsOf(source), *c.source);
        }
    }
}

} // namespace
