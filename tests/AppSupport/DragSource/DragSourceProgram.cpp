// A stand-in for a file manager in the X server tests: started with file paths, it shows a small
// window titled "Drag source"; a press-and-drag that starts on it (xdotool mousedown, a move of
// more than the drag distance, a move to the target, mouseup) drags those files as a uri-list.
// Each finished drag prints one line: "dropped" when a target took the files, else "ignored".
// The window sits at the screen's top-left corner unless --at X,Y places it elsewhere.

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> files) : files_(std::move(files)) {
        setWindowTitle(QStringLiteral("Drag source"));
        setFixedSize(160, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x3a, 0x6e, 0xa5));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1 file(s)").arg(files_.size()));
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) pressedAt_ = event->position().toPoint();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || pressedAt_.isNull()) return;
        if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
        pressedAt_ = {};
        auto* mime = new QMimeData;
        mime->setUrls(files_);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("%s\n", result == Qt::IgnoreAction ? "ignored" : "dropped");
        std::fflush(stdout);
    }

private:
    QList<QUrl> files_;
    QPoint pressedAt_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    QPoint at(0, 0);
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--at")) {
        const QStringList xy = arguments.at(1).split(QLatin1Char(','));
        if (xy.size() == 2) at = QPoint(xy.at(0).toInt(), xy.at(1).toInt());
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: drag-source [--at X,Y] FILE...\n");
        return 2;
    }
    QList<QUrl> files;
    for (const QString& path : arguments) files.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));

    DragSource window(files);
    window.move(at);
    window.show();
    return QApplication::exec();
}
