// A file's road through the state: intake, the queue, the engine, placement, completion and the
// result actions, with the real engine and fakes for the desktop services.
#include "AppSupport/FakeServices.h"
#include "AppSupport/LocalFileUrl.h"
#include "Fixtures/AudioFixtures.h"
#include "Fixtures/ImageFixtures.h"
#include "Fixtures/PDFFixtures.h"
#include "Fixtures/ScopedUmask.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"
#include "TamsioMac/App/AppPreferences.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/OutputPlacement.h"
#include "TamsioMac/App/PathContainment.h"
#include "TamsioMac/Models/AppStrings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace TamsioMac;
using Case = CompressionTaskItem::Status::Case;
using namespace TamsioTest;

class RecordingResultCard final : public ResultCardPresenting {
public:
    void show(const ResultCardContent& content) override { shown.append(content); }
    void dismiss() override {}
    QList<ResultCardContent> shown;
};

// Pictures are handed out only when the test says so.
class ManualThumbnails final : public ThumbnailProviding {
public:
    void thumbnail(const QUrl& url, MediaKind, int maxPixelSize, const QObject*, Completion completion) override {
        requests.append({url, maxPixelSize});
        pending.append(std::move(completion));
    }
    void deliverAll() {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (auto& completion : pending) completion(picture);
        pending.clear();
    }
    // One cached picture, which notes the thread that frees its pixels.
    QList<QImage> takeCachedPictures() override {
        ++drops;
        static uchar pixels[4 * 4 * 4];
        const auto noteThread = [](void* freedOn) {
            static_cast<std::atomic<QThread*>*>(freedOn)->store(QThread::currentThread());
        };
        return {QImage(pixels, 4, 4, QImage::Format_RGB32, noteThread, &cachedPictureFreedOn)};
    }
    QList<QPair<QUrl, int>> requests;
    QList<Completion> pending;
    int drops = 0;
    std::atomic<QThread*> cachedPictureFreedOn = nullptr;
};

using TamsioTest::urlOf;
fs::path pathOf(const QUrl& url) { return fs::path(url.toLocalFile().toStdString()); }

// Every test gets a private engine temporary folder, a Downloads folder and a source folder, none
// inside another, and a state wired to recording fakes.
class RoadOfFile : public ::testing::Test {
protected:
    void SetUp() override {
        hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
        oldTemporary = qgetenv("TMPDIR");
        engineTemporary = root / "tmp";
        downloads = root / "downloads";
        sources = root / "src";
        for (const auto& folder : {engineTemporary, downloads, sources}) fs::create_directories(folder);
        qputenv("TMPDIR", QByteArray::fromStdString(engineTemporary.string()));
        pointDownloadsAt(downloads);
        preferences = TamsioTest::clearedPreferences();
        auto services = fakes.services();
        services.makeClipboard = [this] { return std::make_unique<RecordingClipboard>(clipboard); };
        services.resultCard = &card;
        services.thumbnails = &thumbnails;
        services.openPanel = &openPanel;
        services.fileViewer = &fileViewer;
        state = std::make_unique<MacAppState>(services);
    }

    void TearDown() override {
        // Let a job still out come back before its folders go.
        if (state) state->cancelQueue();
        QTest::qWait(0);
        waitForIdleEngine();
        state.reset();
        if (hadTemporary) qputenv("TMPDIR", oldTemporary);
        else qunsetenv("TMPDIR");
    }

    static void pointDownloadsAt(const fs::path& folder) {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write("XDG_DOWNLOAD_DIR=\"" + QByteArray::fromStdString(folder.string()) + "\"\n");
    }

    // Waits, with a generous watchdog, for the engine's worker threads to finish.
    void waitForIdleEngine() { MacAppState::jobThreads().waitForDone(120'000); QCoreApplication::processEvents(); QCoreApplication::processEvents(); }

    bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 120'000); }

    bool waitUntilIdle() {
        return waitFor([&] {
            if (state->isProcessingQueue()) return false;
            for (const auto& item : state->items())
                if (item.status.statusCase() == Case::running) return false;
            return true;
        });
    }

    const CompressionTaskItem* item(const QString& fileName) const {
        for (const auto& listed : state->items())
            if (listed.fileName == fileName) return &listed;
        return nullptr;
    }

    QList<QVariantMap> events(const QString& name) const {
        QList<QVariantMap> found;
        for (const auto& [event, properties] : fakes.analytics.events)
            if (event == name) found.append(properties);
        return found;
    }

    fs::path makeClip(const fs::path& path, double seconds = 1, int width = 320, int height = 180) {
        TamsioTest::VideoFixture fixture;
        fixture.durationSeconds = seconds;
        fixture.width = width;
        fixture.height = height;
        fixture.bitRate = "3M";
        return TamsioTest::makeVideo(path, fixture);
    }
    fs::path makePhoto(const fs::path& path) {
        TamsioTest::JPEGRecipe recipe;
        recipe.picture.noisy = true;
        return TamsioTest::makeJPEG(path, recipe);
    }
    fs::path makeDocument(const fs::path& path, int pages = 1) {
        TamsioTest::writeDrawnPDF(path, std::vector<TamsioTest::PDFFixturePage>(pages, TamsioTest::PDFFixturePage{612, 792, true}));
        return path;
    }
    fs::path makeTone(const fs::path& path) {
        TamsioTest::writeToneWAV(path, 48'000, 2);
        return path;
    }

    TamsioTest::TemporaryFolder root;
    fs::path engineTemporary, downloads, sources;
    bool hadTemporary = false;
    QByteArray oldTemporary;
    std::unique_ptr<QSettings> preferences;
    TamsioTest::FakeServices fakes;
    ClipboardRecord clipboard;
    RecordingResultCard card;
    ManualThumbnails thumbnails;
    RecordingOpenPanel openPanel;
    RecordingFileViewer fileViewer;
    std::unique_ptr<MacAppState> state;
};

TEST_F(RoadOfFile, FilesOfAllFourKindsComeOutBesideTheirSourcesCountedCopiedAndAnnounced) {
    makeClip(sources / "clip.mov");
    TamsioTest::writeFile(sources / "clip_vesk.mp4", "taken");
    TamsioTest::writeFile(sources / "clip_vesk_2.mp4", "taken");
    makePhoto(sources / "photo.jpg");
    makeDocument(sources / "deck.pdf");
    makeTone(sources / "voice.wav");
    // A source in the temporary folder (a clipboard picture) goes to Downloads/Tamsio instead.
    fs::create_directories(engineTemporary / "clip");
    makePhoto(engineTemporary / "clip" / "pasted.jpg");

    state->enqueueURLs({urlOf(sources / "clip.mov"), urlOf(sources / "photo.jpg"), urlOf(sources / "deck.pdf"),
                        urlOf(sources / "voice.wav"), urlOf(engineTemporary / "clip" / "pasted.jpg"),
                        QUrl(QStringLiteral("https://example.com/remote.jpg"))});
    ASSERT_EQ(state->items().size(), 5) << "the remote URL is ignored";
    EXPECT_EQ(state->items().front().fileName, QStringLiteral("pasted.jpg")) << "newest first";
    ASSERT_TRUE(waitFor([&] { return !state->isProcessingQueue(); }));

    const struct {
        QString file;
        fs::path output;
        QString badgePrefix;
    } expected[] = {
        {"clip.mov", sources / "clip_vesk_3.mp4", QStringLiteral("H.264 \u00B7 MP4")},
        {"photo.jpg", sources / "photo_vesk.jpg", QStringLiteral("JPG \u00B7 640\u00D7480")},
        {"deck.pdf", sources / "deck_vesk.pdf", QStringLiteral("PDF \u00B7 1p")},
        {"voice.wav", sources / "voice_vesk.m4a", QStringLiteral("M4A \u00B7 ")},
        {"pasted.jpg", downloads / "Tamsio" / "pasted_vesk.jpg", QStringLiteral("JPG \u00B7 ")},
    };
    for (const auto& row : expected) {
        SCOPED_TRACE(row.file.toStdString());
        const auto* done = item(row.file);
        ASSERT_NE(done, nullptr);
        ASSERT_EQ(done->status.statusCase(), Case::completed) << done->status.message().toStdString();
        ASSERT_TRUE(done->outputURL);
        EXPECT_EQ(pathOf(*done->outputURL), row.output);
        EXPECT_TRUE(fs::exists(row.output));
        EXPECT_EQ(done->compressedSizeBytes, static_cast<std::int64_t>(fs::file_size(row.output)));
        EXPECT_TRUE(done->detailBadge && done->detailBadge->startsWith(row.badgePrefix)) << done->detailBadge->toStdString();
        EXPECT_TRUE(done->copiedToClipboard);
    }
    EXPECT_EQ(TamsioTest::readFile(sources / "clip_vesk.mp4"), "taken");
    EXPECT_EQ(TamsioTest::readFile(sources / "clip_vesk_2.mp4"), "taken");
    EXPECT_EQ(item("clip.mov")->appliedQuickAction, QuickReprocessAction::videoLosslessMP4());
    EXPECT_EQ(item("voice.wav")->appliedQuickAction, QuickReprocessAction::audioPreset(VideoCore::AudioCompressionPreset::balanced));

    const auto stats = state->stats();
    EXPECT_EQ(stats.totalFilesProcessed, 5);
    EXPECT_EQ(stats.totalVideosProcessed, 1);
    EXPECT_EQ(stats.totalImagesProcessed, 2);
    EXPECT_EQ(stats.totalPDFsProcessed, 1);
    EXPECT_EQ(stats.totalAudiosProcessed, 1);
    EXPECT_EQ(stats.totalBytesSaved, state->sessionSavedBytes());
    TamsioMac::waitForStoredPreferences();
    preferences->sync();
    EXPECT_EQ(decodeCumulativeStats(preferences->value(QStringLiteral("tamsio.mac.cumulativeStats")).toByteArray()), stats)
        << "stored at once";

    const auto completed = events(QStringLiteral("compress_completed"));
    ASSERT_EQ(completed.size(), 5);
    QStringList kinds;
    for (const auto& properties : completed) {
        EXPECT_EQ(properties.keys(), (QStringList{"entry", "kind", "mode", "orig_size_bucket", "saved_pct_bucket"}));
        EXPECT_EQ(properties.value("entry"), QStringLiteral("main_workspace"));
        EXPECT_EQ(properties.value("mode"), QStringLiteral("smartVesk"));
        EXPECT_EQ(properties.value("orig_size_bucket"), QStringLiteral("<1MB"));
        kinds.append(properties.value("kind").toString());
    }
    EXPECT_EQ(kinds, (QStringList{"video", "image", "pdf", "audio", "image"})) << "oldest first";
    ASSERT_EQ(clipboard.copies.size(), 5);
    ASSERT_EQ(card.shown.size(), 5);
    EXPECT_EQ(card.shown.front().title, QStringLiteral("clip.mov"));
    EXPECT_EQ(card.shown.front().formatActions, defaultFormatBarActions(MediaKind::video));
    EXPECT_EQ(card.shown.front().activeAction, QuickReprocessAction::videoLosslessMP4());
    EXPECT_EQ(state->completedCount(), 5);
}

// Screen recorders on this desktop write WebM (VP9 and Opus): taken as a video, it comes out as an
// MP4 beside it.
TEST_F(RoadOfFile, AWebMScreenRecordingComesOutAsAnMP4) {
    state->setShowFloatingHUD(false);
    TamsioTest::VideoFixture fixture;
    fixture.codec = "libvpx-vp9";
    fixture.bitRate = "3M";
    fixture.audioChannels = 2;
    fixture.audioCodec = "libopus";
    TamsioTest::makeVideo(sources / "Screencast.webm", fixture);
    state->enqueueURLs({urlOf(sources / "Screencast.webm")});
    ASSERT_EQ(state->items().size(), 1);
    EXPECT_EQ(state->items().front().mediaKind, MediaKind::video);
    ASSERT_TRUE(waitUntilIdle());
    const auto* done = item("Screencast.webm");
    ASSERT_EQ(done->status.statusCase(), Case::completed) << done->status.message().toStdString();
    EXPECT_EQ(pathOf(*done->outputURL), sources / "Screencast_vesk.mp4");
    EXPECT_EQ(done->detailBadge, QStringLiteral("H.264 \u00B7 MP4"));
}

TEST_F(RoadOfFile, IntakeExpandsFoldersSkipsHiddenAndOutputsAndCapsTheList) {
    state->setShowFloatingHUD(false);
    fs::create_directories(sources / "sub");
    fs::create_directories(sources / ".hiddenfolder");
    TamsioTest::writeFile(sources / "a.mov", "x");
    TamsioTest::writeFile(sources / ".hidden.mov", "x");
    TamsioTest::writeFile(sources / "b_vesk.mp4", "x");
    TamsioTest::writeFile(sources / "notes.txt", "x");
    TamsioTest::writeFile(sources / "sub" / "c.png", "x");
    TamsioTest::writeFile(sources / ".hiddenfolder" / "d.png", "x");
    state->cancelQueue(); // keep the items queued: nothing here needs the engine
    auto takeIn = [&](const QList<QUrl>& urls) {
        state->enqueueURLs(urls);
        state->cancelQueue();
    };
    takeIn({urlOf(sources)});
    QStringList names;
    for (const auto& listed : state->items()) names.append(listed.fileName);
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.mov", "c.png"}));
    EXPECT_EQ(item("c.png")->mediaKind, MediaKind::image);
    EXPECT_EQ(item("a.mov")->originalSizeBytes, 1);

    takeIn({urlOf(sources / "b_vesk.mp4")});
    EXPECT_EQ(state->items().front().fileName, QStringLiteral("b_vesk.mp4")) << "an output handed over by itself is taken";

    state->setBannerNotice(std::nullopt);
    takeIn({urlOf(sources / "notes.txt"), urlOf(sources / "missing.mov"), QUrl(QStringLiteral("https://example.com/a.mov"))});
    EXPECT_EQ(state->bannerNotice(), localized(u"notice.no_supported_files"));
    EXPECT_EQ(state->items().size(), 3);

    // 45 files at once behind three queued ones: what fits is taken in order, nothing queued
    // leaves, and the notice says how many files were left out.
    QList<QUrl> many;
    for (int index = 0; index < 45; ++index) {
        const auto path = sources / ("many" + std::to_string(index) + ".png");
        TamsioTest::writeFile(path, "x");
        many.append(urlOf(path));
    }
    thumbnails.deliverAll();
    EXPECT_EQ(state->thumbnails().size(), 3);
    takeIn(many);
    ASSERT_EQ(state->items().size(), MacAppState::maximumItems);
    EXPECT_EQ(state->items().front().fileName, QStringLiteral("many36.png"));
    EXPECT_EQ(state->items().back().fileName, QStringLiteral("a.mov")) << "the oldest queued item stays";
    EXPECT_EQ(state->bannerNotice(), localizedFormat(u"notice.queue_full", "8"));
    EXPECT_EQ(thumbnails.requests.size(), 3 + 37) << "no picture is asked for a file left out";
    thumbnails.deliverAll();
    EXPECT_EQ(state->thumbnails().size(), MacAppState::maximumItems);
    EXPECT_EQ(thumbnails.requests.back().second, 640);

    // The open panel offers every kind the engine reads.
    openPanel.answer = {};
    state->pickFilesInteractively();
    for (const char* extension : {"bmp", "heif", "heic", "flac", "caf", "aac", "mov", "webm", "pdf", "webp", "m4a"})
        EXPECT_TRUE(openPanel.offered.contains(QLatin1String(extension))) << extension;
    EXPECT_EQ(state->items().size(), MacAppState::maximumItems) << "a cancelled panel changes nothing";
}

TEST_F(RoadOfFile, DropShelfDropsAreCountedBeforeExpansionAndCopiedEvenWithoutAutoCopy) {
    state->setAutoCopyToClipboard(false);
    state->setShowFloatingHUD(false);
    TamsioTest::writeFile(sources / "notes.txt", "x");
    state->enqueueFromDropZone({urlOf(sources / "notes.txt"), urlOf(sources)}, DropPresetZone::downscale50);
    ASSERT_EQ(events("drop_shelf_dropped").size(), 1);
    EXPECT_EQ(events("drop_shelf_dropped").front(),
              (QVariantMap{{"preset", "downscale50"}, {"file_count", 2}}));
    EXPECT_EQ(state->bannerNotice(), localized(u"notice.no_supported_files"));

    makePhoto(sources / "photo.jpg");
    state->enqueueFromDropZone({urlOf(sources / "photo.jpg")}, DropPresetZone::downscale50);
    ASSERT_TRUE(waitUntilIdle());
    const auto* done = item("photo.jpg");
    ASSERT_EQ(done->status.statusCase(), Case::completed) << done->status.message().toStdString();
    EXPECT_EQ(done->detailBadge, QStringLiteral("JPG \u00B7 320\u00D7240"));
    EXPECT_EQ(done->appliedQuickAction, QuickReprocessAction::imageScale(0.5));
    EXPECT_EQ(clipboard.copies.size(), 1);
    EXPECT_TRUE(card.shown.isEmpty());
    EXPECT_EQ(events("compress_completed").front().value("entry"), QStringLiteral("drop_shelf"));

    // A re-run from the format bar forgets the zone and reports its own entry.
    state->reprocessItem(*done, QuickReprocessAction::imageFormat(VideoCore::ImageOutputFormat::png), false);
    EXPECT_EQ(events("format_bar_clicked").back(),
              (QVariantMap{{"kind", "image"}, {"action", "PNG"}, {"source", "main_card"}}));
    ASSERT_TRUE(waitUntilIdle());
    done = item("photo.jpg");
    EXPECT_EQ(done->detailBadge, QStringLiteral("PNG \u00B7 640\u00D7480"));
    EXPECT_EQ(pathOf(*done->outputURL), sources / "photo_vesk.png");
    EXPECT_EQ(events("compress_completed").back().value("entry"), QStringLiteral("format_bar"));
}

// A result larger than its source (a JPEG made into a PNG) counts as a processed file and adds
// nothing to the bytes saved: the lifetime saving never goes down.
TEST_F(RoadOfFile, AResultLargerThanItsSourceCountsTheFileAndSavesNothing) {
    state->setShowFloatingHUD(false);
    makePhoto(sources / "photo.jpg");
    state->enqueueURLs({urlOf(sources / "photo.jpg")});
    ASSERT_TRUE(waitUntilIdle());
    const CumulativeStats before = state->stats();

    state->reprocessItem(*item("photo.jpg"), QuickReprocessAction::imageFormat(VideoCore::ImageOutputFormat::png), false);
    ASSERT_TRUE(waitUntilIdle());
    const auto* done = item("photo.jpg");
    ASSERT_EQ(done->status.statusCase(), Case::completed) << done->status.message().toStdString();
    ASSERT_GT(done->compressedSizeBytes.value_or(0), done->originalSizeBytes) << "the PNG outweighs the JPEG";
    EXPECT_EQ(state->stats().totalFilesProcessed, before.totalFilesProcessed + 1);
    EXPECT_EQ(state->stats().totalImagesProcessed, before.totalImagesProcessed + 1);
    EXPECT_EQ(state->stats().totalBytesSaved, before.totalBytesSaved);
}

// The format bar switched off: the result card still shows the result, without format chips.
TEST_F(RoadOfFile, WithTheFormatBarOffTheResultCardOffersNoFormats) {
    state->setShowFormatBarInHUD(false);
    makePhoto(sources / "photo.jpg");
    state->enqueueURLs({urlOf(sources / "photo.jpg")});
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(card.shown.size(), 1);
    EXPECT_EQ(card.shown.back().title, QStringLiteral("photo.jpg"));
    EXPECT_TRUE(card.shown.back().formatActions.isEmpty());
}

// A file added while a job runs is announced at once, so its card appears before that job ends.
TEST_F(RoadOfFile, AFileAddedWhileAJobRunsIsAnnouncedAtOnce) {
    state->setShowFloatingHUD(false);
    makeDocument(sources / "deck.pdf", 4);
    TamsioTest::writeFile(sources / "later.png", "x");
    state->enqueueURLs({urlOf(sources / "deck.pdf")});
    ASSERT_TRUE(waitFor([&] { return item("deck.pdf")->status.statusCase() == Case::running; }));

    // No event is handled until the checks: the running job cannot end in between.
    QSignalSpy announced(state.get(), &MacAppState::itemsChanged);
    state->enqueueURLs({urlOf(sources / "later.png")});
    EXPECT_FALSE(announced.isEmpty());
    EXPECT_EQ(state->items().front().fileName, QStringLiteral("later.png"));
    EXPECT_EQ(item("deck.pdf")->status.statusCase(), Case::running);
}

TEST_F(RoadOfFile, StoppingDuringAVideoPassCancelsItAndAStartAtOnceRunsOneLoop) {
    state->setShowFloatingHUD(false);
    makeClip(sources / "long.mp4", 6, 640, 360);
    makePhoto(sources / "after.jpg");
    state->enqueueURLs({urlOf(sources / "long.mp4")});
    state->enqueueURLs({urlOf(sources / "after.jpg")});
    ASSERT_TRUE(waitFor([&] {
        const auto* running = item("long.mp4");
        return running->status.statusCase() == Case::running && running->status.progress() > 0.05;
    }));
    state->cancelQueue();
    EXPECT_FALSE(state->isProcessingQueue());
    EXPECT_EQ(item("long.mp4")->status, CompressionTaskItem::Status::failed(localized(u"status.cancelled")));
    EXPECT_EQ(item("after.jpg")->status.statusCase(), Case::queued);

    // Started again while the stopped pass may still be winding down: the photo waits for it.
    state->startQueueIfNeeded();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(item("after.jpg")->status.statusCase(), Case::completed);
    EXPECT_EQ(item("long.mp4")->status.statusCase(), Case::failed);
    EXPECT_EQ(events("compress_failed").size(), 0);
    EXPECT_EQ(events("compress_completed").size(), 1);
    EXPECT_FALSE(fs::exists(sources / "long_vesk.mp4"));
}

TEST_F(RoadOfFile, StoppingDuringADocumentJobLetsItFinishWithoutRevivingTheRunningMark) {
    state->setShowFloatingHUD(false);
    makeDocument(sources / "deck.pdf", 6);
    makePhoto(sources / "later.jpg");
    state->enqueueURLs({urlOf(sources / "deck.pdf")});
    state->enqueueURLs({urlOf(sources / "later.jpg")});
    ASSERT_TRUE(waitFor([&] { return item("deck.pdf")->status.statusCase() == Case::running; }));
    state->cancelQueue();
    EXPECT_EQ(item("deck.pdf")->status, CompressionTaskItem::Status::failed(localized(u"status.cancelled")));
    // Page reports still on their way must not turn the stopped item back into a running one.
    bool revived = false;
    QObject::connect(state.get(), &MacAppState::itemsChanged, state.get(), [&] {
        if (const auto* deck = item("deck.pdf")) revived |= deck->status.statusCase() == Case::running;
    });
    ASSERT_TRUE(waitFor([&] { return item("deck.pdf")->status.statusCase() == Case::completed; }));
    EXPECT_FALSE(revived);
    EXPECT_TRUE(fs::exists(sources / "deck_vesk.pdf"));
    EXPECT_EQ(events("compress_completed").size(), 1);
    waitForIdleEngine();
    EXPECT_EQ(item("later.jpg")->status.statusCase(), Case::queued) << "the stopped loop took nothing more";
}

TEST_F(RoadOfFile, AReRunAskedForWhileTheItemRunsIsQueuedAfterThatRun) {
    state->setShowFloatingHUD(false);
    makeDocument(sources / "deck.pdf", 4);
    state->enqueueURLs({urlOf(sources / "deck.pdf")});
    ASSERT_TRUE(waitFor([&] { return item("deck.pdf")->status.statusCase() == Case::running; }));
    state->reprocessItem(*item("deck.pdf"), QuickReprocessAction::pdfPreset(VideoCore::PDFCompressionPreset::maxSpace), true);
    EXPECT_EQ(events("format_bar_clicked").back().value("source"), QStringLiteral("floating_hud"));
    ASSERT_TRUE(waitFor([&] { return events("compress_completed").size() == 2; }));
    ASSERT_TRUE(waitUntilIdle());
    const auto* done = item("deck.pdf");
    EXPECT_EQ(done->status.statusCase(), Case::completed);
    EXPECT_EQ(done->appliedQuickAction, QuickReprocessAction::pdfPreset(VideoCore::PDFCompressionPreset::maxSpace));
    EXPECT_EQ(pathOf(*done->outputURL), sources / "deck_vesk_2.pdf");
    EXPECT_EQ(events("compress_completed").back().value("entry"), QStringLiteral("format_bar"));
}

// A full drop never pushes out the running item, nor one stopped while its job is still out
// (a document runs to its end): the drop adds what fits and the running item is recorded.
TEST_F(RoadOfFile, ADropNeverPushesOutTheRunningItem) {
    state->setShowFloatingHUD(false);
    makeDocument(sources / "deck.pdf", 4);
    QList<QUrl> many;
    for (int index = 0; index < MacAppState::maximumItems; ++index) {
        const auto path = sources / ("x" + std::to_string(index) + ".txt.png");
        TamsioTest::writeFile(path, "not a picture");
        many.append(urlOf(path));
    }
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped first" : "running");
        state->setItems({});
        fs::remove(sources / "deck_vesk.pdf");
        const auto completedBefore = events("compress_completed").size();
        state->enqueueURLs({urlOf(sources / "deck.pdf")});
        ASSERT_TRUE(waitFor([&] { return item("deck.pdf")->status.statusCase() == Case::running; }));
        if (stopped) state->cancelQueue();
        state->enqueueURLs(many);
        EXPECT_EQ(state->items().size(), MacAppState::maximumItems);
        ASSERT_NE(item("deck.pdf"), nullptr);
        EXPECT_EQ(state->bannerNotice(), localized(u"notice.queue_full_one"));
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(item("deck.pdf")->status.statusCase(), Case::completed);
        EXPECT_TRUE(fs::exists(sources / "deck_vesk.pdf"));
        EXPECT_EQ(events("compress_completed").size(), completedBefore + 1);
    }
}

// Room for new files comes from finished items, the oldest first; queued and running items never
// make room, so files that find none are left out and counted in the notice.
TEST_F(RoadOfFile, NewFilesTakeTheRoomOfTheOldestFinishedItemsOnly) {
    using Status = CompressionTaskItem::Status;
    QList<QUrl> files;
    for (int index = 0; index < 45; ++index) {
        const auto path = sources / ("new" + std::to_string(index) + ".png");
        TamsioTest::writeFile(path, "x");
        files.append(urlOf(path));
    }
    const struct {
        const char* name;
        int pending;  // the oldest items: one running, the others queued
        int finished; // newer ones: completed, failed and skipped in turn
        int dropped;
        int added;
        std::optional<QString> notice;
    } cases[] = {
        {"one place left", 39, 0, 1, 1, std::nullopt},
        {"full of work", 40, 0, 1, 0, localized(u"notice.queue_full_one")},
        {"two finished to give way", 38, 2, 5, 2, localizedFormat(u"notice.queue_full", "3")},
        {"all finished", 0, 40, 45, 40, localizedFormat(u"notice.queue_full", "5")},
        {"finished give way before older work", 2, 38, 4, 4, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<CompressionTaskItem> listed;
        ThumbnailMap pictures;
        const Status finishedStatuses[] = {Status::completed(), Status::failed(QStringLiteral("x")),
                                           Status::skippedAlreadySmall(QStringLiteral("y"))};
        for (int index = 0; index < c.finished; ++index) {
            CompressionTaskItem made;
            made.fileName = QStringLiteral("finished%1").arg(index);
            made.status = finishedStatuses[index % 3];
            listed.append(made);
        }
        for (int index = c.pending - 1; index >= 0; --index) {
            CompressionTaskItem made;
            made.fileName = QStringLiteral("pending%1").arg(index);
            made.status = index == 0 ? Status::running(0.5) : Status::queued();
            listed.append(made);
        }
        for (const auto& made : listed) pictures.insert(made.id, QImage(2, 2, QImage::Format_RGB32));
        state->setItems(listed);
        state->setThumbnails(pictures);
        state->setBannerNotice(std::nullopt);

        QSignalSpy changes(state.get(), &MacAppState::itemsChanged);
        state->enqueueURLs(files.mid(0, c.dropped));
        EXPECT_EQ(changes.count(), c.added > 0 ? 1 : 0) << "one change for the whole drop";
        const auto& items = state->items();
        EXPECT_EQ(items.size(), std::min<qsizetype>(MacAppState::maximumItems, listed.size() + c.added));
        EXPECT_EQ(state->bannerNotice(), c.notice);
        for (int index = 0; index < c.added; ++index)
            EXPECT_EQ(items[c.added - 1 - index].fileName, QStringLiteral("new%1.png").arg(index)) << "in the drop's order";
        // The oldest finished items left, as many as made room, and nothing else.
        qsizetype toRemove = listed.size() + c.added - items.size();
        QList<CompressionTaskItem> expectedKept;
        for (qsizetype index = listed.size() - 1; index >= 0; --index) {
            const bool pending = listed[index].fileName.startsWith(QLatin1String("pending"));
            if (!pending && toRemove > 0) {
                --toRemove;
                EXPECT_FALSE(state->thumbnails().contains(listed[index].id)) << "its picture left with it";
                continue;
            }
            expectedKept.prepend(listed[index]);
        }
        EXPECT_EQ(items.mid(c.added), expectedKept);
        state->setItems({});
    }
}

// A name that is not UTF-8 text cannot reach the engine: Qt reads its bytes as U+FFFD, so its
// path leads nowhere. Dropped by itself or beside others, it is named in the notice instead of
// vanishing; a file of no media kind is passed over as ever, and a name holding U+FFFD is taken.
TEST_F(RoadOfFile, NamesThatAreNotUTF8AreToldInTheNotice) {
    state->setShowFloatingHUD(false);
    const auto rawURL = [&](const std::string& name) {
        const QByteArray path = QByteArray::fromStdString((sources / name).string());
        return QUrl(QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/")));
    };
    for (const char* name : {"bad\xff\xfe.jpg", "worse\xc3.mov", "odd\xff.txt", "good.png"})
        TamsioTest::writeFile(sources / name, "x");
    TamsioTest::writeFile(sources / "real\xef\xbf\xbd.png", "x"); // U+FFFD itself, in UTF-8
    const QString bad = QStringLiteral("bad\uFFFD\uFFFD.jpg");
    const struct {
        const char* name;
        QList<QUrl> dropped;
        QStringList added;
        std::optional<QString> notice;
    } cases[] = {
        {"alone", {rawURL("bad\xff\xfe.jpg")}, {}, localizedFormat(u"notice.name_not_utf8_one", bad)},
        {"beside a good file", {rawURL("good.png"), rawURL("bad\xff\xfe.jpg")}, {"good.png"},
         localizedFormat(u"notice.name_not_utf8_one", bad)},
        {"two of them", {rawURL("bad\xff\xfe.jpg"), rawURL("worse\xc3.mov"), rawURL("good.png")}, {"good.png"},
         localizedFormat(u"notice.names_not_utf8", "2")},
        {"of no media kind", {rawURL("odd\xff.txt")}, {}, localized(u"notice.no_supported_files")},
        {"holding U+FFFD itself", {rawURL("real\xef\xbf\xbd.png")}, {"real\uFFFD.png"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->setItems({});
        state->setBannerNotice(std::nullopt);
        state->enqueueURLs(c.dropped);
        state->cancelQueue();
        QStringList names;
        for (const auto& listed : state->items()) names.append(listed.fileName);
        names.sort();
        EXPECT_EQ(names, c.added);
        EXPECT_EQ(state->bannerNotice(), c.notice);
    }
    waitForIdleEngine();
}

// Five drops of forty large photos left 800 MB behind a cleared queue: the pictures of cleared
// items sat on in the thumbnail cache. A clear lets the cache go, freed off the GUI thread; pictures
// of items still listed stay with the state.
TEST_F(RoadOfFile, ClearingFinishedItemsLetsTheirPicturesGo) {
    using Status = CompressionTaskItem::Status;
    QList<CompressionTaskItem> listed(3);
    listed[0].status = Status::queued();
    listed[1].status = Status::completed();
    listed[2].status = Status::failed(QStringLiteral("x"));
    ThumbnailMap pictures;
    for (const auto& made : listed) pictures.insert(made.id, QImage(2, 2, QImage::Format_RGB32));
    state->setItems(listed);
    state->setThumbnails(pictures);

    state->clearCompleted();
    EXPECT_EQ(state->thumbnails().keys(), QList<QUuid>{listed[0].id});
    EXPECT_EQ(thumbnails.drops, 1);
    state->clearCompleted();
    EXPECT_EQ(thumbnails.drops, 1) << "nothing was cleared";
    EXPECT_TRUE(waitFor([&] { return thumbnails.cachedPictureFreedOn.load() != nullptr; }))
        << "the cache's pictures are still held";
    EXPECT_NE(thumbnails.cachedPictureFreedOn.load(), QCoreApplication::instance()->thread());
}

TEST_F(RoadOfFile, TheSourceGoesToTheTrashOnlyWhenItsResultIsSafelyPlaced) {
    state->setShowFloatingHUD(false);
    makePhoto(sources / "photo.jpg");
    state->enqueueURLs({urlOf(sources / "photo.jpg")});
    ASSERT_TRUE(waitUntilIdle());
    CompressionTaskItem done = *item("photo.jpg");

    CompressionTaskItem staged = done;
    fs::copy_file(pathOf(*done.outputURL), engineTemporary / "staged.jpg");
    staged.outputURL = urlOf(engineTemporary / "staged.jpg");
    state->moveOriginalToTrash(staged);
    EXPECT_TRUE(fs::exists(sources / "photo.jpg")) << "the only other copy lies in the temporary folder";
    EXPECT_EQ(state->bannerNotice(), localizedFormat(u"notice.trash_needs_output", "photo.jpg"));

    CompressionTaskItem failed = done;
    failed.status = CompressionTaskItem::Status::failed("x");
    state->moveOriginalToTrash(failed);
    EXPECT_TRUE(fs::exists(sources / "photo.jpg"));

    state->moveOriginalToTrash(done);
    EXPECT_FALSE(fs::exists(sources / "photo.jpg"));
    EXPECT_TRUE(item("photo.jpg")->originalMovedToTrash);
    EXPECT_EQ(state->bannerNotice(), localizedFormat(u"notice.moved_to_trash", "photo.jpg"));
    EXPECT_EQ(events("result_action_used").back(), (QVariantMap{{"action", "trash_original"}, {"kind", "image"}}));

    // Already gone: the file system's text, and the flag of the failed copy stays false.
    const int sent = fakes.analytics.count("result_action_used");
    state->moveOriginalToTrash(done);
    EXPECT_NE(state->bannerNotice(), localizedFormat(u"notice.moved_to_trash", "photo.jpg"));
    EXPECT_EQ(fakes.analytics.count("result_action_used"), sent);

    state->copyItemToClipboard(done);
    ASSERT_EQ(card.shown.size(), 1);
    EXPECT_TRUE(card.shown.back().copiedToClipboard);
    EXPECT_FALSE(card.shown.back().onCopyAgain);
    EXPECT_EQ(card.shown.back().activeAction, std::nullopt);
    state->revealInFinder(*done.outputURL);
    EXPECT_EQ(fileViewer.revealed, QList<QUrl>{*done.outputURL});
    EXPECT_EQ(events("result_action_used").back(), (QVariantMap{{"action", "reveal"}}));
}

// On a fresh account the data home does not exist yet: the trash is made there before the move and
// the notice follows the file. Where no trash can be made, the file does not go astray in the
// working folder: it stays where it was and the notice says so.
TEST_F(RoadOfFile, TheSourceGoesIntoTheHomeTrashOrStaysWhereItWas) {
    state->setShowFloatingHUD(false);
    struct Restore {
        QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        QString workingFolder = QDir::currentPath();
        ~Restore() {
            QDir::setCurrent(workingFolder);
            qputenv("XDG_DATA_HOME", dataHome);
        }
    } restore;
    const fs::path home = root / "home";
    TamsioTest::writeFile(root / "plain", "a file where a folder would be");
    const struct {
        const char* name;
        fs::path dataHome;
        bool trashed;
    } cases[] = {
        {"fresh home", home / ".local" / "share", true},
        {"no trash possible", root / "plain" / "share", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        fs::create_directories(home);
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(c.dataHome.string()));
        QDir::setCurrent(QString::fromStdString(home.string()));
        makePhoto(sources / "photo.jpg");
        state->setItems({});
        state->enqueueURLs({urlOf(sources / "photo.jpg")});
        ASSERT_TRUE(waitUntilIdle());
        const CompressionTaskItem done = *item("photo.jpg");
        state->moveOriginalToTrash(done);
        fs::remove(sources / "photo_vesk.jpg");

        const fs::path trash = c.dataHome / "Trash";
        EXPECT_EQ(fs::exists(trash / "files" / "photo.jpg"), c.trashed);
        EXPECT_EQ(fs::exists(trash / "info" / "photo.jpg.trashinfo"), c.trashed);
        EXPECT_EQ(fs::exists(sources / "photo.jpg"), !c.trashed);
        EXPECT_FALSE(fs::exists(home / "files" / "photo.jpg")) << "nothing went into the working folder";
        EXPECT_FALSE(fs::exists(home / "info" / "photo.jpg.trashinfo"));
        EXPECT_EQ(item("photo.jpg")->originalMovedToTrash, c.trashed);
        EXPECT_EQ(state->bannerNotice(), c.trashed ? localizedFormat(u"notice.moved_to_trash", "photo.jpg")
                                                   : localizedFormat(u"notice.trash_failed",
                                                                     QString::fromStdString((sources / "photo.jpg").string())));
        if (!c.trashed) continue;
        for (const auto& folder : {home / ".local", c.dataHome, trash, trash / "files"})
            EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    }
}

TEST(OutputPlacement, NamesFoldersAndFailures) {
    TamsioTest::TemporaryFolder root;
    const auto temporary = root / "tmp";
    const auto source = root / "src";
    fs::create_directories(temporary);
    fs::create_directories(source);
    const PlacementFolders folders{OutputSaveStrategy::besideSource, temporary, root / "dl"};
    auto engineOutput = [&](const std::string& name) {
        TamsioTest::writeFile(temporary / name, name);
        return temporary / name;
    };

    auto placed = persistOutput(engineOutput("Tamsio_1.mp4"), source / "notes", folders);
    EXPECT_EQ(placed.location, source / "notes_vesk.mp4");
    placed = persistOutput(engineOutput("Tamsio_2.mp4"), source / "a.b.mov", folders);
    EXPECT_EQ(placed.location, source / "a.b_vesk.mp4");

    PlacementFolders staging = folders;
    staging.strategy = OutputSaveStrategy::stagingOnly;
    EXPECT_EQ(persistOutput(engineOutput("Tamsio_3.mp4"), source / "x.mov", staging).location, temporary / "Tamsio_3.mp4");

    // A Downloads "folder" that is a file: the output stays staged and says so.
    TamsioTest::writeFile(root / "file", "x");
    PlacementFolders blocked{OutputSaveStrategy::besideSource, temporary, root / "file"};
    placed = persistOutput(engineOutput("Tamsio_4.jpg"), temporary / "pasted.png", blocked);
    EXPECT_TRUE(placed.stayedInTemporaryFolder);
    EXPECT_EQ(placed.location, temporary / "Tamsio_4.jpg");

    const struct {
        fs::path path;
        fs::path folder;
        bool inside;
    } cases[] = {
        {"/tmp/a", "/tmp", true},   {"/tmpx/a", "/tmp", false}, {"/tmp", "/tmp", true},
        {"/tmp/", "/tmp", true},    {"/tmp/a", "/tmp/", true},  {"/tm", "/tmp", false},
        {"/tmp/../etc", "/tmp", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(isInsideFolder(row.path, row.folder), row.inside) << row.path << " in " << row.folder;
    // Through a link the resolved paths count.
    fs::create_directory_symlink(temporary, root / "link");
    EXPECT_TRUE(isInsideFolder(root / "link" / "x", temporary));
}

// What the app places beside a private photo stays private, whatever the umask lets through.
TEST(OutputPlacement, AnOutputIsNeverMoreReadableThanItsSource) {
    const struct {
        const char* name;
        mode_t source;
        mode_t umask;
        mode_t expected;
    } cases[] = {
        {"Source0600Umask022", 0600, 022, 0600}, {"Source0640Umask022", 0640, 022, 0640},
        {"Source0644Umask022", 0644, 022, 0644}, {"Source0600Umask077", 0600, 077, 0600},
        {"Source0640Umask077", 0640, 077, 0600}, {"Source0644Umask077", 0644, 077, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TamsioTest::TemporaryFolder root;
        const auto temporary = root / "tmp";
        fs::create_directories(temporary);
        const auto source = root / "photo.jpg";
        TamsioTest::writeFile(source, "photo");
        ASSERT_EQ(::chmod(source.c_str(), c.source), 0);
        TamsioTest::writeFile(temporary / "Tamsio_1.jpg", "smaller");

        const PlacementFolders folders{OutputSaveStrategy::besideSource, temporary, std::nullopt};
        PlacedOutput placed;
        {
            TamsioTest::ScopedUmask mask(c.umask);
            placed = persistOutput(temporary / "Tamsio_1.jpg", source, folders);
        }
        ASSERT_EQ(placed.location, root / "photo_vesk.jpg");
        EXPECT_EQ(fs::status(placed.location).permissions(), static_cast<fs::perms>(c.expected));
    }
}

} // namespace

namespace {

// "Re-run all" right after a stop, while the stopped job is still out: that job's late end (a
// document finishes anyway, a video reports its cancellation) belongs to the old run and must not
// overwrite the queued item, which then runs again.
TEST_F(RoadOfFile, ReRunAllAfterAStopRunsAgainWhateverTheStoppedJobReportsLate) {
    state->setShowFloatingHUD(false);
    makeDocument(sources / "deck.pdf", 6);
    makeClip(sources / "long.mp4", 6, 640, 360);
    const struct {
        const char* file;
        double progressSeen; // stop once the job has come this far
        fs::path output;     // the new run's
        fs::path stray;      // the name a late output of the stopped run would push it to
    } rows[] = {{"deck.pdf", 0, sources / "deck_vesk.pdf", sources / "deck_vesk_2.pdf"},
                {"long.mp4", 0.05, sources / "long_vesk.mp4", sources / "long_vesk_2.mp4"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const QString name = QString::fromLatin1(row.file);
        state->clearCompleted();
        const auto finished = [&] {
            return events("compress_completed").size() + events("compress_skipped").size();
        };
        const auto finishedBefore = finished();
        state->enqueueURLs({urlOf(sources / row.file)});
        ASSERT_TRUE(waitFor([&] {
            const auto& status = item(name)->status;
            return status.statusCase() == Case::running && status.progress() > row.progressSeen;
        }));
        // No event is handled between these calls, so the job's end arrives after them.
        state->cancelQueue();
        state->recompressAllWithCurrentSettings();
        EXPECT_EQ(item(name)->status.statusCase(), Case::queued);

        ASSERT_TRUE(waitUntilIdle());
        const auto& status = item(name)->status;
        EXPECT_TRUE(status.statusCase() == Case::completed || status.statusCase() == Case::skippedAlreadySmall)
            << status.message().toStdString();
        EXPECT_EQ(finished(), finishedBefore + 1) << "only the new run is recorded";
        // The stopped run left no output of its own (a document finishes anyway): only the new run's.
        if (status.statusCase() == Case::completed) {
            EXPECT_EQ(pathOf(*item(name)->outputURL), row.output);
        }
        EXPECT_FALSE(fs::exists(row.stray));
    }
}

// An item cleared after a stop while its job runs on: the job's late output would belong to no
// card, so it is removed instead of left as a stray "_vesk" file.
TEST_F(RoadOfFile, TheLateOutputOfAnItemClearedAfterAStopIsRemoved) {
    state->setShowFloatingHUD(false);
    makeDocument(sources / "deck.pdf", 6);
    state->enqueueURLs({urlOf(sources / "deck.pdf")});
    ASSERT_TRUE(waitFor([&] { return item("deck.pdf")->status.statusCase() == Case::running; }));
    state->cancelQueue();
    state->clearCompleted();
    ASSERT_EQ(item("deck.pdf"), nullptr);
    waitForIdleEngine();
    EXPECT_EQ(events("compress_completed").size(), 0);
    std::vector<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(root.path()))
        if (entry.path().extension() == ".pdf") left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{sources / "deck.pdf"});
}

// Clearing keeps what is still to do; re-running all leaves the running item to its run and
// queues every other one with the current settings, its overrides and its "copied" mark dropped.
TEST_F(RoadOfFile, ClearAndReRunAllLeaveTheRunningItemAlone) {
    using Status = CompressionTaskItem::Status;
    state->recompressAllWithCurrentSettings();
    EXPECT_FALSE(state->isProcessingQueue()) << "an empty list starts nothing";

    const Status statuses[] = {Status::completed(), Status::running(0.4), Status::failed(QStringLiteral("x")),
                               Status::queued(), Status::skippedAlreadySmall(QStringLiteral("y")), Status::completed()};
    QList<CompressionTaskItem> listed;
    ThumbnailMap pictures;
    for (const Status& status : statuses) {
        CompressionTaskItem made;
        made.fileName = QString::number(listed.size());
        made.status = status;
        made.overrideQuickAction = QuickReprocessAction::imageScale(0.5);
        made.overrideDropPreset = DropPresetZone::downscale50;
        made.copiedToClipboard = true;
        listed.append(made);
        pictures.insert(made.id, QImage(2, 2, QImage::Format_RGB32));
    }
    state->setItems(listed);
    state->setThumbnails(pictures);

    state->clearCompleted();
    ASSERT_EQ(state->items().size(), 2);
    EXPECT_EQ(state->items()[0].id, listed[1].id) << "kept in their order";
    EXPECT_EQ(state->items()[1].id, listed[3].id);
    EXPECT_EQ(QSet<QUuid>(state->thumbnails().keyBegin(), state->thumbnails().keyEnd()),
              (QSet<QUuid>{listed[1].id, listed[3].id}));

    state->setItems(listed);
    state->recompressAllWithCurrentSettings();
    EXPECT_TRUE(state->isProcessingQueue());
    for (const auto& item : state->items()) {
        SCOPED_TRACE(item.fileName.toStdString());
        if (item.id == listed[1].id) {
            EXPECT_EQ(item, listed[1]) << "the running item is left to its run";
            continue;
        }
        EXPECT_EQ(item.status, Status::queued());
        EXPECT_FALSE(item.overrideQuickAction);
        EXPECT_FALSE(item.overrideDropPreset);
        EXPECT_FALSE(item.copiedToClipboard) << "the copy was of the old result";
    }
    state->cancelQueue();
}

// A result that cannot be moved out of the temporary folder stays there, the notice says where,
// and its source is not trashed while that staged file is the only other copy.
TEST_F(RoadOfFile, AFailedMoveSaysWhereTheOutputIsAndKeepsTheSource) {
    state->setShowFloatingHUD(false);
    // A pasted picture goes to Downloads/Tamsio, which cannot be made under a plain file.
    TamsioTest::writeFile(root / "not-a-folder", "x");
    pointDownloadsAt(root / "not-a-folder");
    fs::create_directories(engineTemporary / "clip");
    const fs::path pasted = makePhoto(engineTemporary / "clip" / "pasted.jpg");
    state->enqueueURLs({urlOf(pasted)});
    ASSERT_TRUE(waitUntilIdle());

    const CompressionTaskItem done = *item("pasted.jpg");
    ASSERT_EQ(done.status.statusCase(), Case::completed) << done.status.message().toStdString();
    const fs::path staged = pathOf(*done.outputURL);
    EXPECT_EQ(staged.parent_path(), engineTemporary);
    EXPECT_TRUE(fs::exists(staged));
    EXPECT_EQ(state->bannerNotice(),
              localizedFormat(u"notice.output_not_moved", QString::fromStdString(staged.string())));

    state->moveOriginalToTrash(done);
    EXPECT_TRUE(fs::exists(pasted));
    EXPECT_FALSE(item("pasted.jpg")->originalMovedToTrash);
    EXPECT_EQ(state->bannerNotice(), localizedFormat(u"notice.trash_needs_output", "pasted.jpg"));
}

// In a folder others can write to, a source taken in is replaced by a link to a picture of ours
// they cannot read before its job starts: the job refuses the link and nothing of the picture
// comes out, whichever way the source came in.
TEST_F(RoadOfFile, ASourceSwappedForALinkBeforeItsJobStartsIsRefused) {
    state->setShowFloatingHUD(false);
    const fs::path secrets = root / "private";
    fs::create_directories(secrets);
    fs::permissions(secrets, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path secret = makePhoto(secrets / "secret.jpg");
    const struct {
        const char* name;
        bool fromWatchFolder;
    } cases[] = {{"dropped", false}, {"watched", true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const fs::path dropped = makePhoto(sources / (std::string(row.name) + ".jpg"));
        state->enqueueURLs({urlOf(dropped)}, std::nullopt, row.fromWatchFolder);
        fs::remove(dropped);
        fs::create_symlink(secret, dropped);
        ASSERT_TRUE(waitUntilIdle());

        const auto* refused = item(QString::fromUtf8(row.name) + QStringLiteral(".jpg"));
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->status.statusCase(), Case::failed);
        EXPECT_TRUE(refused->status.message().endsWith(QStringLiteral("Is a symbolic link, not a regular file")))
            << refused->status.message().toStdString();
        EXPECT_FALSE(refused->outputURL);
    }
    for (const auto& folder : {sources, downloads, engineTemporary})
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find("_vesk"), std::string::npos) << entry.path();
    EXPECT_TRUE(clipboard.copies.isEmpty());
}

} // namespace
