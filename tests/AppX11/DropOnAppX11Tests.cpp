// The `tamsio` program on a real X server takes files dragged onto its window from another
// program, as from a file manager, and their results come out beside them. Stopped in the middle
// of a video, by a signal it removes its partial output itself; killed outright, its next start
// removes what it left.

#include "AppSupport/DragDriver.h"
#include "Fixtures/AudioFixtures.h"
#include "Fixtures/ImageFixtures.h"
#include "Fixtures/PDFFixtures.h"
#include "Fixtures/TemporaryFolder.h"
#include "Fixtures/VideoFixtures.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace TamsioTest;

// The geometry of the visible window named "Tamsio", empty while there is none.
QRect mainWindowGeometry() {
    QProcess search;
    // `--shell` prints lines such as X=100, Y=50, WIDTH=800, HEIGHT=600, which become QRect(100,
    // 50, 800, 600).
    search.start("xdotool", {"search", "--onlyvisible", "--name", "^Tamsio$", "getwindowgeometry", "--shell"});
    search.waitForFinished(10'000);
    QRect geometry;
    for (const QByteArray& line : search.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        // Lines without exactly one '=' are skipped, such as the trailing empty line.
        if (pair.size() != 2) continue;
        const int value = pair[1].toInt();
        // moveLeft and moveTop keep the size, so the order of the lines does not matter. With no
        // window, the rect stays default and empty, and callers keep polling.
        if (pair[0] == "X") geometry.moveLeft(value);
        if (pair[0] == "Y") geometry.moveTop(value);
        if (pair[0] == "WIDTH") geometry.setWidth(value);
        if (pair[0] == "HEIGHT") geometry.setHeight(value);
    }
    return geometry;
}

TEST(DropOnAppX11, ThreeFilesDraggedOntoTheWindowComeOutBesideTheirSources) {
    if (!qEnvironmentVariableIsSet("DISPLAY")) GTEST_SKIP() << "needs an X server";
    TemporaryFolder folder;
    JPEGRecipe photo;
    photo.picture.noisy = true;
    makeJPEG(folder / "photo.jpg", photo);
    writeDrawnPDF(folder / "deck.pdf", {PDFFixturePage{612, 792, true}});
    writeToneWAV(folder / "voice.wav", 48'000, 2);

    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without QT_QPA_PLATFORM, the child picks its platform from the environment, which here means
    // the X server named by DISPLAY.
    environment.remove("QT_QPA_PLATFORM");
    app.setProcessEnvironment(environment);
    // The app's output goes straight into the test's own output.
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(TAMSIO_APP_PATH, {});
    ASSERT_TRUE(app.waitForStarted());
    // Kill only if SIGTERM has not ended the app within ten seconds.
    const auto stopApp = [&] {
        app.terminate();
        if (!app.waitForFinished(10'000)) app.kill();
    };

    QRect window;
    // Polls every 100 ms for up to 30 s.
    for (QDeadlineTimer showing(30'000); window.isEmpty() && !showing.hasExpired(); QThread::msleep(100))
        window = mainWindowGeometry();
    ASSERT_FALSE(window.isEmpty()) << "the main window never showed";

    QStringList files;
    for (const char* name : {"photo.jpg", "deck.pdf", "voice.wav"}) files << QString::fromStdString((folder / name).string());
    // Below the window, so the glide onto it starts outside.
    const QPoint source(window.left() + 20, window.bottom() + 40);
    EXPECT_EQ(dragFilesTo(files, window.center(), source), DragOutcome::dropped);

    // Each result sits beside its source with a _vesk suffix, and the WAV comes out as M4A.
    const fs::path outputs[] = {folder / "photo_vesk.jpg", folder / "deck_vesk.pdf", folder / "voice_vesk.m4a"};
    const auto allThere = [&] {
        for (const auto& output : outputs)
            if (!fs::exists(output)) return false;
        return true;
    };
    // The body is empty. The loop just sleeps 200 ms between checks, for up to three minutes.
    for (QDeadlineTimer working(180'000); !allThere() && !working.hasExpired(); QThread::msleep(200)) {
    }
    for (const auto& output : outputs) EXPECT_TRUE(fs::exists(output)) << output;
    // The sources must still exist beside their results.
    for (const char* name : {"photo.jpg", "deck.pdf", "voice.wav"}) EXPECT_TRUE(fs::exists(folder / name)) << name;
    // The app must still be running after the work is done.
    EXPECT_EQ(app.state(), QProcess::Running);
    stopApp();
}

// The same 30-second poll as the test above. It returns an empty rect if the window never shows.
QRect waitForMainWindow() {
    QRect window;
    for (QDeadlineTimer showing(30'000); window.isEmpty() && !showing.hasExpired(); QThread::msleep(100))
        window = mainWindowGeometry();
    return window;
}

// The files in the app's private folder that are not its own hidden bookkeeping.
std::vector<fs::path> visibleFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    // With an error code, a missing folder gives an empty list instead of throwing.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string()[0] != '.') found.push_back(entry.path());
    return found;
}

class TerminationOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also skips the test body and the remaining setup.
        if (!qEnvironmentVariableIsSet("DISPLAY")) GTEST_SKIP() << "needs an X server";
        fs::create_directories(temporary);
        VideoFixture fixture;
        fixture.width = 1280;
        fixture.height = 720;
        fixture.durationSeconds = 20;
        fixture.bitRate = "16M";
        // The source size is kept so the kill test can show the source was not touched.
        sourceSize = fs::file_size(makeVideo(sources / "long.mp4", fixture));
    }
    void TearDown() override {
        // Anything still running is killed, so no app outlives its test.
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(10'000);
        }
    }

    void startApp() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        // TMPDIR points into the test's root, so the app's private folder is expected at
        // tmp/tamsio-<uid>.
        environment.insert("TMPDIR", QString::fromStdString(temporary.string()));
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(TAMSIO_APP_PATH, {});
        ASSERT_TRUE(app.waitForStarted());
    }

    // Drops the long video on the window and waits until its output is being written.
    void startTheVideo() {
        const QRect window = waitForMainWindow();
        ASSERT_FALSE(window.isEmpty()) << "the main window never showed";
        const QPoint source(window.left() + 20, window.bottom() + 40);
        ASSERT_EQ(dragFilesTo({QString::fromStdString((sources / "long.mp4").string())}, window.center(), source),
                  DragOutcome::dropped);
        const auto writing = [&] {
            std::error_code gone;
            for (const auto& file : visibleFiles(privateFolder))
                if (fs::file_size(file, gone) > 0 && !gone) return true;
            return false;
        };
        // Polls every 50 ms for up to two minutes.
        QDeadlineTimer waiting(120'000);
        while (!writing() && !waiting.hasExpired()) QThread::msleep(50);
        ASSERT_TRUE(writing()) << "no output was ever written";
    }

    TemporaryFolder root;
    const fs::path temporary = root / "tmp";
    const fs::path privateFolder = temporary / ("tamsio-" + std::to_string(::getuid()));
    const fs::path sources = root.path();
    std::uintmax_t sourceSize = 0;
    QProcess app;
};

TEST_F(TerminationOnX11, ASignalToEndMidVideoLeavesNoPartialOutput) {
    // The same fixture runs once per signal, with a fresh app started on each pass.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        startApp();
        startTheVideo();
        ASSERT_FALSE(visibleFiles(privateFolder).empty());
        ::kill(static_cast<pid_t>(app.processId()), signal);
        ASSERT_TRUE(app.waitForFinished(10'000));
        // A process ended by a signal is expected to report 128 plus the signal number, for
        // example 143 for SIGTERM.
        EXPECT_EQ(app.exitCode(), 128 + signal);
        // gtest evaluates the streamed message only when the check fails, so front() runs only on
        // a list that is not empty.
        EXPECT_TRUE(visibleFiles(privateFolder).empty()) << visibleFiles(privateFolder).front();
        // No finished output may appear beside the source either.
        EXPECT_FALSE(fs::exists(sources / "long_vesk.mp4"));
    }
}

TEST_F(TerminationOnX11, TheNextStartRemovesWhatAKilledRunLeft) {
    startApp();
    startTheVideo();
    // SIGKILL gives the app no chance to clean up, which is why leftovers are expected below.
    app.kill();
    ASSERT_TRUE(app.waitForFinished(10'000));
    const auto left = visibleFiles(privateFolder);
    ASSERT_FALSE(left.empty()) << "the partial output stays after SIGKILL";

    startApp();
    // By the time the second start shows its window, the leftovers must already be gone.
    ASSERT_FALSE(waitForMainWindow().isEmpty());
    for (const auto& file : left) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_EQ(fs::file_size(sources / "long.mp4"), sourceSize) << "the source is never touched";
}

} // namespace
