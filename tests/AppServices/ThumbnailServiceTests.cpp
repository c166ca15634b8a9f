/*
 * Tests for ThumbnailService: each media kind gives a picture scaled to the asked size, answers
 * are cached by path and size, failures are not cached, the cache holds a fixed number of
 * pictures, and answers for a destroyed asker are dropped. Every request goes through thumbnailOf,
 * which hands the service a callback and runs the event loop until that callback fires. Files are
 * often deleted after a first request, so any later non-null answer must have come from the cache.
 */
#include "AppSupport/LocalFileUrl.h"
#include "Fixtures/AudioFixtures.h"
#include "Fixtures/ImageFixtures.h"
#include "Fixtures/PDFFixtures.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"
#include "TamsioMac/Services/ThumbnailService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>

using namespace TamsioMac;
using namespace TamsioTest;

namespace {

using TamsioTest::urlOf;

// Asks for a picture and runs the event loop until the answer comes (a generous watchdog only).
QImage thumbnailOf(ThumbnailService& service, const QUrl& url, MediaKind kind, int maxPixelSize) {
    // The asker lives only for this call; the service ties the callback to it, and the answer is
    // dropped if the asker is gone.
    QObject asker;
    std::optional<QImage> answer;
    service.thumbnail(url, kind, maxPixelSize, &asker, [&](const QImage& image) { answer = image; });
    QDeadlineTimer watchdog(120'000);
    while (!answer && !watchdog.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_TRUE(answer) << "no answer for " << url.toString().toStdString();
    // After a timeout the null image makes the caller's own checks fail too.
    return answer.value_or(QImage());
}

TEST(ThumbnailService, EachKindGivesAPictureOfTheAskedSize) {
    TemporaryFolder folder;
    auto jpeg = makeJPEG(folder / "photo.jpg", {{640, 480}});
    auto heic = convertImage(jpeg, folder / "photo.heic");
    writeDrawnPDF(folder / "deck.pdf", {PDFFixturePage{}});
    auto h264 = makeVideo(folder / "clip.mov");
    VideoFixture hevcFixture;
    hevcFixture.codec = "libx265";
    hevcFixture.tag = "hvc1";
    auto hevc = makeVideo(folder / "clip.mp4", hevcFixture);
    auto mp3 = folder / "song.mp3";
    makeWithFFmpeg(mp3, {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "libmp3lame"});

    struct Case {
        const char* name;
        std::filesystem::path file;
        MediaKind kind;
        int maxPixelSize;
        int width, height;
    };
    // The largest side is scaled to maxPixelSize with the aspect kept: 640×480 at 320 gives
    // 320×240. The PDF page is portrait, so its height reaches 640. Audio at 640 gives the 480×312
    // placeholder, even for a sound file that does not exist.
    const std::vector<Case> cases = {
        {"JPEG", jpeg, MediaKind::image, 320, 320, 240},
        {"HEIC", heic, MediaKind::image, 640, 640, 480},
        {"PDF page 1", folder / "deck.pdf", MediaKind::pdf, 640, 495, 640},
        {"H.264", h264, MediaKind::video, 160, 160, 90},
        {"HEVC", hevc, MediaKind::video, 640, 320, 180},
        {"MP3", mp3, MediaKind::audio, 640, 480, 312},
        {"MP3, smaller", mp3, MediaKind::audio, 200, 200, 130},
        {"a missing sound file", folder / "gone.m4a", MediaKind::audio, 640, 480, 312},
    };
    ThumbnailService service;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = thumbnailOf(service, urlOf(c.file), c.kind, c.maxPixelSize);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        // A ratio of 1.0 means the width and height are real pixels, not logical units scaled by a
        // device ratio.
        EXPECT_EQ(image.devicePixelRatio(), 1.0);
    }
}

TEST(ThumbnailService, SecondRequestIsAnsweredFromTheCacheEvenAfterTheFileIsGone) {
    TemporaryFolder folder;
    auto file = makeJPEG(folder / "photo.jpg", {{640, 480}});
    ThumbnailService service;
    QImage first = thumbnailOf(service, urlOf(file), MediaKind::image, 640);
    ASSERT_FALSE(first.isNull());
    // With the file gone, a non-null second answer can only come from the cache.
    std::filesystem::remove(file);

    QImage again = thumbnailOf(service, urlOf(file), MediaKind::image, 640);
    // Equal cacheKey values mean the same shared image data was handed out, not a fresh decode.
    EXPECT_EQ(again.cacheKey(), first.cacheKey());
    // The kind is not part of the key: the same path asked as a video hits the same entry.
    EXPECT_EQ(thumbnailOf(service, urlOf(file), MediaKind::video, 640).cacheKey(), first.cacheKey());
    // Another size is another entry, and the file is gone.
    EXPECT_TRUE(thumbnailOf(service, urlOf(file), MediaKind::image, 320).isNull());
}

// What the cache lets go, a later request makes again from the file; a picture handed out stays
// whole with its holder.
TEST(ThumbnailService, DroppedPicturesAreMadeAgainFromTheFile) {
    TemporaryFolder folder;
    auto file = makeJPEG(folder / "photo.jpg", {{640, 480}});
    ThumbnailService service;
    const QImage first = thumbnailOf(service, urlOf(file), MediaKind::image, 640);
    ASSERT_FALSE(first.isNull());
    // takeCachedPictures empties the cache and returns what it held: one entry after one request.
    const QList<QImage> taken = service.takeCachedPictures();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken.front().cacheKey(), first.cacheKey());
    // The caller's copy is still 640×480 after the cache let it go.
    EXPECT_EQ(first.size(), QSize(640, 480));
    const QImage again = thumbnailOf(service, urlOf(file), MediaKind::image, 640);
    ASSERT_FALSE(again.isNull());
    // A new cacheKey shows the file was decoded again.
    EXPECT_NE(again.cacheKey(), first.cacheKey());
    std::filesystem::remove(file);
    // Emptying the cache once more means the next request must read the deleted file, so it gets a
    // null answer.
    service.takeCachedPictures();
    EXPECT_TRUE(thumbnailOf(service, urlOf(file), MediaKind::image, 640).isNull());
}

TEST(ThumbnailService, FailureIsNotRememberedSoALaterRequestTriesAgain) {
    TemporaryFolder folder;
    auto file = folder / "later.pdf";
    ThumbnailService service;
    // The file does not exist yet. The null answer is not cached, so the request after the PDF is
    // written succeeds.
    EXPECT_TRUE(thumbnailOf(service, urlOf(file), MediaKind::pdf, 200).isNull());
    writeDrawnPDF(file, {PDFFixturePage{}});
    EXPECT_FALSE(thumbnailOf(service, urlOf(file), MediaKind::pdf, 200).isNull());
}

TEST(ThumbnailService, CacheKeepsTheLatest140Pictures) {
    TemporaryFolder folder;
    std::vector<QUrl> urls;
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::darkCyan);
    // Using <= makes cacheCountLimit + 1 files, one more than the cache holds.
    for (int i = 0; i <= ThumbnailService::cacheCountLimit; ++i) {
        auto path = folder / ("tile" + std::to_string(i) + ".png");
        ASSERT_TRUE(tile.save(QString::fromStdString(path.string())));
        urls.push_back(urlOf(path));
    }
    // One worker: the pictures enter the cache in the order asked.
    ThumbnailService service(1);
    for (const auto& url : urls) ASSERT_FALSE(thumbnailOf(service, url, MediaKind::image, 64).isNull());
    // The folder is emptied and made again, so from here only cached pictures can be answered.
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directories(folder.path());

    EXPECT_TRUE(thumbnailOf(service, urls.front(), MediaKind::image, 64).isNull()) << "the oldest was dropped";
    // The failed request for the first URL added nothing to the cache, so entries 1 to the last
    // are all still there.
    EXPECT_FALSE(thumbnailOf(service, urls[1], MediaKind::image, 64).isNull());
    EXPECT_FALSE(thumbnailOf(service, urls.back(), MediaKind::image, 64).isNull());
}

TEST(ThumbnailService, AnswerForAnAskerThatIsGoneIsDroppedButTheCacheKeepsThePicture) {
    TemporaryFolder folder;
    auto file = makeJPEG(folder / "photo.jpg", {{640, 480}});
    ThumbnailService service(1);
    bool called = false;
    auto asker = std::make_unique<QObject>();
    service.thumbnail(urlOf(file), MediaKind::image, 100, asker.get(), [&](const QImage&) { called = true; });
    // The asker is destroyed while its request may still be queued or running.
    asker.reset();
    // With one worker, this answer comes after the first one's.
    thumbnailOf(service, urlOf(folder / "gone.jpg"), MediaKind::image, 100);
    EXPECT_FALSE(called);

    std::filesystem::remove(file);
    // The first request's picture was still cached at size 100, so it is found even though the
    // file has been deleted.
    EXPECT_FALSE(thumbnailOf(service, urlOf(file), MediaKind::image, 100).isNull());
}

TEST(ThumbnailService, WaveformPlaceholderHasItsFixedGeometry) {
    // Each channel may be off by up to 3 to allow for antialiasing and rounding.
    auto near = [](QRgb pixel, int r, int g, int b) {
        return std::abs(qRed(pixel) - r) <= 3 && std::abs(qGreen(pixel) - g) <= 3 && std::abs(qBlue(pixel) - b) <= 3;
    };
    auto isBar = [](QRgb pixel) { return qGreen(pixel) > 150 && qRed(pixel) < 60; };

    QImage large = ThumbnailService::makeAudioArtworkOrWaveform(640);
    // At 640 the width is 480, and the height is 65% of the width (312 here, 130 for 200 wide).
    ASSERT_EQ(large.size(), QSize(480, 312));
    // The gradient runs from the top-left corner down to the bottom-right one.
    EXPECT_TRUE(near(large.pixel(0, 0), 20, 36, 41));
    EXPECT_TRUE(near(large.pixel(479, 311), 10, 15, 20));
    // The first bar: 30 from the left, about 7.3 wide and 93.6 high, centred.
    EXPECT_TRUE(isBar(large.pixel(33, 156)));
    EXPECT_TRUE(isBar(large.pixel(33, 112)));
    EXPECT_FALSE(isBar(large.pixel(33, 106)));
    EXPECT_FALSE(isBar(large.pixel(28, 156)));
    EXPECT_FALSE(isBar(large.pixel(39, 156)));

    QImage small = ThumbnailService::makeAudioArtworkOrWaveform(200);
    ASSERT_EQ(small.size(), QSize(200, 130));
    // Bars at least 3 wide on a step of 140 / 26: the first covers 30 to 33, the second starts at 35.4.
    EXPECT_TRUE(isBar(small.pixel(31, 65)));
    EXPECT_FALSE(isBar(small.pixel(34, 65)));
    EXPECT_TRUE(isBar(small.pixel(36, 65)));

    // A size of zero gives a null image rather than an empty picture.
    EXPECT_TRUE(ThumbnailService::makeAudioArtworkOrWaveform(0).isNull());
}

} // namespace
