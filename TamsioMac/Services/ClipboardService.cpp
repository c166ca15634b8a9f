#include "TamsioMac/Services/ClipboardService.h"

#include "TamsioMac/App/BackgroundWork.h"
#include "TamsioMac/App/OutputPlacement.h"

#include "VideoCore/Platform/PlatformError.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"
#include "VideoCore/Thumbnail/MediaThumbnailer.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QSaveFile>

#include <filesystem>
#include <limits>

namespace TamsioMac {

namespace {

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");
// How the GNOME and other file managers' paste reads a copied file.
const QString copiedFilesType = QStringLiteral("x-special/gnome-copied-files");
// The app's own outputs, and anything in a folder of the app's name (the fallback output folder
// under Downloads), are never taken.
const QString appFolderMarker = QStringLiteral("/Tamsio");
constexpr std::size_t temporaryNameUUIDCharacters = 6;
// Qt writes PNG quality 80 at zlib's level 1, the fastest that still compresses: measured on a
// 3-megapixel picture, 5 times faster than the default level for a file 17 % larger.
constexpr int fastPNGQuality = 80;

bool filterTakes(const ClipboardWatchFilter& filter, MediaKind kind) {
    switch (kind) {
    case MediaKind::video: return filter.videoFiles;
    case MediaKind::image: return filter.imageFiles;
    case MediaKind::pdf: return filter.pdfFiles;
    case MediaKind::audio: return filter.audioFiles;
    }
    return false;
}

std::filesystem::path localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The picture of an image file at its own size and upright, as PNG bytes; empty when it does not
// load. Decoded by the engine, so every type the app writes (HEIC included) loads.
QByteArray pngOf(const QUrl& url) {
    auto decoded = VideoCore::MediaThumbnailer::makeImageThumbnail(localPath(url.toLocalFile()),
                                                                   std::numeric_limits<int>::max());
    if (!decoded) return {};
    // An opaque picture is written without an alpha channel, a quarter smaller.
    bool opaque = true;
    for (std::size_t alpha = 3; alpha < decoded->pixels.size() && opaque; alpha += VideoCore::RGBAImage::bytesPerPixel)
        opaque = decoded->pixels[alpha] == 0xFF;
    QImage image(decoded->pixels.data(), decoded->width, decoded->height, decoded->bytesPerRow(),
                 opaque ? QImage::Format_RGBX8888 : QImage::Format_RGBA8888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(fastPNGQuality);
    if (!writer.write(image)) return {};
    return bytes;
}

QMimeData* fileData(const QUrl& url, const QByteArray& png) {
    auto* data = new QMimeData;
    data->setUrls({url});
    data->setData(copiedFilesType, "copy\n" + url.toEncoded());
    if (!png.isEmpty()) data->setData(pngType, png);
    return data;
}

} // namespace

ClipboardService::ClipboardService(QClipboard* clipboard, QString temporaryFolder, std::unique_ptr<RepeatingTimer> timer,
                                   QObject* parent)
    : QObject(parent), clipboard_(clipboard), temporaryFolder_(std::move(temporaryFolder)), timer_(std::move(timer)) {
    workers_.setMaxThreadCount(1);
    connect(clipboard_, &QClipboard::dataChanged, this, [this] { ++changeCount_; });
}

ClipboardService::~ClipboardService() {
    workers_.clear();
    workers_.waitForDone();
}

std::optional<QString> ClipboardService::watchingUnavailableReason() {
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("clipboard.watch_unavailable_wayland");
    return std::nullopt;
}

void ClipboardService::copyCompressedFile(const QUrl& url, MediaKind kind) {
    if (kind != MediaKind::image || !url.isLocalFile()) {
        write(fileData(url, {}));
        return;
    }
    // The picture is decoded and encoded away from the GUI thread; whatever reaches the clipboard
    // in the meantime (the user's own copy, or a later result) is newer and stays.
    const qint64 askedAt = changeCount_;
    const quint64 copy = ++imageCopies_;
    startBehindTheWindow(workers_, [this, url, askedAt, copy] {
        QByteArray png = pngOf(url);
        QMetaObject::invokeMethod(
            this,
            [this, url, askedAt, copy, png = std::move(png)] {
                if (copy == imageCopies_ && changeCount_ == askedAt) write(fileData(url, png));
            },
            Qt::QueuedConnection);
    });
}

void ClipboardService::write(QMimeData* data) {
    clipboard_->setMimeData(data, QClipboard::Clipboard);
    selfWrittenChangeCount_ = changeCount_;
    lastKnownChangeCount_ = changeCount_;
}

void ClipboardService::startMonitoring(DetectedMedia onDetectedMedia) {
    timer_->stop();
    lastKnownChangeCount_ = changeCount_;
    timer_->start(pollInterval, [this, onDetectedMedia = std::move(onDetectedMedia)] { pollClipboard(onDetectedMedia); });
}

void ClipboardService::stopMonitoring() { timer_->stop(); }

void ClipboardService::pollClipboard(const DetectedMedia& onDetectedMedia) {
    if (changeCount_ == lastKnownChangeCount_) return;
    lastKnownChangeCount_ = changeCount_;
    if (lastKnownChangeCount_ == selfWrittenChangeCount_) return;
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    if (!data) return;

    QList<QUrl> files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.append(url);
    if (files.size() == 1) {
        if (auto kind = detectMediaKind(files.front())) {
            if (takesFile(files.front(), *kind)) onDetectedMedia(files.front(), *kind);
            return;
        }
    }
    takeImageData(*data, onDetectedMedia);
}

bool ClipboardService::takesFile(const QUrl& url, MediaKind kind) const {
    if (!filterTakes(filter_, kind)) return false;
    const QString path = url.toLocalFile();
    if (isOutputFileName(url.fileName()) || path.contains(appFolderMarker)) return false;
    // Only a regular file itself: a link may lead anywhere, and a pipe or device is no media file.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile()) return false;
    return info.size() >= (kind == MediaKind::video ? minVideoFileBytes : minOtherFileBytes);
}

void ClipboardService::takeImageData(const QMimeData& data, const DetectedMedia& onDetectedMedia) {
    if (filter_.imageData && data.hasFormat(pngType)) {
        const QByteArray png = data.data(pngType);
        if (png.size() >= minPNGDataBytes) {
            if (auto file = saveTemporaryImage(QStringLiteral("Clipboard_Screenshot_"), QStringLiteral(".png"), png))
                onDetectedMedia(*file, MediaKind::image);
            return;
        }
    }
    if (filter_.tiffData && data.hasFormat(tiffType)) {
        const QByteArray tiff = data.data(tiffType);
        if (tiff.size() >= minTIFFDataBytes) {
            if (auto file = saveTemporaryImage(QStringLiteral("Clipboard_Image_"), QStringLiteral(".tiff"), tiff))
                onDetectedMedia(*file, MediaKind::image);
        }
    }
}

std::optional<QUrl> ClipboardService::saveTemporaryImage(const QString& prefix, const QString& extension,
                                                         const QByteArray& bytes) {
    if (temporaryFolder_.isEmpty()) return std::nullopt;
    try {
        // The name is claimed exclusively first, so no other file is ever replaced; the bytes then
        // replace the empty file in one rename, so nobody reads half a picture.
        auto claimed = VideoCore::createUniqueFile(localPath(temporaryFolder_), prefix.toStdString(),
                                                   temporaryNameUUIDCharacters, extension.toStdString());
        const QString path = QFile::decodeName(claimed.c_str());
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
            // A whole picture now, the source of an item: no partial file to remove.
            VideoCore::forgetTemporaryFile(claimed);
            return QUrl::fromLocalFile(path);
        }
        QFile::remove(path);
    } catch (const VideoCore::PlatformError&) {
    }
    return std::nullopt;
}

} // namespace TamsioMac
