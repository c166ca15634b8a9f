// The floating panels on a real X server: the card and the shelf are override-redirect windows
// that never take focus, the card goes after six seconds unless the pointer rests on it, and the
// shelf answers `tamsio --toggle-shelf` and Alt pressed twice anywhere on the desktop.

#include "AppSupport/DragDriver.h"
#include "AppSupport/FakeServices.h"
#include "Fixtures/TemporaryFolder.h"
#include "TamsioMac/App/DelayScheduler.h"
#include "TamsioMac/Views/FloatingPanels.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QProcess>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>

using namespace TamsioMac;

namespace {

// Runs the event loop until `done` or the watchdog; whether `done` came.
bool waitUntil(const std::function<bool()>& done, int watchdogMs = 30'000) {
    QDeadlineTimer watchdog(watchdogMs);
    while (!done()) {
        if (watchdog.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

// Runs the event loop for `ms` milliseconds.
void spin(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30'000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

void xdotool(const QStringList& arguments) { run(QStringLiteral("xdotool"), arguments); }

bool isOverrideRedirect(unsigned long window) {
    return run(QStringLiteral("xwininfo"), {"-id", QString::number(window)})
        .contains(QStringLiteral("Override Redirect State: yes"));
}

// The viewable window of that exact name, 0 when there is none.
unsigned long viewableWindowNamed(const QString& name) {
    const QString found =
        run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", QLatin1Char('^') + name + QLatin1Char('$')});
    return found.split(QLatin1Char('\n')).first().trimmed().toULong();
}

// A window's place on the screen, as xwininfo reports it.
QRect screenRect(unsigned long window) {
    const QString info = run(QStringLiteral("xwininfo"), {"-id", QString::number(window)});
    const auto field = [&](const char* name) {
        const auto match = QRegularExpression(QLatin1String(name) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        return match.captured(1).toInt();
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
}

Window focusedWindow() {
    Display* display = XOpenDisplay(nullptr);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    XCloseDisplay(display);
    return focus;
}

ResultCardContent finishedClip() {
    ResultCardContent card;
    card.title = QStringLiteral("clip.mov");
    card.beforeBytes = 48'300'000;
    card.afterBytes = 9'600'000;
    card.detailText = QStringLiteral("HEVC · MP4");
    card.outputURL = QUrl::fromLocalFile(QStringLiteral("/tmp/clip_vesk.mp4"));
    return card;
}

TEST(FloatingPanelsOnX11, TheCardAppearsBottomRightWithoutFocusAndGoesUnlessHovered) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another window"));
    other.setGeometry(100, 100, 300, 200);
    other.show();
    ASSERT_TRUE(waitUntil([&] { return other.windowHandle() && other.windowHandle()->isExposed(); }));
    const auto otherWindow = Window(other.winId());
    xdotool({"windowfocus", "--sync", QString::number(otherWindow)});
    ASSERT_EQ(focusedWindow(), otherWindow);

    TimerScheduler scheduler;
    TamsioTest::RecordingFileViewer fileViewer;
    TamsioTest::RecordingAnalytics analytics;
    FloatingPanels panels(scheduler, fileViewer, analytics);
    panels.resultCard().show(finishedClip());
    auto* card = dynamic_cast<QWidget*>(panels.resultCard().panel());
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(waitUntil([&] { return viewableWindowNamed(card->windowTitle()) != 0; }));
    const unsigned long cardWindow = viewableWindowNamed(card->windowTitle());
    EXPECT_TRUE(isOverrideRedirect(cardWindow));
    // 20 from the right and 24 above the bottom of a 1440 × 900 screen with nothing on it.
    EXPECT_EQ(card->geometry().right() + 1, 1440 - 20);
    EXPECT_EQ(card->geometry().bottom() + 1, 900 - 24);
    spin(500);
    EXPECT_EQ(focusedWindow(), otherWindow) << "the card took the focus";

    // Unattended, it is gone a little after six seconds.
    EXPECT_TRUE(waitUntil([&] { return !card->isVisible(); }, 15'000));
    EXPECT_EQ(viewableWindowNamed(card->windowTitle()), 0u);

    // The pointer resting on it keeps it past six seconds; three seconds after it leaves, it goes.
    panels.resultCard().show(finishedClip());
    ASSERT_TRUE(waitUntil([&] { return viewableWindowNamed(card->windowTitle()) != 0; }));
    const QPoint middle = card->geometry().center();
    xdotool({"mousemove", "--sync", QString::number(middle.x()), QString::number(middle.y())});
    ASSERT_TRUE(waitUntil([&] { return panels.resultCard().isHovered(); }));
    spin(7000);
    EXPECT_TRUE(card->isVisible()) << "hovered for seven seconds";
    xdotool({"mousemove", "--sync", "10", "10"});
    ASSERT_TRUE(waitUntil([&] { return !panels.resultCard().isHovered(); }));
    spin(2000);
    EXPECT_TRUE(card->isVisible()) << "two seconds after the pointer left";
    EXPECT_TRUE(waitUntil([&] { return !card->isVisible(); }, 15'000));
    EXPECT_EQ(focusedWindow(), otherWindow);
}

// Starts the `tamsio` program on the test's X server as a person's session would.
void startApp(QProcess& app) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(TAMSIO_APP_PATH, {});
}

// The `tamsio` program on the X server, with its own drop shelf.
class ShelfOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("DISPLAY")) GTEST_SKIP() << "needs an X server";
        startApp(app_);
        ASSERT_TRUE(app_.waitForStarted());
        ASSERT_TRUE(waitUntil([] { return viewableWindowNamed(QStringLiteral("Tamsio")) != 0; }));
    }
    void TearDown() override {
        if (app_.state() == QProcess::NotRunning) return;
        app_.terminate();
        if (!app_.waitForFinished(5000)) app_.kill();
    }

    static unsigned long shelf() { return viewableWindowNamed(QStringLiteral("Tamsio drop shelf")); }
    // Waits for the shelf to come or go; whether it did.
    static bool shelfBecomes(bool shown) {
        return waitUntil([shown] { return (shelf() != 0) == shown; });
    }
    // Whether the shelf stays as it is for a second.
    static bool shelfStays(bool shown) {
        spin(1000);
        return (shelf() != 0) == shown;
    }
    void toggleFromASecondLaunch() {
        QProcess second;
        second.setProcessEnvironment(app_.processEnvironment());
        second.start(TAMSIO_APP_PATH, {QStringLiteral("--toggle-shelf")});
        ASSERT_TRUE(second.waitForFinished(30'000));
        EXPECT_EQ(second.exitCode(), 0);
    }

    QProcess app_;
};

TEST_F(ShelfOnX11, ASecondLaunchWithToggleShelfShowsAndHidesTheRunningAppsShelf) {
    toggleFromASecondLaunch();
    ASSERT_TRUE(shelfBecomes(true));
    EXPECT_TRUE(isOverrideRedirect(shelf()));
    EXPECT_EQ(app_.state(), QProcess::Running);
    toggleFromASecondLaunch();
    EXPECT_TRUE(shelfBecomes(false));
}

// A photo-like picture a person might drag from a file manager: grainy, so a PNG of it is large
// and any lossy result smaller.
QString writePicture(const std::filesystem::path& path) {
    QImage picture(900, 600, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 27);
            row[x] = qRgb((x / 4 + grain) & 255, (y / 3 + grain) & 255, (128 + grain * 3) & 255);
        }
    }
    const QString file = QString::fromStdString(path.string());
    picture.save(file, "PNG");
    return file;
}

TEST_F(ShelfOnX11, AFileDraggedToTheTopEdgeOpensTheShelfAndADropOnAZoneQueuesIt) {
    TamsioTest::TemporaryFolder folder;
    const QString picture = writePicture(folder / "Screenshot.png");
    const QPoint topEdge(720, 12);
    bool seenOpen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { seenOpen = seenOpen || shelf() != 0; });
    watch.start(150);

    // Released away from the shelf: it closes, and nothing is queued.
    EXPECT_NE(TamsioTest::dragFilesTo({picture}, QPoint(720, 600), QPoint(20, 700), {topEdge}),
              TamsioTest::DragOutcome::noSource);
    EXPECT_TRUE(seenOpen) << "the drag reached the top edge";
    EXPECT_TRUE(shelfBecomes(false)) << "released outside the shelf";

    // Dropped on the first zone, under 10 MB, of a 564-wide shelf centred 8 below the top.
    seenOpen = false;
    const QPoint fit10MB(720 - 282 + 6 + 14 + 60, 90);
    EXPECT_EQ(TamsioTest::dragFilesTo({picture}, fit10MB, QPoint(20, 700), {topEdge}),
              TamsioTest::DragOutcome::dropped);
    EXPECT_TRUE(seenOpen);
    EXPECT_TRUE(shelfBecomes(false)) << "a drop closes the shelf";

    // The file is compressed: its result lands beside it and the card announces it, bottom right.
    ASSERT_TRUE(waitUntil([] { return viewableWindowNamed(QStringLiteral("Tamsio result")) != 0; }, 120'000));
    const QRect card = screenRect(viewableWindowNamed(QStringLiteral("Tamsio result")));
    EXPECT_EQ(card.x() + card.width(), 1440 - 20);
    EXPECT_EQ(card.y() + card.height(), 900 - 24);
    EXPECT_TRUE(isOverrideRedirect(viewableWindowNamed(QStringLiteral("Tamsio result"))));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 2) << "the picture and its result";
    EXPECT_TRUE(waitUntil([] { return viewableWindowNamed(QStringLiteral("Tamsio result")) == 0; }, 20'000))
        << "the card goes by itself";
}

// The gesture is for other programs, as the drag and the release are: keys typed into Tamsio's own
// windows are its own business.
TEST_F(ShelfOnX11, AltPressedAloneTwiceQuicklyTogglesTheShelf) {
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    other.setGeometry(100, 100, 300, 200);
    other.show();
    ASSERT_TRUE(waitUntil([&] { return other.windowHandle() && other.windowHandle()->isExposed(); }));
    const auto focusOn = [](unsigned long window) { xdotool({"windowfocus", "--sync", QString::number(window)}); };
    focusOn(other.winId());
    spin(500); // the app's watch connects
    xdotool({"key", "--delay", "120", "alt", "alt"});
    ASSERT_TRUE(shelfBecomes(true));
    xdotool({"key", "--delay", "120", "alt", "alt"});
    ASSERT_TRUE(shelfBecomes(false));

    xdotool({"key", "--delay", "120", "shift+alt", "shift+alt"});
    EXPECT_TRUE(shelfStays(false)) << "Alt with Shift";
    xdotool({"key", "--delay", "600", "alt", "alt"});
    EXPECT_TRUE(shelfStays(false)) << "presses 0.6 s apart";
    xdotool({"key", "--delay", "120", "alt", "alt", "alt"});
    EXPECT_TRUE(shelfBecomes(true)) << "three presses: the first two toggle";
    EXPECT_TRUE(shelfStays(true)) << "three presses: the third starts a new pair";

    xdotool({"key", "Num_Lock"});
    xdotool({"key", "--delay", "120", "alt", "alt"});
    EXPECT_TRUE(shelfBecomes(false)) << "with Num Lock on";

    xdotool({"key", "Caps_Lock"});
    xdotool({"key", "--delay", "120", "alt", "alt"});
    EXPECT_TRUE(shelfStays(false)) << "with Caps Lock on";
    xdotool({"key", "Caps_Lock"});
    xdotool({"key", "--delay", "120", "alt", "alt"});
    EXPECT_TRUE(shelfBecomes(true)) << "with Caps Lock off again";

    focusOn(viewableWindowNamed(QStringLiteral("Tamsio")));
    spin(300);
    xdotool({"key", "--delay", "120", "alt", "alt"});
    EXPECT_TRUE(shelfStays(true)) << "typed into Tamsio's own window";
}

} // namespace

namespace {

// The tray item's popover on a desktop with a tray (trayer, an XEmbed tray): a file dragged from
// another program onto its drop card is taken, since the press that starts the drag no longer
// closes it; a click elsewhere afterwards does.
TEST(PopoverOnX11, AFileDraggedFromAnotherProgramOntoTheDropCardIsCompressed) {
    if (!qEnvironmentVariableIsSet("DISPLAY")) GTEST_SKIP() << "needs an X server";
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) GTEST_SKIP() << "needs trayer";
    QProcess tray;
    tray.start(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                                          "120", "--height", "24"});
    ASSERT_TRUE(tray.waitForStarted());
    ASSERT_TRUE(waitUntil([] { return viewableWindowNamed(QStringLiteral("panel")) != 0; }));

    QProcess app;
    startApp(app);
    ASSERT_TRUE(app.waitForStarted());
    const auto stop = [&] {
        for (QProcess* process : {&app, &tray}) {
            process->terminate();
            if (!process->waitForFinished(5000)) process->kill();
        }
    };

    // The tray icon: the small window of that name the tray holds, which only the whole tree shows.
    // The tray moves an icon it has just taken in: its place is read until it holds still inside
    // the tray, where a click reaches it.
    const QRegularExpression iconLine(
        QStringLiteral("\"Tamsio\": \\(\"tamsio\" \"Tamsio\"\\)\\s+(\\d+)x(\\d+)\\+\\S+\\s+\\+(-?\\d+)\\+(-?\\d+)"));
    const QRect trayArea = screenRect(viewableWindowNamed(QStringLiteral("panel")));
    const auto iconPlace = [&] {
        QRect icon;
        const QString tree = run(QStringLiteral("xwininfo"), {"-root", "-tree"});
        for (auto match = iconLine.globalMatch(tree); match.hasNext();) {
            const auto found = match.next();
            const QRect place(found.captured(3).toInt(), found.captured(4).toInt(), found.captured(1).toInt(),
                              found.captured(2).toInt());
            if (place.width() > 1 && place.width() <= 32 && place.height() <= 32) icon = place;
        }
        return icon;
    };
    QRect icon;
    waitUntil([&] {
        const QRect now = iconPlace();
        const bool still = !now.isEmpty() && now == icon && trayArea.contains(now);
        icon = now;
        if (!still) QThread::msleep(200);
        return still;
    });
    ASSERT_FALSE(icon.isEmpty()) << "no tray icon";
    ASSERT_TRUE(trayArea.contains(icon)) << "the icon is not in the tray";
    xdotool({"mousemove", "--sync", QString::number(icon.center().x()), QString::number(icon.center().y()), "click",
             "1"});
    const auto popover = [] { return viewableWindowNamed(QStringLiteral("Tamsio popover")); };
    ASSERT_TRUE(waitUntil([&] { return popover() != 0; }));
    const QRect shown = screenRect(popover());

    TamsioTest::TemporaryFolder folder;
    const QString picture = writePicture(folder / "Screenshot.png");
    // The drop card lies under the header, across the popover's width.
    const QPoint card(shown.center().x(), shown.top() + 80);
    EXPECT_EQ(TamsioTest::dragFilesTo({picture}, card, QPoint(20, 700)), TamsioTest::DragOutcome::dropped);
    EXPECT_NE(popover(), 0u) << "the popover closed under the drag";
    const auto results = [&] {
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
        return files;
    };
    EXPECT_TRUE(waitUntil([&] { return results() == 2; }, 120'000)) << "the picture and its result";

    xdotool({"mousemove", "--sync", "600", "500", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return popover() == 0; })) << "a click elsewhere closes it";
    stop();
}

} // namespace
