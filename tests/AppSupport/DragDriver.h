#pragma once

#include <QList>
#include <QPoint>
#include <QStringList>

namespace TamsioTest {

// How a drag driven by dragFilesTo ended.
enum class DragOutcome {
    noSource,  // the drag-source window never showed
    noEnd,     // the drag never finished (watchdog)
    ignored,   // no window under the release point took the files
    dropped,   // a window took the files
};

// Drags `files` as a person would with a file manager: the drag-source program shows its window
// at `sourceAt` (screen coordinates); xdotool presses on it, moves past the drag distance, glides
// to `target` (screen coordinates), by way of each point of `via` in turn, and releases. The test's own event loop runs meanwhile, so a
// window of the test program itself can be the target. Needs a real X server.
DragOutcome dragFilesTo(const QStringList& files, QPoint target, QPoint sourceAt = QPoint(20, 700),
                        const QList<QPoint>& via = {});

} // namespace TamsioTest
