// The sample demos: the grain pictures, the files written from them, and the demos that queue them.
#include "AppSupport/FakeServices.h"
#include "Fixtures/Process.h"
#include "Fixtures/TemporaryFolder.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/SampleMedia.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QThreadPool>

#include <array>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace TamsioMac;

// Reads one pixel through QColor as red, green, blue and alpha, each 0 to 255, so a failing
// comparison prints all four channels.
std::array<int, 4> rgbaAt(const QImage& image, int x, int y) {
    const QColor colour = image.pixelColor(x, y);
    return {colour.red(), colour.green(), colour.blue(), colour.alpha()};
}

// Pins the sizes and a few exact pixels of both drawn pictures, so any change to the drawing
// arithmetic fails here. For example, the screenshot's (0,0) must be 20,71,93,255 and its
// neighbour (1,0) must be 24,74,97,255.
TEST(SamplePictures, FirstPixelsFollowTheGrainArithmetic) {
    const QImage screenshot = sampleScreenshotPixels();
    const QImage document = sampleDocumentPixels();
    ASSERT_EQ(screenshot.size(), QSize(2400, 1500));
    ASSERT_EQ(document.size(), QSize(1400, 1800));
    const struct {
        const char* name;
        const QImage& image;
        int x, y;
        std::array<int, 4> rgba;
    } rows[] = {
        {"screenshot, first pixel (grain -2)", screenshot, 0, 0, {20, 71, 93, 255}},
        {"screenshot, second pixel", screenshot, 1, 0, {24, 74, 97, 255}},
        {"document, first pixel (grain 7)", document, 0, 0, {49, 59, 179, 255}},
    };
    for (const auto& row : rows) {
        // Adds the row name to any failure reported inside this loop body.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rgbaAt(row.image, row.x, row.y), row.rgba);
    }
}

// Writes the screenshot twice to the same path and compares the raw pixels of both reads with the
// in-memory drawing, showing that the PNG loses nothing and is the same on every run.
TEST(SamplePictures, TheScreenshotFileHoldsTheSamePixelsOnEveryRun) {
    TamsioTest::TemporaryFolder folder;
    const auto first = createSampleRetinaPNG(folder.path());
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, folder / "Sample_Retina_Screenshot_2400x1500.png");
    // Converting to RGBA8888 fixes the byte layout, so the raw comparison below holds only when
    // the drawn picture uses that same layout.
    const QImage firstRead = QImage(QString::fromStdString(first->string())).convertToFormat(QImage::Format_RGBA8888);

    // The second run replaces the first run's file.
    const auto second = createSampleRetinaPNG(folder.path());
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    const QImage secondRead = QImage(QString::fromStdString(second->string())).convertToFormat(QImage::Format_RGBA8888);

    const QImage drawn = sampleScreenshotPixels();
    // Sizes are checked first, so a size mismatch is reported plainly rather than as unequal byte
    // buffers.
    ASSERT_EQ(firstRead.size(), drawn.size());
    // Copies the whole pixel buffer, row padding included, so == compares every byte.
    const auto bytes = [](const QImage& image) {
        return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    };
    EXPECT_TRUE(bytes(firstRead) == bytes(drawn)) << "the PNG keeps every pixel";
    EXPECT_TRUE(bytes(secondRead) == bytes(firstRead));
}

// A stale file is placed under the sample's name first, so the test also shows that it gets
// overwritten. pdfinfo and pdfimages must be on the path.
TEST(SamplePictures, TheDocumentHasTwoLetterPagesOfTheUnchangedPicture) {
    TamsioTest::TemporaryFolder folder;
    TamsioTest::writeFile(folder / "Sample_Deck_2Pages.pdf", "an earlier run");
    const auto pdf = createSampleHeavyPDF(folder.path());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(*pdf, folder / "Sample_Deck_2Pages.pdf");

    const auto info = TamsioTest::runTool({"pdfinfo", pdf->string()});
    EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
    // 612 x 792 points is US Letter at 72 points per inch.
    EXPECT_NE(info.out.find("612 x 792 pts"), std::string::npos) << info.out;

    // Stored without loss (not as a JPEG), so the extracted picture is the drawn one.
    const auto listed = TamsioTest::runTool({"pdfimages", "-list", pdf->string()});
    // pdfimages -list prints each image's encoding, so no "jpeg" means no image was stored with
    // JPEG compression.
    EXPECT_EQ(listed.out.find("jpeg"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("1400  1800"), std::string::npos) << listed.out;
    // -f 1 -l 1 limits extraction to page one, and -png writes files named from the "page" prefix
    // with a three-digit index, so the first image is page-000.png.
    TamsioTest::runTool({"pdfimages", "-f", "1", "-l", "1", "-png", pdf->string(), (folder / "page").string()});
    const QImage extracted = QImage(QString::fromStdString((folder / "page-000.png").string()));
    ASSERT_EQ(extracted.size(), QSize(1400, 1800));
    const QImage drawn = sampleDocumentPixels();
    // Samples the corners, a neighbouring pixel and the centre rather than every pixel.
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {1399, 0}, {700, 900}, {1399, 1799}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(extracted.pixelColor(x, y), drawn.pixelColor(x, y));
    }
}

// The demos on the state, with the engine's temporary folder pointed at a fresh folder.
class SampleDemos : public ::testing::Test {
protected:
    // TMPDIR points at the fresh folder before the state is built, so sample files land there. The
    // old value, or its absence, is remembered so TearDown can restore it exactly.
    void SetUp() override {
        hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
        oldTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QByteArray::fromStdString(temporary.path().string()));
        preferences = TamsioTest::clearedPreferences();
        state = std::make_unique<MacAppState>(fakes.services());
    }
    // Order matters. The queue is cancelled, job threads get up to 120 s to finish so no job still
    // writes into the folder, and events those jobs posted are delivered. Only then is the state
    // destroyed and TMPDIR restored.
    void TearDown() override {
        state->cancelQueue();
        MacAppState::jobThreads().waitForDone(120'000);
        QCoreApplication::processEvents();
        state.reset();
        if (hadTemporary) qputenv("TMPDIR", oldTemporary);
        else qunsetenv("TMPDIR");
    }
    // Spins the event loop until the sample flag clears, giving false after 120 s.
    bool waitForSample() { return QTest::qWaitFor([&] { return !state->isGeneratingSample(); }, 120'000); }
    // Keeps only the sample_demo_run events' properties, in the order they were recorded, so
    // back() is the latest.
    QList<QVariantMap> demoEvents() const {
        QList<QVariantMap> found;
        for (const auto& [event, properties] : fakes.analytics.events)
            if (event == QStringLiteral("sample_demo_run")) found.append(properties);
        return found;
    }

    // Declared first, so it is destroyed last, after the state that used it.
    TamsioTest::TemporaryFolder temporary;
    bool hadTemporary = false;
    QByteArray oldTemporary;
    std::unique_ptr<QSettings> preferences;
    TamsioTest::FakeServices fakes;
    std::unique_ptr<MacAppState> state;
};

// The second and third calls come while the first sample is still being generated. One item and
// one event afterwards show that they were ignored.
TEST_F(SampleDemos, ADoubleClickMakesOneSampleVideoAndOneItem) {
    state->runSampleVideoDemo();
    EXPECT_TRUE(state->isGeneratingSample());
    state->runSampleVideoDemo();
    state->runSampleScreenshotDemo(); // one flag serves every demo
    ASSERT_TRUE(waitForSample());
    // The item stays in the list after cancelling, as items() below shows.
    state->cancelQueue();

    ASSERT_EQ(state->items().size(), 1);
    const CompressionTaskItem& item = state->items().front();
    EXPECT_EQ(item.fileName, QStringLiteral("Sample_Mac_ScreenRecording_60fps.mov"));
    EXPECT_EQ(item.mediaKind, MediaKind::video);
    EXPECT_EQ(fs::path(item.sourceURL.toLocalFile().toStdString()), temporary / "Sample_Mac_ScreenRecording_60fps.mov");
    EXPECT_FALSE(state->bannerNotice());
    ASSERT_EQ(demoEvents().size(), 1);
    EXPECT_EQ(demoEvents().front().value(QStringLiteral("kind")), QStringLiteral("video"));
    // The generator's own temporary name is gone: the file was moved, not copied.
    for (const auto& entry : fs::directory_iterator(temporary.path()))
        EXPECT_NE(entry.path().filename().string().rfind("Tamsio_Sample_", 0), 0u) << entry.path();
}

// Each demo is called through a pointer to member function and must add exactly one item. The
// newest item is read from front().
TEST_F(SampleDemos, TheScreenshotAndDocumentEnterTheQueueUnderTheirNames) {
    const struct {
        const char* name;
        void (MacAppState::*run)();
        const char* file;
        MediaKind kind;
        const char* eventKind;
    } rows[] = {
        {"screenshot", &MacAppState::runSampleScreenshotDemo, "Sample_Retina_Screenshot_2400x1500.png", MediaKind::image, "image"},
        {"document", &MacAppState::runSamplePDFDemo, "Sample_Deck_2Pages.pdf", MediaKind::pdf, "pdf"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto before = state->items().size();
        (state.get()->*row.run)();
        ASSERT_TRUE(waitForSample());
        ASSERT_EQ(state->items().size(), before + 1);
        const auto& item = state->items().front();
        EXPECT_EQ(item.fileName, QString::fromLatin1(row.file));
        EXPECT_EQ(item.mediaKind, row.kind);
        EXPECT_TRUE(fs::exists(temporary / row.file));
        EXPECT_EQ(demoEvents().back().value(QStringLiteral("kind")), QString::fromLatin1(row.eventKind));
    }
}

// The demo must still clear its flag and end with no item and no banner, and the blocking folder
// and its contents must be left as they were.
TEST_F(SampleDemos, AScreenshotThatCannotBeWrittenEndsSilently) {
    // A folder that holds something stands at the sample's name: it can be neither removed nor
    // written over, even by root.
    fs::create_directories(temporary / "Sample_Retina_Screenshot_2400x1500.png");
    TamsioTest::writeFile(temporary / "Sample_Retina_Screenshot_2400x1500.png" / "kept", "x");
    state->runSampleScreenshotDemo();
    ASSERT_TRUE(waitForSample());
    EXPECT_TRUE(state->items().isEmpty());
    EXPECT_FALSE(state->bannerNotice());
    EXPECT_TRUE(fs::exists(temporary / "Sample_Retina_Screenshot_2400x1500.png" / "kept"));
}

} // namespace
