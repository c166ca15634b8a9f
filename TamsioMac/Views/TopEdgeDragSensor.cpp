/*
 * Keeps one borderless, always-on-top window over each screen's top-edge hot zone while armed, so
 * that a file drag from another program entering the zone is noticed. Each sensor reports a drag
 * that carries file URLs, then refuses it. The set hides every sensor at the first report and
 * signals once. On a desktop without translucent windows, each sensor paints a grab of the screen
 * taken when it was armed, so it looks absent.
 */
#include "TamsioMac/Views/TopEdgeDragSensor.h"

#include "TamsioMac/App/DropCollection.h"
#include "TamsioMac/Services/FloatingDropZoneController.h"
#include "TamsioMac/Views/FloatingPanel.h"

#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScreen>

namespace TamsioMac {

TopEdgeDragSensor::TopEdgeDragSensor()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint) {
    setObjectName(QStringLiteral("topEdgeDragSensor"));
    // Showing or raising the sensor must not take focus away from the program the drag comes from.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAcceptDrops(true);
    if (desktopShowsTranslucency()) setAttribute(Qt::WA_TranslucentBackground);
}

void TopEdgeDragSensor::cover(const QRect& zone, const QPixmap& behind) {
    behind_ = behind;
    setGeometry(zone);
    show();
    raise();
}

// Unseen: fully clear where windows may be translucent, else showing what lay behind it.
void TopEdgeDragSensor::paintEvent(QPaintEvent*) {
    // There is nothing to paint when the window is translucent or when no grab was taken.
    if (testAttribute(Qt::WA_TranslucentBackground) || behind_.isNull()) return;
    QPainter(this).drawPixmap(rect(), behind_);
}

void TopEdgeDragSensor::dragEnterEvent(QDragEnterEvent* event) {
    // A drag out of the app's own windows (a result, a recent item) is not another program's: it
    // would only bring an output back for another run.
    if (!event->source() && !droppedFileURLs(*event->mimeData()).isEmpty()) emit fileDragEntered();
    // Nothing is ever dropped here.
    event->ignore();
}

TopEdgeDragSensors::TopEdgeDragSensors(QObject* parent) : QObject(parent) {}

TopEdgeDragSensors::~TopEdgeDragSensors() {
    // Sensors have no parent. sensors_ holds guarded pointers, so a sensor that is already gone
    // yields null and the delete does nothing.
    for (const auto& sensor : sensors_) delete sensor.data();
}

void TopEdgeDragSensors::arm() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Sensors are only ever added: their count grows to the number of screens, and they are reused
    // on each arm.
    while (sensors_.size() < screens.size()) {
        auto* sensor = new TopEdgeDragSensor;
        // Every sensor is hidden before the signal, so one drag reports at most once per arm.
        connect(sensor, &TopEdgeDragSensor::fileDragEntered, this, [this] {
            disarm();
            emit fileDragReachedTopEdge();
        });
        sensors_.append(sensor);
    }
    const bool translucent = desktopShowsTranslucency();
    for (qsizetype index = 0; index < screens.size(); ++index) {
        const QRect zone = DropShelfRules::topEdgeHotZone(screens[index]->geometry());
        // grabWindow takes coordinates relative to the screen. For example, a zone at x 2400 on a
        // screen that starts at x 1920 is grabbed from x 480.
        const QRect local = zone.translated(-screens[index]->geometry().topLeft());
        // The grab is taken before this sensor is shown over the zone, so it holds what lies
        // behind the sensor.
        const QPixmap behind =
            translucent ? QPixmap() : screens[index]->grabWindow(0, local.x(), local.y(), local.width(), local.height());
        sensors_[index]->cover(zone, behind);
    }
    armed_ = true;
}

void TopEdgeDragSensors::disarm() {
    for (const auto& sensor : sensors_)
        if (sensor) sensor->hide();
    armed_ = false;
}

} // namespace TamsioMac
