#pragma once

#include <QColor>
#include <QImage>
#include <QMediaPlayer>
#include <QPointer>
#include <QWidget>

namespace TamsioMac {

// One player's picture, drawn by us from its video sink: letterboxed to fit, on a near-black
// ground, clipped to a rounded rectangle and outlined inside its edge. Drawing the frames
// ourselves lets widgets lie over the picture and lets a grab of the window include it.
// Several surfaces may show the same player.
class NativeVideoSurface final : public QWidget {
    Q_OBJECT
public:
    explicit NativeVideoSurface(QWidget* parent = nullptr);

    // The player must have a QVideoSink as its video output. Showing the same player again does
    // nothing.
    void setPlayer(QMediaPlayer* player);
    QMediaPlayer* player() const { return player_; }
    void setFrameShape(double cornerRadius, const QColor& outline);

    // The picture as last drawn; null before the first frame.
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void takeFrame();

    QPointer<QMediaPlayer> player_;
    QMetaObject::Connection frames_;
    QImage picture_;
    double cornerRadius_ = 0;
    QColor outline_;
};

} // namespace TamsioMac
