// The drag driver every drop test on the X server relies on: a window of this program takes the
// files dragged from the drag-source program, and a release over no window drops nothing.

#include "AppSupport/DragDriver.h"
#include "Fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

using namespace TamsioTest;

namespace {

class DropTarget : public QWidget {
public:
    DropTarget() {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("Drop target"));
        setGeometry(600, 200, 300, 200);
    }
    QList<QList<QUrl>> drops;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        drops.append(event->mimeData()->urls());
        event->acceptProposedAction();
    }
};

TEST(DragAndDropOnX11, FilesDraggedFromAnotherProgramArriveAsOneDrop) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TemporaryFolder folder;
    QStringList files;
    for (const char* name : {"one.jpg", "two words.png", "three.pdf"}) {
        writeFile(folder / name, "x");
        files.append(QString::fromStdString((folder / name).string()));
    }
    DropTarget target;
    target.show();

    EXPECT_EQ(dragFilesTo(files, target.geometry().center()), DragOutcome::dropped);
    ASSERT_EQ(target.drops.size(), 1);
    QStringList dropped;
    for (const QUrl& url : target.drops.first()) dropped.append(url.toLocalFile());
    EXPECT_EQ(dropped, files);

    EXPECT_EQ(dragFilesTo(files, QPoint(1200, 100)), DragOutcome::ignored) << "nothing lies there to take them";
    EXPECT_EQ(target.drops.size(), 1);
}

} // namespace
