/*
 * Drives ClipboardService against the real application clipboard with a hand-fired timer, so each
 * poll happens exactly when a test asks for it. Every fixture test gets a new service in SetUp,
 * built over a cleared clipboard and given its own temporary folder for saved pictures. watch()
 * starts monitoring, and tick() fires one poll and returns what the service reported during it.
 * userCopies stands in for a person copying files or screenshot data, and fileOfSize makes files
 * of exact sizes so the size limits can be probed byte by byte. The last test stands alone and
 * only flips environment variables around watchingUnavailableReason.
 */
#include "AppSupport/LocalFileUrl.h"
#include "AppSupport/ManualRepeatingTimer.h"
#include "Fixtures/ImageFixtures.h"
#include "Fixtures/TemporaryFolder.h"
#include "TamsioMac/Services/ClipboardService.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace TamsioMac;
using namespace TamsioTest;

namespace {

// One report from the detection callback; tick collects these in the order they arrive.
struct Detected {
    QUrl url;
    MediaKind kind;
};

using TamsioTest::urlOf;

// A file of exactly `bytes` bytes (sparse: made at once whatever its size).
std::filesystem::path fileOfSize(const std::filesystem::path& path, std::uintmax_t bytes) {
    std::filesystem::create_directories(path.parent_path());
    // resize_file needs the file to exist, so an empty one is written first.
    writeFile(path, "");
    // The size set here is what the service's size limits see, for example 1'999'999 against a
    // 2'000'000 minimum.
    std::filesystem::resize_file(path, bytes);
    return path;
}

// What a person copies in a file manager or a screenshot tool.
void userCopies(const QList<QUrl>& urls, const QList<QPair<QString, QByteArray>>& pictures = {}) {
    // Allocated with new because QClipboard::setMimeData takes ownership of the object it is
    // given.
    auto* data = new QMimeData;
    // An empty list is left off entirely, so a screenshot-only copy carries pictures but no url
    // list.
    if (!urls.isEmpty()) data->setUrls(urls);
    for (const auto& [type, bytes] : pictures) data->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

class ClipboardServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the service is built so nothing left by an earlier test is on the
        // clipboard when this one starts.
        QGuiApplication::clipboard()->clear();
        auto timer = std::make_unique<ManualRepeatingTimer>();
        // The raw pointer is taken before the move; the service then owns the timer, and clock
        // stays usable for as long as service lives.
        clock = timer.get();
        service = std::make_unique<ClipboardService>(QGuiApplication::clipboard(), QString::fromStdString(temporary.path().string()),
                                                     std::move(timer));
    }

    // One tick of the poll; what it reported.
    std::vector<Detected> tick() {
        std::vector<Detected> detected;
        // The receiver is swapped on every tick so reports land in this call's vector; the tests
        // rely on fire running the poll before it returns.
        onDetected = [&](const QUrl& url, MediaKind kind) { detected.push_back({url, kind}); };
        clock->fire();
        return detected;
    }

    void watch() {
        // Forwarding through the member rather than capturing a fixed function is what lets tick
        // replace the receiver later.
        service->startMonitoring([this](const QUrl& url, MediaKind kind) { onDetected(url, kind); });
    }

    TemporaryFolder files;
    TemporaryFolder temporary;
    ManualRepeatingTimer* clock = nullptr;
    std::unique_ptr<ClipboardService> service;
    // A no-op until tick sets a receiver.
    std::function<void(const QUrl&, MediaKind)> onDetected = [](const QUrl&, MediaKind) {};
};

TEST_F(ClipboardServiceTest, WatchingPollsEveryEightTenthsAndStops) {
    EXPECT_FALSE(service->isMonitoring());
    watch();
    EXPECT_TRUE(service->isMonitoring());
    // 800 ms, the poll interval the test name refers to.
    EXPECT_EQ(clock->interval(), std::chrono::milliseconds(800));
    service->stopMonitoring();
    EXPECT_FALSE(service->isMonitoring());
}

TEST_F(ClipboardServiceTest, TakesANewCopyOnceAndNeverWhatWasThereBeforeWatching) {
    auto video = urlOf(fileOfSize(files / "Recording.mov", 3'000'000));
    userCopies({video});
    watch();
    // The service treats whatever is on the clipboard when monitoring starts as already seen.
    EXPECT_TRUE(tick().empty()) << "already on the clipboard when watching started";

    // The same file copied again is a new clipboard change and is reported.
    userCopies({video});
    auto detected = tick();
    ASSERT_EQ(detected.size(), 1u);
    EXPECT_EQ(detected[0].url, video);
    EXPECT_EQ(detected[0].kind, MediaKind::video);
    // Nothing has changed since the last poll, so a second tick reports nothing.
    EXPECT_TRUE(tick().empty()) << "each change is looked at once";
}

TEST_F(ClipboardServiceTest, OwnCopyOfAResultIsNeverTakenBackIn) {
    auto output = urlOf(fileOfSize(files / "clip_small.mov", 3'000'000));
    watch();
    // The service's own copy changes the clipboard too, yet the next poll must not report it.
    service->copyCompressedFile(output, MediaKind::video);
    EXPECT_TRUE(tick().empty());

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), QList<QUrl>{output});
    // The copy is also offered in this format as the word copy, a newline, and the encoded URL.
    EXPECT_EQ(data->data("x-special/gnome-copied-files"), "copy\n" + output.toEncoded());
    EXPECT_FALSE(data->hasFormat("image/png")) << "only an image result carries its picture";
}

TEST_F(ClipboardServiceTest, CopiedFileIsTakenByKindSizeAndName) {
    struct Case {
        const char* name;
        std::filesystem::path file;
        std::uintmax_t bytes;
        bool pdfFiles;
        bool taken;
    };
    // Limits read from the cases: a video needs at least 2'000'000 bytes and a PDF at least
    // 350'000 with its switch on; images and audio are not taken with a default filter; a file
    // named clip_vesk.mov, or one under a Tamsio folder, is not taken at any size.
    const std::vector<Case> cases = {
        {"video one byte short", files / "short.mov", 1'999'999, false, false},
        {"video of exactly the least size", files / "least.mov", 2'000'000, false, true},
        {"PDF one byte short", files / "short.pdf", 349'999, true, false},
        {"PDF of exactly the least size", files / "least.pdf", 350'000, true, true},
        {"PDF with its switch off", files / "off.pdf", 900'000, false, false},
        {"image files are off by default", files / "photo.jpg", 900'000, false, false},
        {"audio files are off by default", files / "song.mp3", 900'000, false, false},
        {"the app's own output", files / "clip_vesk.mov", 3'000'000, false, false},
        {"inside a folder of the app's name", files / "Downloads" / "Tamsio" / "clip.mov", 3'000'000, false, false},
    };
    watch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A default filter each time, with only the PDF switch set from the case, so earlier cases
        // leave nothing behind.
        ClipboardWatchFilter filter;
        filter.pdfFiles = c.pdfFiles;
        service->setFilter(filter);
        // Every case copies a new file, so each tick sees a change.
        userCopies({urlOf(fileOfSize(c.file, c.bytes))});
        EXPECT_EQ(tick().size(), c.taken ? 1u : 0u);
    }
}

TEST_F(ClipboardServiceTest, OnlyARegularFileItselfIsTaken) {
    auto video = fileOfSize(files / "real.mov", 3'000'000);
    // The link points at a 3'000'000-byte video that would itself be taken; the link alone must
    // not be.
    std::filesystem::create_symlink(video, files / "link.mov");
    // ASSERT so the loop never runs without the pipe in place.
    ASSERT_EQ(::mkfifo((files / "pipe.mov").c_str(), 0600), 0);
    std::filesystem::create_directories(files / "folder.mov");
    watch();
    for (const char* name : {"link.mov", "pipe.mov", "folder.mov", "missing.mov"}) {
        SCOPED_TRACE(name);
        userCopies({urlOf(files / name)});
        EXPECT_TRUE(tick().empty());
    }
    // A remote URL is refused even with a video name.
    userCopies({QUrl("https://example.com/clip.mov")});
    EXPECT_TRUE(tick().empty()) << "not a local file";
}

TEST_F(ClipboardServiceTest, PictureDataIsSavedPrivatelyPNGBeforeTIFF) {
    auto text = urlOf(fileOfSize(files / "notes.txt", 10));
    auto video = urlOf(fileOfSize(files / "big.mov", 3'000'000));
    auto first = urlOf(fileOfSize(files / "a.mov", 3'000'000));
    auto second = urlOf(fileOfSize(files / "b.mov", 3'000'000));
    struct Case {
        const char* name;
        QList<QUrl> urls;
        qsizetype pngBytes, tiffBytes;
        bool videoFiles;
        const char* savedAs; // a pattern of the saved file's name, or none
    };
    // Per these cases a PNG is used from 350'000 bytes, otherwise a TIFF from 550'000. The picture
    // wins over a small text file or over two files, but one video with its switch off stops the
    // look without any picture being saved.
    const std::vector<Case> cases = {
        {"a text file and a screenshot", {text}, 400'000, 0, true, "Clipboard_Screenshot_[0-9A-F]{6}\\.png"},
        {"PNG of exactly the least size", {}, 350'000, 0, true, "Clipboard_Screenshot_[0-9A-F]{6}\\.png"},
        {"small PNG, large TIFF", {}, 300'000, 600'000, true, "Clipboard_Image_[0-9A-F]{6}\\.tiff"},
        {"TIFF of exactly the least size", {}, 0, 550'000, true, "Clipboard_Image_[0-9A-F]{6}\\.tiff"},
        {"TIFF one byte short", {}, 0, 549'999, true, nullptr},
        {"a video with its switch off ends the look", {video}, 400'000, 0, false, nullptr},
        {"two files: only the picture counts", {first, second}, 400'000, 0, true, "Clipboard_Screenshot_[0-9A-F]{6}\\.png"},
    };
    watch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardWatchFilter filter;
        filter.videoFiles = c.videoFiles;
        service->setFilter(filter);
        QList<QPair<QString, QByteArray>> pictures;
        // Filler bytes are enough, since the check below compares the saved file byte for byte
        // with what was copied.
        const QByteArray png(c.pngBytes, 'p'), tiff(c.tiffBytes, 't');
        // A zero size means that type is not offered at all.
        if (c.pngBytes) pictures.append({"image/png", png});
        if (c.tiffBytes) pictures.append({"image/tiff", tiff});
        userCopies(c.urls, pictures);
        auto detected = tick();
        // No pattern means the case expects nothing reported.
        if (!c.savedAs) {
            EXPECT_TRUE(detected.empty());
            continue;
        }
        ASSERT_EQ(detected.size(), 1u);
        EXPECT_EQ(detected[0].kind, MediaKind::image);
        std::filesystem::path saved = detected[0].url.toLocalFile().toStdString();
        // Pictures are saved in the folder handed to the service in SetUp.
        EXPECT_EQ(saved.parent_path(), temporary.path());
        // Anchored, so the whole file name must match, six hex digits included.
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(c.savedAs))
                        .match(QString::fromStdString(saved.filename().string()))
                        .hasMatch())
            << saved;
        // The PNG is expected whenever it reaches 350'000 bytes; with 300'000 of PNG and 600'000
        // of TIFF, the TIFF is what gets saved.
        EXPECT_EQ(readFile(saved), (c.pngBytes >= 350'000 ? png : tiff).toStdString());
        // After masking, only owner read and write may remain, that is mode 0600.
        EXPECT_EQ(std::filesystem::status(saved).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

TEST_F(ClipboardServiceTest, CopiedImageResultCarriesItsPicture) {
    // A real 320 by 200 JPEG, since the picture is built from the file's content.
    auto photo = makeJPEG(files / "photo_vesk.jpg", {{320, 200}});
    watch();
    // The picture is not on the clipboard at once, so the loop below waits for it.
    service->copyCompressedFile(urlOf(photo), MediaKind::image);
    // Up to 60 seconds of events before giving up; the loop ends as soon as a PNG appears.
    QDeadlineTimer watchdog(60'000);
    auto hasPicture = [] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasFormat("image/png");
    };
    while (!hasPicture() && !watchdog.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), QList<QUrl>{urlOf(photo)});
    // The PNG keeps the source's 320 by 200 size.
    QImage picture = QImage::fromData(data->data("image/png"), "png");
    EXPECT_EQ(picture.size(), QSize(320, 200));
    // Putting the picture there is the service's own change and is not reported.
    EXPECT_TRUE(tick().empty());
}

TEST_F(ClipboardServiceTest, ALaterCopyIsNotOverwrittenByAPictureStillBeingMade) {
    auto photo = makeJPEG(files / "photo_vesk.jpg", {{320, 200}});
    auto video = urlOf(fileOfSize(files / "later.mov", 3'000'000));
    // No watch() here: only the clipboard writes matter.
    service->copyCompressedFile(urlOf(photo), MediaKind::image);
    // The person's copy lands while the image result's picture is still pending.
    userCopies({video});
    // The picture's answer comes back through the event loop; let it.
    QDeadlineTimer settle(2'000);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Once the picture's answer has run, the clipboard still holds the later copy.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl>{video});
}

TEST(ClipboardWatchAvailability, WaylandSessionsCannotBeWatched) {
    const QByteArray saved = qgetenv("WAYLAND_DISPLAY");
    const QByteArray savedSession = qgetenv("XDG_SESSION_TYPE");
    // Unset first so the first check depends on WAYLAND_DISPLAY alone.
    qunsetenv("XDG_SESSION_TYPE");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    // A reason is expected when WAYLAND_DISPLAY is set or the session type says wayland, and none
    // when neither is.
    EXPECT_TRUE(ClipboardService::watchingUnavailableReason());
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(ClipboardService::watchingUnavailableReason());
    qputenv("XDG_SESSION_TYPE", "wayland");
    EXPECT_TRUE(ClipboardService::watchingUnavailableReason());
    // qgetenv returns a null array for an unset variable, so null restores unset and anything
    // else, even empty, is put back.
    if (saved.isNull()) qunsetenv("WAYLAND_DISPLAY");
    else qputenv("WAYLAND_DISPLAY", saved);
    if (savedSession.isNull()) qunsetenv("XDG_SESSION_TYPE");
    else qputenv("XDG_SESSION_TYPE", savedSession);
}

} // namespace
