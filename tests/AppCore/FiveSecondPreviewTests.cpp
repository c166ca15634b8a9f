// The five-second preview: its request from the settings of the moment, and real previews of
// small generated clips through the engine.
#include "AppSupport/FakeServices.h"
#include "AppSupport/LocalFileUrl.h"
#include "Fixtures/AudioFixtures.h"
#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/TranscodeFixtures.h"
#include "Fixtures/VideoFixtures.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/PreviewRequest.h"
#include "TamsioMac/Models/AppStrings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <filesystem>

using namespace TamsioMac;
using VideoCore::ArchiveQualityPreset;
using VideoCore::CompressionMode;
using VideoCore::TargetSizePreset;
using VideoCore::VideoCodecChoice;
namespace fs = std::filesystem;

namespace {

using TamsioTest::urlOf;

// Target-mode picks give 10, 25 and 50 MB, and custom sizes are clamped to the 1 to 500 MB range.
// Archive mode forces highQuality and HEVC over the settings' maxSpace and H.264. Smart mode takes
// the settings' archive preset and codec. The other checks expect an MP4 container, the settings'
// cap, location stripped, no rejection and a 5 s window.
TEST(FiveSecondPreviewRequest, FollowsTheModeOfTheMomentWithTheCustomTargetKeptWithinOneToFiveHundred) {
    struct Case {
        const char* name;
        UniversalVeskMode mode;
        MacTargetMBQuickPick pick;
        double customMB;
        CompressionMode expectedMode;
        VideoCodecChoice expectedCodec;
    };
    const auto target = [](double megabytes) { return CompressionMode::targetSize(TargetSizePreset::custom(megabytes)); };
    using M = UniversalVeskMode;
    using P = MacTargetMBQuickPick;
    const std::vector<Case> cases = {
        {"discord pick", M::targetMB, P::githubDiscord10, 800, target(10), VideoCodecChoice::h264},
        {"email pick", M::targetMB, P::email25, 800, target(25), VideoCodecChoice::h264},
        {"slack pick", M::targetMB, P::slack50, 800, target(50), VideoCodecChoice::h264},
        {"custom above the limit", M::targetMB, P::custom, 800, target(500), VideoCodecChoice::h264},
        {"custom at the upper limit", M::targetMB, P::custom, 500, target(500), VideoCodecChoice::h264},
        {"custom within", M::targetMB, P::custom, 12.5, target(12.5), VideoCodecChoice::h264},
        {"custom at the lower limit", M::targetMB, P::custom, 1, target(1), VideoCodecChoice::h264},
        {"custom below the limit", M::targetMB, P::custom, 0.2, target(1), VideoCodecChoice::h264},
        {"high quality archive", M::highQualityArchive, P::custom, 800, CompressionMode::archive(ArchiveQualityPreset::highQuality),
         VideoCodecChoice::hevc},
        {"smart mode", M::smartVesk, P::custom, 800, CompressionMode::archive(ArchiveQualityPreset::maxSpace),
         VideoCodecChoice::h264},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RequestSettings settings;
        settings.universalMode = c.mode;
        settings.targetMBPick = c.pick;
        settings.customTargetMB = c.customMB;
        // These settings are set the same in every case. Each case therefore differs only in mode,
        // pick and custom size.
        settings.archivePreset = ArchiveQualityPreset::maxSpace;
        settings.videoCodec = VideoCodecChoice::h264;
        settings.resolutionCap = VideoCore::VideoResolutionCap::hd720p;
        settings.preserve60FPS = false;
        settings.stripGPSOnShare = false; // not consulted: the location always goes
        const auto request = fiveSecondPreviewRequest(settings);
        EXPECT_EQ(request.mode, c.expectedMode);
        EXPECT_EQ(request.codec, c.expectedCodec);
        EXPECT_EQ(request.container, VideoCore::VideoContainerFormat::mp4);
        EXPECT_EQ(request.resolutionCap, VideoCore::VideoResolutionCap::hd720p);
        EXPECT_FALSE(request.preserveHighFrameRate);
        EXPECT_EQ(request.metadataPolicy, VideoCore::MetadataPolicy::stripLocationOnly);
        EXPECT_FALSE(request.rejectIfNotSmaller);
        EXPECT_EQ(request.previewWindowSeconds, 5.0);
    }
}

// The fixture points TMPDIR at root/tmp so each preview's output lands where a test can find and
// count it. TearDown puts the old value back, or removes the variable if it was unset.
class FiveSecondPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Whether TMPDIR was set is kept apart from its value, because an unset variable and an
        // empty one are restored differently.
        hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
        oldTemporary = qgetenv("TMPDIR");
        fs::create_directories(root / "tmp");
        qputenv("TMPDIR", QByteArray::fromStdString((root / "tmp").string()));
        preferences = TamsioTest::clearedPreferences();
        state = std::make_unique<MacAppState>(fakes.services());
    }
    void TearDown() override {
        // Previews run on MacAppState's own job pool, so that is the pool waited on before events
        // are delivered and the state is destroyed.
        MacAppState::jobThreads().waitForDone(120'000);
        QCoreApplication::processEvents();
        state.reset();
        if (hadTemporary)
            qputenv("TMPDIR", oldTemporary);
        else
            qunsetenv("TMPDIR");
    }

    // Only the source URL, file name and media kind are filled in. These are the fields the
    // preview is shown to read: the title comes from the file name, and non-video kinds are
    // ignored.
    static CompressionTaskItem itemFor(const fs::path& source, MediaKind kind = MediaKind::video) {
        CompressionTaskItem item;
        item.sourceURL = urlOf(source);
        item.fileName = QString::fromStdString(source.filename().string());
        item.mediaKind = kind;
        return item;
    }

    // Waits, with a generous watchdog, for the running preview to end.
    void waitForPreview() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state->isGeneratingPreview(); }, 120'000));
    }

    TamsioTest::TemporaryFolder root;
    TamsioTest::FakeServices fakes;
    std::unique_ptr<QSettings> preferences;
    std::unique_ptr<MacAppState> state;
    bool hadTemporary = false;
    QByteArray oldTemporary;
};

// Mean brightness of each frame, from a decode scaled down to 4x4 grey pixels.
std::vector<int> frameBrightness(const fs::path& video) {
    // Each decoded frame is 4x4 grey pixels, so every 16 bytes of raw output make one frame.
    const auto decoded = TamsioTest::runTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", video.string(), "-vf",
                                              "scale=4:4,format=gray", "-f", "rawvideo", "-"});
    std::vector<int> means;
    // The bound stops at the last whole frame, so a partial trailing chunk is dropped. A white
    // frame of 235 averages to 235 and a black one to 16, by integer division.
    for (std::size_t offset = 0; offset + 16 <= decoded.out.size(); offset += 16) {
        int sum = 0;
        for (std::size_t index = 0; index < 16; ++index) sum += static_cast<unsigned char>(decoded.out[offset + index]);
        means.push_back(sum / 16);
    }
    return means;
}

// A minute whose seconds 27 to 33 are white and the rest black: a preview from the middle is
// white throughout, one from anywhere else is not.
TEST_F(FiveSecondPreviewTest, APreviewOfAMinuteIsFiveSecondsFromItsMiddle) {
    // At 10 fps over 60 s, the white span runs from second 27 to second 33. A middle window of
    // 27.5 to 32.5 s lies wholly inside it.
    const fs::path source = root / "Recording.mov";
    TamsioTest::makeWithFFmpeg(source, {"-f", "lavfi", "-i",
                                        "color=c=black:size=64x48:rate=10:duration=60,"
                                        "geq=lum='if(between(T,27,33),235,16)':cb=128:cr=128",
                                        "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    // Archive mode is chosen for this preview.
    state->setUniversalMode(UniversalVeskMode::highQualityArchive);
    const auto item = itemFor(source);
    state->runFiveSecondPreview(item);
    // The flag is already set when the call returns, so the preview runs in the background.
    EXPECT_TRUE(state->isGeneratingPreview());
    waitForPreview();

    // If no sheet opened, the banner's text is printed with the failure to show what went wrong.
    ASSERT_TRUE(state->activeSheet()) << state->bannerNotice().value_or(QString()).toStdString();
    const auto* preview = state->activeSheet()->as<ActiveMacSheet::ComparePreview>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->sourceURL, item.sourceURL);
    EXPECT_EQ(preview->title, QStringLiteral("Recording.mov"));
    EXPECT_EQ(preview->originalBytes, static_cast<std::int64_t>(fs::file_size(source)));
    const fs::path output = preview->previewURL.toLocalFile().toStdString();
    EXPECT_EQ(preview->previewBytes, static_cast<std::int64_t>(fs::file_size(output)));
    // The output must be in the redirected TMPDIR and its name must start with Tamsio_Preview_.
    EXPECT_EQ(output.parent_path(), root / "tmp");
    EXPECT_EQ(output.filename().string().rfind("Tamsio_Preview_", 0), 0u);
    EXPECT_NEAR(TamsioTest::probeDuration(output), 5.0, 0.15);
    const auto brightness = frameBrightness(output);
    // Five seconds at 10 fps is 50 frames. At least 45 must decode, and each must be bright (over
    // 200) to prove the window came from the middle.
    ASSERT_GE(brightness.size(), 45u);
    for (const int mean : brightness) EXPECT_GT(mean, 200);
    // A preview adds nothing to the queue and records one preview_5s_opened event.
    EXPECT_EQ(state->items().size(), 0);
    EXPECT_EQ(fakes.analytics.count(QStringLiteral("preview_5s_opened")), 1);
}

TEST_F(FiveSecondPreviewTest, ASourceShorterThanTheWindowIsPreviewedWhole) {
    const fs::path source = root / "short.mp4";
    TamsioTest::makeVideo(source, [] {
        TamsioTest::VideoFixture fixture;
        fixture.width = 64;
        fixture.height = 48;
        fixture.frameRate = 10;
        fixture.durationSeconds = 3;
        return fixture;
    }());
    state->runFiveSecondPreview(itemFor(source));
    waitForPreview();
    ASSERT_TRUE(state->activeSheet()) << state->bannerNotice().value_or(QString()).toStdString();
    const fs::path output = state->activeSheet()->as<ActiveMacSheet::ComparePreview>()->previewURL.toLocalFile().toStdString();
    // When the source is 3 s long, the preview runs for the whole 3 s instead of 5.
    EXPECT_NEAR(TamsioTest::probeDuration(output), 3.0, 0.15);
}

TEST_F(FiveSecondPreviewTest, OnlyOneVideoPreviewRunsAndOtherKindsAreIgnored) {
    const fs::path image = root / "shot.png";
    TamsioTest::writeFile(image, "not looked at");
    // An image item is ignored: no preview starts and no event is recorded.
    state->runFiveSecondPreview(itemFor(image, MediaKind::image));
    EXPECT_FALSE(state->isGeneratingPreview());
    EXPECT_EQ(fakes.analytics.count(QStringLiteral("preview_5s_opened")), 0);

    const fs::path source = root / "clip.mp4";
    TamsioTest::makeVideo(source, [] {
        TamsioTest::VideoFixture fixture;
        fixture.width = 64;
        fixture.height = 48;
        return fixture;
    }());
    QSignalSpy sheets(state.get(), &MacAppState::activeSheetChanged);
    state->runFiveSecondPreview(itemFor(source));
    // The second call arrives while the first preview is still running and is dropped. That leaves
    // one event, one sheet change and one output file.
    state->runFiveSecondPreview(itemFor(source));
    waitForPreview();
    // The short wait gives any late signal or file from the dropped call time to appear before the
    // counts are taken.
    QTest::qWait(50);
    EXPECT_EQ(fakes.analytics.count(QStringLiteral("preview_5s_opened")), 1);
    EXPECT_EQ(sheets.count(), 1);
    EXPECT_EQ(QDir(QString::fromStdString((root / "tmp").string())).entryList(QDir::Files).size(), 1);
}

// The engine's failure, in the words a failed card uses for it: a broken file is said to be
// damaged, without the library's text after the whole path.
TEST_F(FiveSecondPreviewTest, AFailedPreviewShowsTheEnginesMessage) {
    // The banner must match what failureDescription makes of the engine's own exception for the
    // same file. That text must be the unreadable wording.
    const fs::path broken = root / "broken.mov";
    TamsioTest::writeFile(broken, "this is no video");
    state->runFiveSecondPreview(itemFor(broken));
    waitForPreview();
    EXPECT_EQ(state->activeSheet(), std::nullopt);
    QString engineMessage;
    try {
        // The engine is called directly on the test thread with a preview request built from
        // default settings. Its exception is then described exactly as the app describes it.
        VideoCore::HardwareVideoCompressor().compress(broken, fiveSecondPreviewRequest({}));
    } catch (const std::exception& error) {
        engineMessage = failureDescription(error, broken);
    }
    ASSERT_FALSE(engineMessage.isEmpty());
    EXPECT_EQ(state->bannerNotice().value_or(QString()).toStdString(), engineMessage.toStdString());
    EXPECT_EQ(engineMessage.toStdString(), localized(u"failure.unreadable").toStdString());
}

} // namespace
