// The `tamsio` program itself on a real X server: its window, the hand-over of a second launch,
// and what closing the window does with and without a tray.

#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>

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
    app_.terminate();
    app_.waitForFinished(5000);
    tray_.start("trayer", {"--edge", "bottom", "--widthtype", "pixel", "--width", "120"});
    ASSERT_TRUE(tray_.waitForStarted());
    QThread::msleep(500); // the tray takes its selection
    startApp(app_);
    const unsigned long window = waitForMainWindow();
    ASSERT_NE(window, 0u);

    requestClose(window);
    EXPECT_EQ(waitForMainWindow(false), 0u);
    EXPECT_EQ(afterAWhile(app_), QProcess::Running);

    QProcess second;
    startApp(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_NE(waitForMainWindow(), 0u);
}

} // namespace
