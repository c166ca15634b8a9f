/*
 * Drives a real file drag under X. It starts the drag-source program as a child process and waits
 * until its window is found by title. It then moves and presses the pointer through xdotool,
 * pumping this program's own event loop after each step so both processes can answer the X
 * messages. The outcome is read from the one line the source prints. Every return after the child
 * has started goes through `finish`, which stops the child before the result is handed back.
 */
#include "AppSupport/DragDriver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

namespace TamsioTest {

namespace {

// Runs the event loop for `milliseconds`, giving every X client time to answer the drag's messages.
void pump(int milliseconds) {
    // Runs in 10 ms slices of event processing with 5 ms sleeps until the deadline passes, so
    // pump(100) gives roughly seven rounds.
    QDeadlineTimer until(milliseconds);
    while (!until.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// True only when xdotool ended within 10 s, normally and with exit code 0; the callers in this
// file do not look at the result.
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The name pattern is anchored at both ends, so only an exact title matches. The first output line
// is taken, and an empty answer converts to 0, which the caller reads as "not shown yet".
unsigned long findWindow(const QString& title) {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^" + title + "$"});
    search.waitForFinished(10'000);
    return search.readAllStandardOutput().split('\n').first().trimmed().toULong();
}

void moveTo(QPoint point) { xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())}); }

} // namespace

// The test main forces the offscreen platform unless built for X11, so the variable is removed
// here to let the child open a window on the real display.
DragOutcome dragFilesTo(const QStringList& files, QPoint target, QPoint sourceAt, const QList<QPoint>& via) {
    QProcess source;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    source.setProcessEnvironment(environment);
    // Separate channels keep anything the child writes to stderr out of the stdout line read at
    // the end.
    source.setProcessChannelMode(QProcess::SeparateChannels);
    source.start(QStringLiteral(TAMSIO_DRAG_SOURCE_PATH),
                 QStringList{"--at", QStringLiteral("%1,%2").arg(sourceAt.x()).arg(sourceAt.y())} + files);
    // Asks the child to quit and kills it if it is still running after 5 s, so no source outlives
    // the call.
    const auto finish = [&](DragOutcome outcome) {
        source.terminate();
        if (!source.waitForFinished(5'000)) source.kill();
        return outcome;
    };
    if (!source.waitForStarted(10'000)) return DragOutcome::noSource;

    QDeadlineTimer showing(30'000);
    while (findWindow(QStringLiteral("Drag source")) == 0) {
        if (showing.hasExpired()) return finish(DragOutcome::noSource);
        pump(100);
    }
    pump(200);

    // Press inside the window, leave the drag distance behind, then glide so that every window on
    // the way sees the drag enter and move, as it would under a hand.
    const QPoint start = sourceAt + QPoint(80, 60);
    // The press point lies inside the 160 × 120 window: with the default sourceAt (20, 700) it is
    // (100, 760). The later 30-pixel move to the right is what should carry it past the source's
    // start-drag distance.
    moveTo(start);
    pump(100);
    xdotool({"mousedown", "1"});
    pump(100);
    moveTo(start + QPoint(30, 0));
    pump(200);
    // Each leg is cut into 8 moves, so a 400-pixel leg advances 50 pixels per move. The first leg
    // is measured from `start`, not from the point 30 pixels to its right.
    constexpr int steps = 8;
    QPoint from = start;
    for (const QPoint& to : via + QList{target}) {
        for (int step = 1; step <= steps; ++step) {
            moveTo(from + (to - from) * step / steps);
            pump(100);
        }
        // Time for whatever the drag made appear there.
        if (to != target) pump(600);
        from = to;
    }
    // A one-pixel nudge away from the target and back gives the target a final move at the exact
    // release point before the button goes up.
    moveTo(target + QPoint(1, 1));
    pump(300);
    moveTo(target);
    pump(300);
    xdotool({"mouseup", "1"});

    // The source prints only after its drag has ended, so no line within 30 s counts as a drag
    // that never finished.
    QDeadlineTimer ending(30'000);
    while (!source.canReadLine()) {
        if (ending.hasExpired()) return finish(DragOutcome::noEnd);
        pump(50);
    }
    const QByteArray line = source.readLine().trimmed();
    // Any line other than "dropped" is reported as ignored.
    return finish(line == "dropped" ? DragOutcome::dropped : DragOutcome::ignored);
}

} // namespace TamsioTest
