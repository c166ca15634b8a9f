#pragma once

#include "TamsioMac/App/ThumbnailProviding.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

namespace TamsioMac {

// The small pictures that stand for queue items: a scaled-down image, page 1 of a PDF document,
// an early video frame, or a drawn waveform for a sound file. Pictures are made on worker threads
// by the engine's own decoders; the cache (the last 140 pictures, keyed by path and size) is read
// and written on the GUI thread only. A second request for the same path and size is answered
// from the cache without touching the file, even after the file has changed or gone; a failed
// request is not remembered, so a later one tries again.
class ThumbnailService final : public QObject, public ThumbnailProviding {
    Q_OBJECT
public:
    static constexpr int cacheCountLimit = 140;

    // The one instance of the app, made on first use (on the GUI thread, once the application
    // exists) and kept until the application ends.
    static ThumbnailService& shared();

    // `workerThreads` pictures are made at once.
    explicit ThumbnailService(int workerThreads = QThread::idealThreadCount(), QObject* parent = nullptr);
    // Waits for pictures still being made; their answers are dropped.
    ~ThumbnailService() override;

    void thumbnail(const QUrl& url, MediaKind kind, int maxPixelSize, const QObject* context,
                   Completion completion) override;
    QList<QImage> takeCachedPictures() override;

    // The picture that stands for every sound file at this size: bars of a stylised waveform on a
    // dark gradient, min(N, 480) pixels wide and 0.65 times that high. Null for a size below 1.
    static QImage makeAudioArtworkOrWaveform(int maxPixelSize);

private:
    static QString cacheKey(const QUrl& url, int maxPixelSize);
    // Runs on a worker thread.
    static QImage makeThumbnail(const QUrl& url, MediaKind kind, int maxPixelSize);

    QCache<QString, QImage> cache_;
    QThreadPool workers_;
};

} // namespace TamsioMac
