// The `tamsio` program itself on a real X server: its window, the hand-over of a second launch,
// what closing the window does with and without a tray, and the tray icon's popover.

#include <gtest/gtest.h>

#include <QHash>
#include <QProcess>
#include <QRect>
#include <QThread>

#include <algorithm>
#include <optional>

#include <X11/Xlib.h>

namespace {

// The test program itself runs offscreen; the app must use the X server.
QProcessEnvironment appEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    return environment;
}

void startApp(QProcess& process) {
    process.setProcessEnvironment(appEnvironment());
    process.start(TAMSIO_APP_PATH, {});
}

// The visible top-level window named "Tamsio", 0 when there is none.
unsigned long findMainWindow() {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", "^Tamsio$"});
    search.waitForFinished(10000);
    return search.readAllStandardOutput().split('\n').first().trimmed().toULong();
}

unsigned long waitForMainWindow(bool visible = true) {
    for (int polls = 0; polls < 100; ++polls) {
        const unsigned long window = findMainWindow();
        if ((window != 0) == visible) return window;
        QThread::msleep(100);
    }
    return 0;
}

// The app's visible windows of the given size range, as window ids with their geometry.
struct Placed {
    unsigned long window;
    QRect geometry;
};
QList<Placed> appWindows(int minimumSide, int maximumSide) {
    QList<Placed> found;
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--class", "tamsio"});
    search.waitForFinished(10000);
    for (const QByteArray& id : search.readAllStandardOutput().split('\n')) {
        if (id.trimmed().isEmpty()) continue;
        QProcess geometry;
        geometry.start("xdotool", {"getwindowgeometry", "--shell", QString::fromLatin1(id.trimmed())});
        geometry.waitForFinished(10000);
        QHash<QByteArray, int> values;
        for (const QByteArray& line : geometry.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> pair = line.split('=');
            if (pair.size() == 2) values.insert(pair[0], pair[1].toInt());
        }
        const QRect rect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
        if (std::min(rect.width(), rect.height()) >= minimumSide && std::max(rect.width(), rect.height()) <= maximumSide)
            found.append({id.trimmed().toULong(), rect});
    }
    return found;
}

// The tray icon the tray host embedded: the app's only small visible window.
std::optional<QRect> waitForTrayIcon() {
    for (int polls = 0; polls < 100; ++polls) {
        const QList<Placed> icons = appWindows(8, 64);
        if (!icons.isEmpty()) return icons.first().geometry;
        QThread::msleep(100);
    }
    return std::nullopt;
}

// The popover: the app's window of its fixed width, waited for until it is `shown` or gone.
std::optional<QRect> waitForPopover(bool shown = true) {
    for (int polls = 0; polls < 50; ++polls) {
        std::optional<QRect> found;
        for (const Placed& placed : appWindows(64, 2000))
            if (placed.geometry.width() == 306) found = placed.geometry;
        if (found.has_value() == shown) return found;
        QThread::msleep(100);
    }
    return shown ? std::nullopt : std::optional<QRect>(QRect());
}

void clickAt(const QPoint& point) {
    QProcess::execute("xdotool", {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

// What a window manager sends when the user clicks the close button.
void requestClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XCloseDisplay(display);
}

class EntryOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("DISPLAY")) GTEST_SKIP() << "needs an X server";
        app_.setProcessChannelMode(QProcess::ForwardedChannels);
        startApp(app_);
        ASSERT_TRUE(app_.waitForStarted());
    }
    void TearDown() override {
        for (QProcess* process : {&app_, &tray_}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(5000)) process->kill();
        }
    }

    // Starts the app again, after a tray host at the bottom of the screen; gives its main window.
    unsigned long restartWithTray() {
        app_.terminate();
        app_.waitForFinished(5000);
        tray_.start("trayer", {"--edge", "bottom", "--widthtype", "pixel", "--width", "120"});
        if (!tray_.waitForStarted()) return 0;
        QThread::msleep(500); // the tray takes its selection
        startApp(app_);
        return waitForMainWindow();
    }

    static QProcess::ProcessState afterAWhile(QProcess& process) {
        process.waitForFinished(1500);
        return process.state();
    }

    QProcess app_;
    QProcess tray_;
};

TEST_F(EntryOnX11, SecondLaunchHandsOverAndClosingWithoutATrayQuits) {
    const unsigned long window = waitForMainWindow();
    ASSERT_NE(window, 0u);

    QProcess second;
    startApp(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(afterAWhile(app_), QProcess::Running);

    requestClose(window);
    ASSERT_TRUE(app_.waitForFinished(10000)) << "a windowless app without a tray would be unreachable";
    EXPECT_EQ(app_.exitCode(), 0);
}

TEST_F(EntryOnX11, WithATrayTheAppStaysAndASecondLaunchBringsTheWindowBack) {
    const unsigned long window = restartWithTray();
    ASSERT_NE(window, 0u);

    requestClose(window);
    EXPECT_EQ(waitForMainWindow(false), 0u);
    EXPECT_EQ(afterAWhile(app_), QProcess::Running);

    QProcess second;
    startApp(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_NE(waitForMainWindow(), 0u);
}

TEST_F(EntryOnX11, TheTrayIconOpensThePopoverAlsoWithoutTheWindow) {
    const unsigned long window = restartWithTray();
    ASSERT_NE(window, 0u);
    const std::optional<QRect> icon = waitForTrayIcon();
    ASSERT_TRUE(icon) << "the tray shows no icon of the app";

    clickAt(icon->center());
    const std::optional<QRect> popover = waitForPopover();
    ASSERT_TRUE(popover) << "clicking the tray icon opened no popover";
    // On a bottom tray it opens above the icon, over it horizontally.
    EXPECT_LE(popover->bottom(), icon->top());
    EXPECT_LE(popover->left(), icon->center().x());
    EXPECT_GE(popover->right(), icon->center().x());

    // A click elsewhere closes it; with the main window closed the icon still reaches the app.
    clickAt({5, 5});
    EXPECT_FALSE(waitForPopover(false));
    requestClose(window);
    EXPECT_EQ(waitForMainWindow(false), 0u);
    EXPECT_EQ(afterAWhile(app_), QProcess::Running);
    clickAt(icon->center());
    EXPECT_TRUE(waitForPopover()) << "the tray icon stopped answering once the window closed";
}

} // namespace
