// The `tamsio` program on a real X server takes files dragged onto its window from another
// program, as from a file manager, and their results come out beside them.

#include "AppSupport/DragDriver.h"
#include "Fixtures/AudioFixtures.h"
#include "Fixtures/ImageFixtures.h"
#include "Fixtures/PDFFixtures.h"
#include "Fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QThread>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace TamsioTest;

// The geometry of the visible window named "Tamsio", empty while there is none.
QRect mainWindowGeometry() {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", "^Tamsio$", "getwindowgeometry", "--shell"});
    search.waitForFinished(10'000);
    QRect geometry;
    for (const QByteArray& line : search.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() != 2) continue;
        const int value = pair[1].toInt();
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
    environment.remove("QT_QPA_PLATFORM");
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(TAMSIO_APP_PATH, {});
    ASSERT_TRUE(app.waitForStarted());
    const auto stopApp = [&] {
        app.terminate();
        if (!app.waitForFinished(10'000)) app.kill();
    };

    QRect window;
    for (QDeadlineTimer showing(30'000); window.isEmpty() && !showing.hasExpired(); QThread::msleep(100))
        window = mainWindowGeometry();
    ASSERT_FALSE(window.isEmpty()) << "the main window never showed";

    QStringList files;
    for (const char* name : {"photo.jpg", "deck.pdf", "voice.wav"}) files << QString::fromStdString((folder / name).string());
    // Below the window, so the glide onto it starts outside.
    const QPoint source(window.left() + 20, window.bottom() + 40);
    EXPECT_EQ(dragFilesTo(files, window.center(), source), DragOutcome::dropped);

    const fs::path outputs[] = {folder / "photo_vesk.jpg", folder / "deck_vesk.pdf", folder / "voice_vesk.m4a"};
    const auto allThere = [&] {
        for (const auto& output : outputs)
            if (!fs::exists(output)) return false;
        return true;
    };
    for (QDeadlineTimer working(180'000); !allThere() && !working.hasExpired(); QThread::msleep(200)) {
    }
    for (const auto& output : outputs) EXPECT_TRUE(fs::exists(output)) << output;
    for (const char* name : {"photo.jpg", "deck.pdf", "voice.wav"}) EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_EQ(app.state(), QProcess::Running);
    stopApp();
}

} // namespace
