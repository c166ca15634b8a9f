// Which names open as a source, and a held source standing for its name while the name is swapped.
#include "Fixtures/TemporaryFolder.h"

#include "VideoCore/Platform/System/FileAttributes.h"
#include "VideoCore/Platform/System/SourceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

using namespace VideoCore;
using TamsioTest::TemporaryFolder;
using TamsioTest::writeFile;

namespace fs = std::filesystem;

namespace {

// The bytes a source opened at `path` reads, or the error's kind and text.
struct Opened {
    std::string bytes;
    std::optional<SourceFileError::Kind> refused;
    std::string error;
};

Opened openAndRead(const fs::path& path, FinalLink finalLink) {
    try {
        const auto file = SourceFile::open(path, finalLink);
        std::string bytes(static_cast<std::size_t>(file->size()), '\0');
        EXPECT_EQ(file->readAt(bytes.data(), bytes.size(), 0), file->size());
        return {bytes, std::nullopt, {}};
    } catch (const SourceFileError& error) {
        return {{}, error.kind(), error.what()};
    }
}

// A link is refused at the file's own name only: a link among the folders above it was put
// there by whoever owns those folders, not by whoever can write beside the file.
TEST(SourceFile, ALinkAtTheFilesOwnNameOpensOnlyWhereLinksAreFollowed) {
    TemporaryFolder folder;
    writeFile(folder / "photo.jpg", "photo");
    fs::create_symlink(folder / "photo.jpg", folder / "link.jpg");
    fs::create_symlink(folder / "nowhere.jpg", folder / "dangling.jpg");
    fs::create_directory_symlink(folder.path(), folder / "linked-folder");

    using Kind = SourceFileError::Kind;
    const struct {
        const char* name;
        fs::path path;
        FinalLink finalLink;
        std::optional<Kind> refused; // none: opens and reads "photo"
        std::string problem;
    } cases[] = {
        {"a file, links followed", folder / "photo.jpg", FinalLink::followed, std::nullopt, ""},
        {"a file, links refused", folder / "photo.jpg", FinalLink::refused, std::nullopt, ""},
        {"a link to a file, followed", folder / "link.jpg", FinalLink::followed, std::nullopt, ""},
        {"a link to a file, refused", folder / "link.jpg", FinalLink::refused, Kind::notRegularFile,
         "Is a symbolic link, not a regular file"},
        {"a link to nothing, followed", folder / "dangling.jpg", FinalLink::followed, Kind::other,
         "Is a symbolic link to nothing"},
        {"a link to nothing, refused", folder / "dangling.jpg", FinalLink::refused, Kind::notRegularFile,
         "Is a symbolic link, not a regular file"},
        {"a file in a linked folder, refused", folder / "linked-folder" / "photo.jpg", FinalLink::refused, std::nullopt,
         ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Opened opened = openAndRead(row.path, row.finalLink);
        EXPECT_EQ(opened.refused, row.refused) << opened.error;
        if (row.refused) {
            EXPECT_EQ(opened.error.rfind(row.path.string() + ": " + row.problem, 0), 0u) << opened.error;
        } else {
            EXPECT_EQ(opened.bytes, "photo");
        }
    }
}

// The name of a held source swapped for a link to a secret after the hold: every open and size of
// that name, on any thread, is the held file's until the hold ends.
TEST(HeldSource, StandsForItsNameUntilLetGo) {
    TemporaryFolder folder;
    const fs::path name = folder / "swap3.jpg";
    writeFile(name, "dropped");
    writeFile(folder / "secret.jpg", "the secret picture");
    {
        const HeldSource held(SourceFile::open(name, FinalLink::refused));
        fs::remove(name);
        fs::create_symlink(folder / "secret.jpg", name);

        EXPECT_EQ(openAndRead(name, FinalLink::followed).bytes, "dropped");
        EXPECT_EQ(openAndRead(name, FinalLink::refused).bytes, "dropped");
        EXPECT_EQ(fileSize(name), 7);
        std::string onAnotherThread;
        std::thread([&] { onAnotherThread = openAndRead(name, FinalLink::followed).bytes; }).join();
        EXPECT_EQ(onAnotherThread, "dropped");
        EXPECT_EQ(openAndRead(folder / "secret.jpg", FinalLink::followed).bytes, "the secret picture")
            << "other names are not held";
    }
    EXPECT_EQ(openAndRead(name, FinalLink::refused).refused, SourceFileError::Kind::notRegularFile);
    EXPECT_EQ(fileSize(name), 18);
}

} // namespace
