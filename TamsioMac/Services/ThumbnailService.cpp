#include "TamsioMac/Services/ThumbnailService.h"

#include "TamsioMac/App/BackgroundWork.h"
#include "VideoCore/Thumbnail/MediaThumbnailer.h"

#include <QCoreApplication>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace TamsioMac {

namespace {

// The waveform placeholder's geometry and colours.
constexpr int maxWaveformWidth = 480;
constexpr double waveformAspect = 0.65;
constexpr int waveformBars = 26;
constexpr double barInset = 30;
constexpr double barWidthOfStep = 0.45;
constexpr double minBarWidth = 3;
constexpr double minBarHeight = 14;
constexpr double barCornerRadius = 3;
const QColor gradientStart = QColor::fromRgbF(0.08f, 0.14f, 0.16f);
const QColor gradientEnd = QColor::fromRgbF(0.04f, 0.06f, 0.08f);
const QColor barColour = QColor::fromRgbF(0.08f, 0.85f, 0.60f, 0.85f);

std::filesystem::path localPath(const QUrl& url) {
    return std::filesystem::path(QFile::encodeName(url.toLocalFile()).toStdString());
}

// The engine's pixels, converted once (here, off the GUI thread) to the format the painter draws
// fastest.
QImage drawable(std::optional<VideoCore::RGBAImage> image) {
    if (!image) return {};
    QImage wrapped(image->pixels.data(), image->width, image->height, image->bytesPerRow(), QImage::Format_RGBA8888);
    return wrapped.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

ThumbnailService& ThumbnailService::shared() {
    // Owned by the application, so it ends (waiting for its workers) before Qt does. Half the cores:
    // each decode runs the image library's own threads too, and the jobs share the cores. On eight
    // CPUs, four drew the 200 thumbnails of a drop as fast as eight, and the window waited half as
    // long for the heap that all the app's threads share.
    static QPointer<ThumbnailService> instance = [] {
        auto* made = new ThumbnailService(std::max(2, QThread::idealThreadCount() / 2), qApp);
        // At start, while nothing is asked yet: the first drop then makes no thread.
        startThreadsAhead(made->workers_);
        return made;
    }();
    return *instance;
}

ThumbnailService::ThumbnailService(int workerThreads, QObject* parent) : QObject(parent), cache_(cacheCountLimit) {
    workers_.setMaxThreadCount(std::max(workerThreads, 1));
}

ThumbnailService::~ThumbnailService() {
    workers_.clear();
    workers_.waitForDone();
}

QList<QImage> ThumbnailService::takeCachedPictures() {
    QList<QImage> taken;
    taken.reserve(cache_.size());
    for (const QString& key : cache_.keys()) {
        std::unique_ptr<QImage> picture(cache_.take(key));
        taken.append(std::move(*picture));
    }
    return taken;
}

QString ThumbnailService::cacheKey(const QUrl& url, int maxPixelSize) {
    return url.path() + QLatin1Char('|') + QString::number(maxPixelSize);
}

void ThumbnailService::thumbnail(const QUrl& url, MediaKind kind, int maxPixelSize, const QObject* context,
                                 Completion completion) {
    QPointer<const QObject> receiver(context);
    const QString key = cacheKey(url, maxPixelSize);
    if (const QImage* cached = cache_.object(key)) {
        QMetaObject::invokeMethod(
            this,
            [receiver, image = *cached, completion = std::move(completion)] {
                if (receiver) completion(image);
            },
            Qt::QueuedConnection);
        return;
    }
    // The service waits for its workers before it goes, so a worker always has it to hand over
    // to; an answer still queued when it goes is dropped with it.
    startBehindTheWindow(workers_, [this, receiver, url, kind, maxPixelSize, key, completion = std::move(completion)]() mutable {
        QImage image = makeThumbnail(url, kind, maxPixelSize);
        QMetaObject::invokeMethod(
            this,
            [this, receiver, key, image = std::move(image), completion = std::move(completion)] {
                if (!image.isNull()) cache_.insert(key, new QImage(image));
                if (receiver) completion(image);
            },
            Qt::QueuedConnection);
    });
}

QImage ThumbnailService::makeThumbnail(const QUrl& url, MediaKind kind, int maxPixelSize) {
    using VideoCore::MediaThumbnailer;
    if (kind == MediaKind::audio) return makeAudioArtworkOrWaveform(maxPixelSize);
    if (!url.isLocalFile()) return {};
    const auto path = localPath(url);
    switch (kind) {
    case MediaKind::image: return drawable(MediaThumbnailer::makeImageThumbnail(path, maxPixelSize));
    case MediaKind::pdf: return drawable(MediaThumbnailer::makePDFThumbnail(path, maxPixelSize));
    case MediaKind::video: return drawable(MediaThumbnailer::makeVideoThumbnail(path, maxPixelSize));
    case MediaKind::audio: break;
    }
    return {};
}

QImage ThumbnailService::makeAudioArtworkOrWaveform(int maxPixelSize) {
    const int width = std::min(maxPixelSize, maxWaveformWidth);
    const int height = static_cast<int>(waveformAspect * width);
    if (width < 1 || height < 1) return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Down and to the right at 45 degrees, from the top-left corner to the line through the
    // bottom-right one.
    const double reach = (width + height) / 2.0;
    QLinearGradient background(0, 0, reach, reach);
    background.setColorAt(0, gradientStart);
    background.setColorAt(1, gradientEnd);
    painter.fillRect(QRectF(0, 0, width, height), background);

    const double step = (width - 2 * barInset) / waveformBars;
    const double barWidth = std::max(barWidthOfStep * step, minBarWidth);
    painter.setPen(Qt::NoPen);
    painter.setBrush(barColour);
    for (int i = 0; i < waveformBars; ++i) {
        const double level = (std::sin(0.65 * i) * 0.5 + 0.5) * 0.75 + 0.25;
        const double barHeight = std::max(0.48 * height * level, minBarHeight);
        painter.drawRoundedRect(QRectF(barInset + i * step, (height - barHeight) / 2, barWidth, barHeight),
                                barCornerRadius, barCornerRadius);
    }
    return image;
}

} // namespace TamsioMac
