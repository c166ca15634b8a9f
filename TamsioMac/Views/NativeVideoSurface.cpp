#include "TamsioMac/Views/NativeVideoSurface.h"

#include "TamsioMac/Views/Kit/KitPainting.h"

#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QVideoFrame>
#include <QVideoSink>

namespace TamsioMac {

namespace {

// The ground around a letterboxed picture.
const QColor surfaceGround = QColor::fromRgbF(0.03f, 0.04f, 0.05f);

} // namespace

NativeVideoSurface::NativeVideoSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void NativeVideoSurface::setPlayer(QMediaPlayer* player) {
    if (player == player_) return;
    disconnect(frames_);
    player_ = player;
    picture_ = QImage();
    if (player_ && player_->videoSink())
        frames_ = connect(player_->videoSink(), &QVideoSink::videoFrameChanged, this, &NativeVideoSurface::takeFrame);
    takeFrame();
}

void NativeVideoSurface::setFrameShape(double cornerRadius, const QColor& outline) {
    cornerRadius_ = cornerRadius;
    outline_ = outline;
    update();
}

void NativeVideoSurface::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Frames that came while hidden were not converted; catch up with the current one.
    takeFrame();
}

void NativeVideoSurface::takeFrame() {
    // A hidden surface (the other side of the toggle) skips the conversion of every frame.
    if (!isVisible() || !player_ || !player_->videoSink()) return;
    const QVideoFrame frame = player_->videoSink()->videoFrame();
    if (!frame.isValid()) return;
    picture_ = frame.toImage();
    update();
}

void NativeVideoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    painter.save();
    painter.setClipPath(roundedRectPath(bounds, cornerRadius_));
    painter.fillRect(bounds, surfaceGround);
    if (!picture_.isNull()) {
        // The whole picture, letterboxed in the middle.
        QSizeF fitted = QSizeF(picture_.size()).scaled(bounds.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), fitted);
        target.moveCenter(bounds.center());
        painter.drawImage(target, picture_);
    }
    painter.restore();
    if (outline_.isValid()) strokeRoundedRectInside(painter, bounds, cornerRadius_, outline_, 1);
}

} // namespace TamsioMac
