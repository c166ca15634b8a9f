// The folder watcher on a real folder and the kernel's real events, with time driven by the test:
// what is reported, when, and what never is.
#include "AppSupport/FakeServices.h"
#include "AppSupport/LocalFileUrl.h"
#include "Fixtures/TemporaryFolder.h"
#include "TamsioMac/Services/WatchFolderService.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

using namespace TamsioMac;
using namespace TamsioTest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct Report {
    QString name;
    MediaKind kind;
    std::chrono::milliseconds at;
};

using TamsioTest::urlOf;

class FolderWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        preferences = clearedPreferences();
        folder = root / "Shots";
        fs::create_directories(folder);
    }

    // A watcher of `slot` on `folder`, reporting into `reports`.
    std::unique_ptr<FolderWatcher> watch(WatchSlot slot = WatchSlot::customFolder, bool onlyScreenCaptures = false) {
        auto watcher = std::make_unique<FolderWatcher>(slot, clock);
        watcher->saveFolder(urlOf(folder));
        EXPECT_TRUE(watcher->startWatching(onlyScreenCaptures, [this](const QUrl& url, MediaKind kind) {
            reports.push_back({url.fileName(), kind, now});
        }));
        return watcher;
    }

    // Moves time on in small steps, taking in the folder's events before each step as the event
    // loop would.
    void pass(FolderWatcher& watcher, std::chrono::milliseconds duration) {
        for (auto left = duration; left > 0ms; left -= std::min(left, 50ms)) {
            watcher.processPendingEvents();
            const auto step = std::min(left, 50ms);
            now += step;
            clock.advance(step);
        }
        watcher.processPendingEvents();
    }

    TemporaryFolder root;
    fs::path folder;
    ManualScheduler clock;
    std::chrono::milliseconds now{0};
    std::vector<Report> reports;
    std::unique_ptr<QSettings> preferences;
};

// A recording written bit by bit for 25 s with the file held open, as a screen recorder does:
// nothing is reported while it grows, and it is reported once, soon after its last write.
TEST_F(FolderWatcherTest, AFileGrowingForTwentyFiveSecondsIsReportedOnceAfterItsLastWrite) {
    auto watcher = watch();
    std::ofstream recording(folder / "Screen Recording.mov", std::ios::binary);
    const std::string piece(64 * 1024, 'x');
    for (auto written = 0ms; written < 25s; written += 500ms) {
        recording.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        recording.flush();
        pass(*watcher, 500ms);
        ASSERT_TRUE(reports.empty()) << "reported mid-write after " << now.count() << " ms";
    }
    const auto lastWrite = now - 500ms;
    pass(*watcher, 3s);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].name, QStringLiteral("Screen Recording.mov"));
    EXPECT_EQ(reports[0].kind, MediaKind::video);
    EXPECT_LE(reports[0].at - lastWrite, 1950ms + 500ms);
    recording.close();
    pass(*watcher, 5s);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(watcher->pendingCount(), 0u);
}

// Stability is three reads of one positive size, the same for a file held open and one whose writer
// closed it: reported on the third poll (1.95 s), not on the second.
TEST_F(FolderWatcherTest, AFileIsReportedOnTheThirdUnchangedPollWhetherOrNotItsWriterClosedIt) {
    struct Case {
        const char* name;
        std::string bytes;
        bool closed;
        std::chrono::milliseconds silentUntil; // no report up to here
        std::chrono::milliseconds reportedBy;  // a report by here, 0: never
    };
    const std::vector<Case> cases = {
        {"open, one byte", "x", false, 1950ms - 1ms, 1950ms},
        {"open, some bytes", std::string(1000, 'x'), false, 1950ms - 1ms, 1950ms},
        {"open, empty", "", false, 30s, 0ms},
        {"closed, one byte", "x", true, 1950ms - 1ms, 1950ms},
        {"closed, empty", "", true, 30s, 0ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        auto watcher = watch();
        const auto start = now;
        const fs::path path = folder / (std::string(c.name) + ".png");
        std::ofstream file(path, std::ios::binary);
        file << c.bytes;
        file.flush();
        if (c.closed) file.close();
        pass(*watcher, c.silentUntil);
        EXPECT_TRUE(reports.empty());
        if (c.reportedBy > 0ms) {
            pass(*watcher, c.reportedBy - c.silentUntil);
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].at - start, c.reportedBy);
            EXPECT_EQ(reports[0].kind, MediaKind::image);
        }
    }
}

// A writer that closes its file and comes back to it: the close does not make the file taken
// while it grows again.
TEST_F(FolderWatcherTest, AWriterThatReopensItsFileIsWaitedFor) {
    auto watcher = watch();
    const fs::path path = folder / "clip.mp4";
    writeFile(path, std::string(1000, 'a'));
    watcher->processPendingEvents();
    std::ofstream again(path, std::ios::binary | std::ios::app);
    for (int piece = 0; piece < 10; ++piece) {
        again << std::string(1000, 'b');
        again.flush();
        pass(*watcher, 500ms);
        ASSERT_TRUE(reports.empty()) << "reported at " << now.count() << " ms";
    }
    again.close();
    pass(*watcher, 2s);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(fs::file_size(path), 11'000u);
}

// A recording written in seven pieces 0.7 s apart, each by a writer that opens, writes and closes
// the file (dd conv=notrunc): no close makes it taken early, and the whole file is reported once.
TEST_F(FolderWatcherTest, AWriterThatClosesBetweenPiecesIsWaitedForUntilTheLastPiece) {
    auto watcher = watch();
    const fs::path path = folder / "recording.webm";
    const std::string piece(2000, 'p');
    for (int written = 0; written < 7; ++written) {
        std::ofstream(path, std::ios::binary | std::ios::app) << piece;
        pass(*watcher, 700ms);
        ASSERT_TRUE(reports.empty()) << "reported after piece " << written + 1 << " of 7";
    }
    pass(*watcher, 2s);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, MediaKind::video);
    EXPECT_EQ(fs::file_size(path), 7 * piece.size());
}

// A reported file whose compression failed is reported again once it has changed, whether the
// change came before the watcher was told of the failure or after; one that never changes is not.
TEST_F(FolderWatcherTest, AFailedFileIsReportedAgainOnceItHasChanged) {
    enum class Change { beforeTheFailure, afterTheFailure, never };
    const struct {
        const char* name;
        Change change;
        std::size_t reports;
    } cases[] = {
        {"grew before.mp4", Change::beforeTheFailure, 2},
        {"grew after.mp4", Change::afterTheFailure, 2},
        {"unchanged.mp4", Change::never, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        auto watcher = watch();
        const fs::path path = folder / c.name;
        writeFile(path, "first piece");
        pass(*watcher, 2s);
        ASSERT_EQ(reports.size(), 1u);
        const auto appendPiece = [&] { std::ofstream(path, std::ios::binary | std::ios::app) << " and the rest"; };
        if (c.change == Change::beforeTheFailure) appendPiece();
        watcher->lookAgainWhenChanged(QString::fromStdString(path.string()));
        pass(*watcher, 3s);
        if (c.change == Change::afterTheFailure) {
            EXPECT_EQ(reports.size(), 1u) << "nothing has changed yet";
            appendPiece();
        }
        pass(*watcher, 3s);
        EXPECT_EQ(reports.size(), c.reports);
        EXPECT_EQ(reports.back().name, QString::fromLatin1(c.name));
    }
    // A file the watch never reported is not its business.
    reports.clear();
    auto watcher = watch();
    writeFile(root / "elsewhere.mp4", "x");
    watcher->lookAgainWhenChanged(QString::fromStdString((root / "elsewhere.mp4").string()));
    writeFile(root / "elsewhere.mp4", "xy");
    pass(*watcher, 3s);
    EXPECT_TRUE(reports.empty());
}

// Names that are never taken are marked seen at once; so are files already there when the watch
// starts, even when they change later.
TEST_F(FolderWatcherTest, OnlyNewMediaOfTheWatchersKindsIsReported) {
    writeFile(folder / "old.mov", "before");
    struct Case {
        const char* name;
        bool screenCaptures;
        bool reported;
    };
    const std::vector<Case> cases = {
        {"Screenshot 2026-01-01.png", true, true},
        {"Recording.MOV", true, true},
        {"deck.pdf", true, false},
        {"voice.m4a", true, false},
        {"deck.pdf", false, true},
        {"voice.m4a", false, true},
        {".hidden.png", false, false},
        {"photo_vesk.jpg", false, false},
        {"photo_VESK.jpg", false, true},
        {"clip.mov.tmp", false, false},
        {"clip.mov.part", false, false},
        {"notes.txt", false, false},
        {"old.mov", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.screenCaptures ? " (screenshot watcher)" : " (custom watcher)"));
        reports.clear();
        auto watcher = watch(c.screenCaptures ? WatchSlot::screenCaptures : WatchSlot::customFolder, c.screenCaptures);
        const fs::path path = folder / c.name;
        const bool existed = fs::exists(path);
        writeFile(path, "new content");
        pass(*watcher, 3s);
        EXPECT_EQ(reports.size(), c.reported ? 1u : 0u);
        if (!existed) fs::remove(path);
    }
}

// Thousands of files moved in at once are looked at a slice per turn of the event loop, and each
// slice is polled by one timer, so that the window is never held for the whole flood; every one of
// them is still reported.
TEST_F(FolderWatcherTest, AFloodIsLookedAtASlicePerTurnAndEveryFileIsReported) {
    constexpr std::size_t slice = FolderWatcher::namesLookedAtPerTurn;
    const struct {
        std::size_t files;
        std::size_t lookedAtInTheFirstTurn;
        std::size_t timersAfterTheFirstTurn; // the slice's polls, and one turn for the rest if any
    } cases[] = {{slice - 1, slice - 1, 1}, {slice, slice, 1}, {slice + 1, slice, 2}, {2 * slice + 10, slice, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.files) + " files");
        folder = root / ("Flood" + std::to_string(c.files));
        fs::create_directories(folder);
        reports.clear();
        auto watcher = watch();
        for (std::size_t i = 0; i < c.files; ++i) writeFile(folder / ("shot" + std::to_string(i) + ".png"), "png");
        watcher->processPendingEvents();
        EXPECT_EQ(watcher->pendingCount(), c.lookedAtInTheFirstTurn);
        EXPECT_EQ(clock.pending(), c.timersAfterTheFirstTurn);
        pass(*watcher, 3s);
        EXPECT_EQ(reports.size(), c.files);
        watcher->stopWatching();
        pass(*watcher, 1s);
    }
}

// A name that is not UTF-8 text has no path Qt can open: it is reported at once, by a URL that
// keeps its bytes, so that intake can say why it is not taken. A file of no media kind is not.
TEST_F(FolderWatcherTest, ANameThatIsNotUTF8IsReportedAtOnceByItsBytes) {
    std::vector<QUrl> urls;
    FolderWatcher watcher(WatchSlot::customFolder, clock);
    watcher.saveFolder(urlOf(folder));
    ASSERT_TRUE(watcher.startWatching(false, [&](const QUrl& url, MediaKind) { urls.push_back(url); }));
    const fs::path bad = folder / "bad\xff\xfe.jpg";
    writeFile(bad, "picture");
    writeFile(folder / "notes\xff.txt", "text");
    watcher.processPendingEvents();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(QByteArray::fromPercentEncoding(urls[0].path(QUrl::FullyEncoded).toLatin1()),
              QByteArray::fromStdString(bad.string()));
    EXPECT_EQ(watcher.pendingCount(), 0u);
    pass(watcher, 3s);
    EXPECT_EQ(urls.size(), 1u) << "told once";
}

TEST_F(FolderWatcherTest, AFileRenamedFromItsPartialNameIsReported) {
    auto watcher = watch();
    writeFile(folder / "download.mp4.part", std::string(5000, 'v'));
    pass(*watcher, 5s);
    EXPECT_TRUE(reports.empty());
    fs::rename(folder / "download.mp4.part", folder / "download.mp4");
    pass(*watcher, 2s);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].name, QStringLiteral("download.mp4"));
}

// A pipe, a link to a file elsewhere and a folder under a media name are no files of this folder:
// never reported, and never opened, so a pipe cannot stall the app.
TEST_F(FolderWatcherTest, PipesLinksAndFoldersAreIgnored) {
    auto watcher = watch();
    writeFile(root / "elsewhere.mov", std::string(5000, 'e'));
    ASSERT_EQ(::mkfifo((folder / "pipe.mov").c_str(), 0600), 0);
    fs::create_symlink(root / "elsewhere.mov", folder / "link.mov");
    fs::create_directory(folder / "album.png");
    pass(*watcher, 5s);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(watcher->pendingCount(), 0u);
}

// A file swapped for a link while it is being checked is dropped too.
TEST_F(FolderWatcherTest, AFileReplacedByALinkWhileCheckedIsDropped) {
    auto watcher = watch();
    writeFile(root / "elsewhere.mov", std::string(5000, 'e'));
    writeFile(folder / "clip.mov", "x");
    watcher->processPendingEvents();
    fs::remove(folder / "clip.mov");
    fs::create_symlink(root / "elsewhere.mov", folder / "clip.mov");
    pass(*watcher, 5s);
    EXPECT_TRUE(reports.empty());
}

// Another user moves the watched folder away and puts at its path a link to a private folder of
// ours: the watch never follows it. Neither the private folder's files, old or new, nor new files
// of the moved folder (whose reported path would now lead into the private one) are reported.
TEST_F(FolderWatcherTest, AWatchedFolderSwappedForALinkIsNeverFollowed) {
    auto watcher = watch();
    const fs::path secrets = root / "private";
    fs::create_directories(secrets);
    writeFile(secrets / "secret.png", std::string(5000, 's'));
    fs::rename(folder, root / "Shots.moved");
    fs::create_directory_symlink(secrets, folder);
    pass(*watcher, 3s);
    writeFile(secrets / "new secret.png", std::string(5000, 'n'));
    writeFile(root / "Shots.moved" / "planted.png", std::string(5000, 'p'));
    pass(*watcher, 5s);
    EXPECT_TRUE(reports.empty()) << reports.front().name.toStdString();
    EXPECT_EQ(watcher->pendingCount(), 0u);
}

TEST_F(FolderWatcherTest, AFileDeletedOrAWatchStoppedBeforeStabilityIsNeverReported) {
    auto watcher = watch();
    writeFile(folder / "gone.png", "data");
    pass(*watcher, 300ms);
    fs::remove(folder / "gone.png");
    pass(*watcher, 3s);
    // A name is looked at once per watch: written again, it is not reported either.
    writeFile(folder / "gone.png", "data again");
    pass(*watcher, 3s);
    EXPECT_TRUE(reports.empty());

    writeFile(folder / "late.png", "data");
    pass(*watcher, 300ms);
    watcher->stopWatching();
    EXPECT_EQ(watcher->pendingCount(), 0u);
    EXPECT_EQ(watcher->fileDescriptor(), -1);
    pass(*watcher, 3s);
    EXPECT_TRUE(reports.empty());
}

TEST_F(FolderWatcherTest, StartingWithoutAFolderOrOnAMissingOneFailsAndStaysIdle) {
    FolderWatcher unchosen(WatchSlot::customFolder, clock);
    EXPECT_FALSE(unchosen.folderURL());
    EXPECT_FALSE(unchosen.startWatching(false, {}));
    EXPECT_FALSE(unchosen.isWatching());

    FolderWatcher deleted(WatchSlot::customFolder, clock);
    deleted.saveFolder(urlOf(root / "removed"));
    EXPECT_FALSE(deleted.startWatching(false, {}));
    EXPECT_EQ(deleted.fileDescriptor(), -1);

    writeFile(root / "file.mov", "x");
    FolderWatcher notAFolder(WatchSlot::customFolder, clock);
    notAFolder.saveFolder(urlOf(root / "file.mov"));
    EXPECT_FALSE(notAFolder.startWatching(false, {}));
}

// The desktop's screenshot folder, as the user-dirs file of the session names Pictures and Desktop.
class ScreenshotFolderTest : public FolderWatcherTest {
protected:
    void SetUp() override {
        FolderWatcherTest::SetUp();
        userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs");
        pictures = root / "Bilder";
        desktop = root / "Schreibtisch";
        videos = root / "Videos";
        QFile dirs(userDirs);
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write("XDG_PICTURES_DIR=\"" + QByteArray::fromStdString(pictures.string()) + "\"\nXDG_DESKTOP_DIR=\"" +
                   QByteArray::fromStdString(desktop.string()) + "\"\nXDG_VIDEOS_DIR=\"" +
                   QByteArray::fromStdString(videos.string()) + "\"\n");
    }
    void TearDown() override { QFile::remove(userDirs); }

    QString userDirs;
    fs::path pictures, desktop, videos;
};

// The desktop's screen recorder saves WebM files in Videos/Screencasts, making that folder at its
// first recording: the screen-capture watch covers it beside the screenshot folder either way,
// and the custom-folder watch does not.
TEST_F(ScreenshotFolderTest, TheScreenCaptureWatchCoversTheScreenRecordingsFolder) {
    const fs::path screencasts = videos / "Screencasts";
    enum class Folder { there, madeLater };
    const struct {
        const char* name;
        Folder folder;
        WatchSlot slot;
        bool reported;
    } cases[] = {
        {"already there", Folder::there, WatchSlot::screenCaptures, true},
        {"made at the first recording", Folder::madeLater, WatchSlot::screenCaptures, true},
        {"custom folder", Folder::there, WatchSlot::customFolder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        fs::remove_all(videos);
        if (c.folder == Folder::there) fs::create_directories(screencasts);
        if (c.folder == Folder::madeLater) fs::create_directories(videos);
        if (c.folder == Folder::there) writeFile(screencasts / "Old recording.webm", std::string(3000, 'o'));
        auto watcher = watch(c.slot, c.slot == WatchSlot::screenCaptures);
        pass(*watcher, 100ms);
        fs::create_directories(screencasts);
        pass(*watcher, 100ms);
        writeFile(screencasts / "Screencast from 2026-01-01.webm", std::string(3000, 'w'));
        writeFile(screencasts / "notes.pdf", std::string(3000, 'n'));
        writeFile(folder / "Screenshot.png", std::string(3000, 's'));
        pass(*watcher, 3s);
        std::vector<std::pair<QString, MediaKind>> found;
        for (const auto& report : reports) found.emplace_back(report.name, report.kind);
        std::vector<std::pair<QString, MediaKind>> expected{{QStringLiteral("Screenshot.png"), MediaKind::image}};
        if (c.reported) expected.emplace_back(QStringLiteral("Screencast from 2026-01-01.webm"), MediaKind::video);
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        watcher->stopWatching();
        fs::remove(folder / "Screenshot.png");
    }
}

TEST_F(ScreenshotFolderTest, DetectionPrefersScreenshotsThenPicturesThenTheDesktop) {
    FolderWatcher watcher(WatchSlot::screenCaptures, clock);
    EXPECT_EQ(watcher.detectMacOSScreenshotsFolder(), urlOf(desktop)); // not checked to exist
    EXPECT_EQ(watcher.folderURL(), urlOf(desktop));
    fs::create_directories(pictures);
    EXPECT_EQ(watcher.detectMacOSScreenshotsFolder(), urlOf(pictures));
    writeFile(pictures / "Screenshots", "a file, not a folder");
    EXPECT_EQ(watcher.detectMacOSScreenshotsFolder(), urlOf(pictures));
    fs::remove(pictures / "Screenshots");
    fs::create_directories(pictures / "Screenshots");
    EXPECT_EQ(watcher.detectMacOSScreenshotsFolder(), urlOf(pictures / "Screenshots"));
}

// Folders are remembered by path under the slot's key; a path that has gone falls back to the
// detected folder for screenshots and to none for the custom slot. Nothing is written as a
// bookmark.
TEST_F(ScreenshotFolderTest, SavedFoldersAreRestoredByPathAndFallBackWhenGone) {
    const fs::path chosen = root / "Captures";
    const fs::path mine = root / "Mine";
    fs::create_directories(chosen);
    fs::create_directories(mine);
    {
        FolderWatcher screenshots(WatchSlot::screenCaptures, clock);
        FolderWatcher custom(WatchSlot::customFolder, clock);
        screenshots.saveFolder(urlOf(chosen));
        custom.saveFolder(urlOf(mine));
    }
    preferences->sync();
    EXPECT_EQ(preferences->value(QStringLiteral("tamsio.mac.watch.screenCaptures.directPath")).toString(),
              QString::fromStdString(chosen.string()));
    EXPECT_EQ(preferences->value(QStringLiteral("tamsio.mac.watch.customFolder.directPath")).toString(),
              QString::fromStdString(mine.string()));
    EXPECT_FALSE(preferences->contains(QStringLiteral("tamsio.mac.watch.screenCaptures.bookmark")));
    EXPECT_FALSE(preferences->contains(QStringLiteral("tamsio.mac.watch.customFolder.bookmark")));

    EXPECT_EQ(FolderWatcher(WatchSlot::screenCaptures, clock).folderURL(), urlOf(chosen));
    EXPECT_EQ(FolderWatcher(WatchSlot::customFolder, clock).folderURL(), urlOf(mine));

    fs::remove(chosen);
    fs::remove(mine);
    EXPECT_EQ(FolderWatcher(WatchSlot::screenCaptures, clock).folderURL(), urlOf(desktop));
    EXPECT_FALSE(FolderWatcher(WatchSlot::customFolder, clock).folderURL());
}

// The service's two watchers keep their own folders and watches.
TEST_F(FolderWatcherTest, TheServiceHoldsOneWatcherPerSlot) {
    const fs::path other = root / "Other";
    fs::create_directories(other);
    WatchFolderService service(clock);
    service.saveFolder(WatchSlot::screenCaptures, urlOf(folder));
    service.saveFolder(WatchSlot::customFolder, urlOf(other));
    EXPECT_EQ(service.folderURL(WatchSlot::screenCaptures), urlOf(folder));
    EXPECT_EQ(service.folderURL(WatchSlot::customFolder), urlOf(other));
    EXPECT_TRUE(service.startWatching(WatchSlot::customFolder, false, {}));
    EXPECT_TRUE(service.customFolder().isWatching());
    EXPECT_FALSE(service.screenCaptures().isWatching());
    service.stopWatching(WatchSlot::customFolder);
    EXPECT_FALSE(service.customFolder().isWatching());
}

} // namespace
