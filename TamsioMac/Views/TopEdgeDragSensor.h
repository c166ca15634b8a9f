#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace TamsioMac {

// A window over a screen's top-edge hot zone, put up while some program drags: the drag protocol
// tells a window under the pointer what is dragged, which nothing else does.
class TopEdgeDragSensor final : public QWidget {
    Q_OBJECT
public:
    TopEdgeDragSensor();
    void cover(const QRect& zone, const QPixmap& behind);

signals:
    void fileDragEntered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    QPixmap behind_;
};

// The sensors of every screen.
class TopEdgeDragSensors final : public QObject {
    Q_OBJECT
public:
    explicit TopEdgeDragSensors(QObject* parent = nullptr);
    ~TopEdgeDragSensors() override;

    // Puts a sensor over the hot zone of each screen.
    void arm();
    // Takes them away, so they never stand between a drag and a panel.
    void disarm();
    bool isArmed() const { return armed_; }

signals:
    // A drag holding a local file reached the top edge of a screen.
    void fileDragReachedTopEdge();

private:
    QList<QPointer<TopEdgeDragSensor>> sensors_;
    bool armed_ = false;
};

} // namespace TamsioMac
