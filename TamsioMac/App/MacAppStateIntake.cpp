// Files and folders handed to the app become queued items.
#include "TamsioMac/App/MacAppState.h"

#include "TamsioMac/App/OutputPlacement.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/RawValueText.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace TamsioMac {

namespace {

constexpr int thumbnailPixelSize = 640;

QStringList openPanelExtensions() {
    QStringList extensions;
    for (const auto* set : {&supportedVideoExtensions(), &supportedImageExtensions(), &supportedPDFExtensions(),
                            &supportedAudioExtensions()})
        for (const QString& extension : *set) extensions.append(extension);
    extensions.sort();
    return extensions;
}

std::int64_t sizeOfFile(const QUrl& url) {
    const QFileInfo info(url.toLocalFile());
    return info.exists() ? info.size() : 0;
}

// A URL keeps a name's bytes as they are; its local path reads bytes that are not UTF-8 as U+FFFD
// and so names another file, or none. The engine refuses such names on purpose.
bool hasUTF8Path(const QUrl& url) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded =
        decoder(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    return !decoder.hasError();
}

} // namespace

void MacAppState::pickFilesInteractively() {
    const QList<QUrl> chosen = services_.openPanel->chooseFiles(openPanelExtensions());
    if (!chosen.isEmpty()) enqueueURLs(chosen);
}

void MacAppState::pickFolderInteractively() {
    const QList<QUrl> chosen = services_.openPanel->chooseFolder();
    if (!chosen.isEmpty()) enqueueURLs(chosen);
}

void MacAppState::enqueueURLs(const QList<QUrl>& urls, std::optional<DropPresetZone> overridePreset,
                              bool fromWatchFolder, bool fromClipboard, bool fromDropZone) {
    const MediaExpansion expanded = expandSupportedMediaFiles(urls);
    if (expanded.files.isEmpty()) {
        setBannerNotice(expanded.namesNotUTF8.isEmpty() ? localized(u"notice.no_supported_files")
                                                        : namesNotUTF8Notice(expanded.namesNotUTF8));
        return;
    }
    QList<QUuid> removed;
    qsizetype added = 0;
    for (const auto& [url, kind] : expanded.files) {
        if (!appendItem(url, kind, overridePreset, fromWatchFolder, fromClipboard, fromDropZone, removed)) break;
        ++added;
    }
    // One change for the whole batch: the views catch up once, however many files came.
    if (added > 0) emit itemsChanged();
    removeThumbnails(removed);
    QStringList notices;
    if (!expanded.namesNotUTF8.isEmpty()) notices.append(namesNotUTF8Notice(expanded.namesNotUTF8));
    if (added < expanded.files.size()) notices.append(queueFullNotice(expanded.files.size() - added));
    if (!notices.isEmpty()) setBannerNotice(notices.join(u' '));
    startQueueIfNeeded();
}

QString MacAppState::queueFullNotice(qsizetype leftOut) {
    return leftOut == 1 ? localized(u"notice.queue_full_one")
                        : localizedFormat(u"notice.queue_full", QString::number(leftOut));
}

QString MacAppState::namesNotUTF8Notice(const QStringList& names) {
    return names.size() == 1 ? localizedFormat(u"notice.name_not_utf8_one", names.front())
                             : localizedFormat(u"notice.names_not_utf8", QString::number(names.size()));
}

void MacAppState::enqueueFromDropZone(const QList<QUrl>& urls, DropPresetZone preset) {
    services_.analytics->track(QStringLiteral("drop_shelf_dropped"),
                               {{QStringLiteral("preset"), rawValueText(preset)},
                                {QStringLiteral("file_count"), static_cast<int>(urls.size())}});
    enqueueURLs(urls, preset, false, false, true);
}

MacAppState::MediaExpansion MacAppState::expandSupportedMediaFiles(const QList<QUrl>& urls) const {
    MediaExpansion found;
    for (const QUrl& url : urls) {
        // Only files on this machine: a remote or other URL never reaches the engine.
        if (!url.isLocalFile()) continue;
        if (!hasUTF8Path(url)) {
            if (detectMediaKind(url)) found.namesNotUTF8.append(url.fileName());
            continue;
        }
        const QFileInfo info(url.toLocalFile());
        if (!info.exists()) continue;
        if (!info.isDir()) {
            if (const auto kind = detectMediaKind(url)) found.files.append({url, *kind});
            continue;
        }
        // Without QDir::Hidden the walk neither lists hidden files nor descends into hidden folders.
        QDirIterator entries(info.filePath(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            if (isOutputFileName(entries.fileName())) continue;
            const QUrl entry = QUrl::fromLocalFile(path);
            if (const auto kind = detectMediaKind(entry)) found.files.append({entry, *kind});
        }
    }
    return found;
}

bool MacAppState::appendItem(const QUrl& url, MediaKind kind, std::optional<DropPresetZone> overridePreset,
                             bool fromWatchFolder, bool fromClipboard, bool fromDropZone, QList<QUuid>& removed) {
    if (!makeRoomForOneItem(removed)) return false;
    CompressionTaskItem item;
    item.sourceURL = url;
    item.mediaKind = kind;
    item.fileName = url.fileName();
    item.originalSizeBytes = sizeOfFile(url);
    item.overrideDropPreset = overridePreset;
    item.isFromWatchFolder = fromWatchFolder;
    item.isFromClipboard = fromClipboard;
    item.isFromDropZone = fromDropZone;
    const QUuid id = item.id;
    items_.prepend(std::move(item));
    requestThumbnail(id, url, kind);
    return true;
}

// A watched file taken again after its item failed, its writer perhaps not done then, runs again
// as that item instead of beside a failed copy of itself.
bool MacAppState::retakeFailedWatchedItem(const QUrl& url) {
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const CompressionTaskItem& item) {
        return item.isFromWatchFolder && item.sourceURL == url &&
               item.status.statusCase() == CompressionTaskItem::Status::Case::failed;
    });
    if (found == items_.end()) return false;
    found->originalSizeBytes = sizeOfFile(url);
    found->status = CompressionTaskItem::Status::queued();
    requestThumbnail(found->id, url, found->mediaKind);
    emit itemsChanged();
    startQueueIfNeeded();
    return true;
}

void MacAppState::requestThumbnail(const QUuid& id, const QUrl& url, MediaKind kind) {
    services_.thumbnails->thumbnail(url, kind, thumbnailPixelSize, this, [this, id](const QImage& thumbnail) {
        // A picture for an item that has left the list would never be removed again.
        if (thumbnail.isNull() || indexOfItem(id) < 0) return;
        thumbnails_.insert(id, thumbnail);
        emit thumbnailsChanged();
    });
}

// Only finished items make room, the oldest first. Work still to do is never dropped, nor a
// stopped item whose job is still out: its late end is still to be recorded.
bool MacAppState::makeRoomForOneItem(QList<QUuid>& removed) {
    if (items_.size() < maximumItems) return true;
    for (qsizetype index = items_.size() - 1; index >= 0; --index) {
        const CompressionTaskItem& item = items_[index];
        const auto status = item.status.statusCase();
        if (status == CompressionTaskItem::Status::Case::queued || status == CompressionTaskItem::Status::Case::running ||
            (activeJob_ && activeJob_->itemId == item.id))
            continue;
        removed.append(item.id);
        items_.removeAt(index);
        return true;
    }
    return false;
}

void MacAppState::removeThumbnails(const QList<QUuid>& ids) {
    bool changed = false;
    for (const QUuid& id : ids) changed |= thumbnails_.remove(id) > 0;
    if (changed) emit thumbnailsChanged();
}

qsizetype MacAppState::indexOfItem(const QUuid& id) const {
    const auto found = std::find_if(items_.cbegin(), items_.cend(), [&](const auto& item) { return item.id == id; });
    return found == items_.cend() ? -1 : found - items_.cbegin();
}

} // namespace TamsioMac
