/*
 * Draws one media player's current video frame into the widget and converts frames to images on a
 * worker thread. `setPlayer` connects the player's sink to `takeFrame`, which keeps only the
 * newest frame and starts `convertWaitingFrame` when no conversion is running. The worker's image
 * comes back as a queued call to `showPicture`. `showPicture` drops images that belong to an
 * earlier player by their generation, then starts on any frame that arrived meanwhile.
 * `paintEvent` letterboxes the last image inside a rounded clip.
 */
#include "TamsioMac/Views/NativeVideoSurface.h"

#include "TamsioMac/Views/Kit/KitPainting.h"

#include <QCoreApplication>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QVideoFrame>
#include <QVideoSink>

#include <utility>

namespace TamsioMac {

namespace {

// The ground around a letterboxed picture.
const QColor surfaceGround = QColor::fromRgbF(0.03f, 0.04f, 0.05f);

} // namespace

// One thread is enough, since `converting_` never lets two conversions run at once.
NativeVideoSurface::NativeVideoSurface(QWidget* parent) : QWidget(parent) { converter_.setMaxThreadCount(1); }

// Blocks until a running conversion ends. Its queued callback may still run afterwards, but then
// the QPointer is null and nothing is touched.
NativeVideoSurface::~NativeVideoSurface() { converter_.waitForDone(); }

void NativeVideoSurface::setPlayer(QMediaPlayer* player) {
    if (player == player_) return;
    disconnect(frames_);
    player_ = player;
    // A conversion still running for the old player keeps `converting_` set. Its image comes back
    // with the old generation and only clears that flag.
    ++generation_;
    picture_ = QImage();
    waitingFrame_ = QVideoFrame();
    if (player_ && player_->videoSink())
        frames_ = connect(player_->videoSink(), &QVideoSink::videoFrameChanged, this, &NativeVideoSurface::takeFrame);
    // Shows the new player's current frame at once instead of waiting for its next change. With a
    // null player it returns early and only the ground is painted.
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
    waitingFrame_ = player_->videoSink()->videoFrame();
    // While a conversion runs, each newer frame overwrites `waitingFrame_`, so only the latest one
    // is converted when the worker finishes.
    if (waitingFrame_.isValid() && !converting_) convertWaitingFrame();
}

void NativeVideoSurface::convertWaitingFrame() {
    converting_ = true;
    const QPointer<NativeVideoSurface> surface(this);
    // `std::exchange` empties `waitingFrame_`, so `showPicture` converts again only if a newer
    // frame has arrived by then.
    converter_.start([surface, generation = generation_, frame = std::exchange(waitingFrame_, QVideoFrame())] {
        const QImage picture = frame.toImage();
        // Queued on the application object so `showPicture` runs on the GUI thread. The surface
        // may be gone by then, hence the QPointer check.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [surface, generation, picture] {
                if (surface) surface->showPicture(generation, picture);
            },
            Qt::QueuedConnection);
    });
}

void NativeVideoSurface::showPicture(quint64 generation, const QImage& picture) {
    // The flag is cleared even for a stale generation, otherwise no later frame could ever start
    // converting.
    converting_ = false;
    if (generation == generation_) {
        picture_ = picture;
        update();
    }
    if (waitingFrame_.isValid()) convertWaitingFrame();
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
    // Drawn after the clip is lifted. An invalid colour, the default, draws no outline.
    if (outline_.isValid()) strokeRoundedRectInside(painter, bounds, cornerRadius_, outline_, 1);
}

} // namespace TamsioMac
