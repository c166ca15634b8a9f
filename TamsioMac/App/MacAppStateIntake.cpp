// Files and folders handed to the app become queued items.
#include "TamsioMac/App/MacAppState.h"

#include "TamsioMac/App/OutputPlacement.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/RawValueText.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QStringDecoder>


namespace TamsioMac {

namespace {

QStringList openPanelExtensions() {
    QStringList extensions;
    for (const auto* set : {&supportedVideoExtensions(), &supportedImageExtensions(), &supportedPDFExtensions(),
                            &supportedAudioExtensions()})
        for (const QString& extension : *set) extensions.append(extension);
    extensions.sort();
    return extensions;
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
    const qsizetype added = queue_.add(expanded.files, {overridePreset, fromWatchFolder, fromClipboard, fromDropZone});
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
        // One stat answers both: asked first whether it exists, Qt checks that with a call of its own.
        const QFileInfo info(url.toLocalFile());
        if (!info.isDir()) {
            if (info.exists())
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

} // namespace TamsioMac
