#include "Support/TemporaryFolder.h"
#include "TamsioMac/App/PrivateTemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using namespace TamsioMac;
using namespace TamsioTest;

namespace {

namespace fs = std::filesystem;

TEST(PrivateTemporaryFolder, IsTheUsersOwnFolderClosedToOthers) {
    TemporaryFolder base;
    const fs::path expected = base / ("tamsio-" + std::to_string(::getuid()));
    const QString baseText = QString::fromStdString(base.path().string());

    auto made = privateTemporaryFolder(baseText);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->toStdString(), expected.string());
    EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all, fs::perms::owner_all);

    // One left open to others is closed again.
    fs::permissions(expected, fs::perms::all);
    EXPECT_EQ(privateTemporaryFolder(baseText), made);
    EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(PrivateTemporaryFolder, RefusesWhatIsNotARealFolderAtItsName) {
    struct Case {
        const char* name;
        void (*plant)(const fs::path& at, const fs::path& elsewhere);
    };
    const Case cases[] = {
        {"a link to another folder", [](const fs::path& at, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, at); }},
        {"a file", [](const fs::path& at, const fs::path&) { writeFile(at, "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder base, elsewhere;
        c.plant(base / ("tamsio-" + std::to_string(::getuid())), elsewhere.path());
        EXPECT_FALSE(privateTemporaryFolder(QString::fromStdString(base.path().string())));
    }
}

} // namespace
