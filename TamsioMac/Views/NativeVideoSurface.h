#pragma once

#include <QColor>
#include <QImage>
#include <QMediaPlayer>
#include <QPointer>
#include <QThreadPool>
#include <QVideoFrame>
#include <QWidget>

namespace TamsioMac {

// One player's picture, drawn by us from its video sink: letterboxed to fit, on a near-black
// ground, clipped to a rounded rectangle and outlined inside its edge. Drawing the frames
// ourselves lets widgets lie over the picture and lets a grab of the window include it.
// Several surfaces may show the same player. Frames are turned into pictures on a worker thread
// of the surface's own, the newest frame first; frames that come meanwhile are skipped.
class NativeVideoSurface final : public QWidget {
    Q_OBJECT
public:
    explicit NativeVideoSurface(QWidget* parent = nullptr);
    ~NativeVideoSurface() override;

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
    void convertWaitingFrame();
    void showPicture(quint64 generation, const QImage& picture);

    QPointer<QMediaPlayer> player_;
    QMetaObject::Connection frames_;
    QImage picture_;
    QVideoFrame waitingFrame_;
    bool converting_ = false;
    // Bumped with each new player, so a picture of the one before is never shown.
    quint64 generation_ = 0;
    QThreadPool converter_;
    double cornerRadius_ = 0;
    QColor outline_;
};

} // namespace TamsioMac
