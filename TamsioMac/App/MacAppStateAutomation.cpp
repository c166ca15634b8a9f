// The five-second preview of a finished video, and the three automations that feed intake by
// themselves: the screenshot folder, a folder of the user's choice and the clipboard.
#include "TamsioMac/App/MacAppState.h"

#include "TamsioMac/App/PreviewRequest.h"
#include "TamsioMac/Models/AppStrings.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <utility>

namespace TamsioMac {

namespace {

const QString automationEvent = QStringLiteral("automation_toggled");

QVariantMap toggled(const QString& feature, bool enabled) {
    return {{QStringLiteral("feature"), feature}, {QStringLiteral("enabled"), enabled}};
}

QString folderName(const std::optional<QUrl>& folder) {
    return folder ? QFileInfo(QDir::cleanPath(folder->toLocalFile())).fileName() : QString();
}

} // namespace

void MacAppState::runFiveSecondPreview(const CompressionTaskItem& item) {
    if (item.mediaKind != MediaKind::video || isGeneratingPreview_) return;
    services_.analytics->track(QStringLiteral("preview_5s_opened"));
    setIsGeneratingPreview(true);

    const VideoCore::CompressionRequest request = fiveSecondPreviewRequest(requestSettings());
    const QPointer<MacAppState> state(this);
    jobThreads().start([state, item, request, compressor = videoCompressor_] {
        std::optional<VideoCore::CompressionResult> result;
        QString error;
        try {
            const auto sourcePath = filePath(item.sourceURL);
            const auto source = holdJobSource(sourcePath);
            result = compressor.compress(sourcePath, request);
            // A finished preview is shown from where it lies: no partial file to remove.
            VideoCore::forgetTemporaryFile(result->outputURL);
        } catch (const std::exception& e) {
            error = failureDescription(e, filePath(item.sourceURL));
        } catch (...) {
            error = QStringLiteral("Unknown error");
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state, item, result = std::move(result), error] {
                if (!state) return;
                if (result)
                    state->setActiveSheet(ActiveMacSheet::comparePreview(
                        {item.sourceURL, fileURL(result->outputURL), item.fileName, result->originalSizeBytes,
                         result->compressedSizeBytes}));
                else
                    state->setBannerNotice(error);
                state->setIsGeneratingPreview(false);
            },
            Qt::QueuedConnection);
    });
}

std::function<void(const QUrl&, MediaKind)> MacAppState::newMediaCallback(bool fromClipboard) {
    // The kind found by the service is not passed on: intake finds it again from the name.
    return [state = QPointer<MacAppState>(this), fromClipboard](const QUrl& url, MediaKind) {
        if (state) state->takeInFoundFileSoon(url, fromClipboard);
    };
}

// Thousands of files moved into a watched folder become stable within one turn of the event
// loop: they are taken in together once the turn is done, as one change of the items.
void MacAppState::takeInFoundFileSoon(const QUrl& url, bool fromClipboard) {
    if (foundFiles_.isEmpty())
        QMetaObject::invokeMethod(this, &MacAppState::takeInFoundFiles, Qt::QueuedConnection);
    foundFiles_.append({url, fromClipboard});
}

void MacAppState::takeInFoundFiles() {
    const QList<FoundFile> found = std::exchange(foundFiles_, {});
    // Files of one source in a row go in together, in the order they were found.
    for (qsizetype start = 0; start < found.size();) {
        const bool fromClipboard = found[start].fromClipboard;
        QList<QUrl> urls;
        qsizetype end = start;
        for (; end < found.size() && found[end].fromClipboard == fromClipboard; ++end)
            if (fromClipboard || !retakeFailedWatchedItem(found[end].url)) urls.append(found[end].url);
        if (!urls.isEmpty()) enqueueURLs(urls, std::nullopt, !fromClipboard, fromClipboard, false);
        start = end;
    }
}

void MacAppState::chooseScreenCaptureFolder() {
    const auto chosen = services_.openPanel->chooseWatchFolder(localized(u"screenauto.choose_prompt"),
                                                               localized(u"screenauto.choose_message"),
                                                               watchFolder_->detectMacOSScreenshotsFolder());
    if (!chosen) return;
    watchFolder_->saveFolder(WatchSlot::screenCaptures, *chosen);
    // Restarts the watch on the new folder, whose present files are left alone.
    setScreenRecordingAutoShrinkEnabled(true);
}

void MacAppState::setScreenRecordingAutoShrinkEnabled(bool enabled) {
    const bool started =
        enabled && watchFolder_->startWatching(WatchSlot::screenCaptures, true, newMediaCallback(false));
    if (!enabled) watchFolder_->stopWatching(WatchSlot::screenCaptures);
    setIsScreenRecordingAutoShrinkEnabled(started);
    // A folder that cannot be watched is not worth a word: the switch simply stays off.
    if (enabled && !started) return;
    if (started)
        setBannerNotice(localizedFormat(u"screenauto.started_notice",
                                        folderName(watchFolder_->folderURL(WatchSlot::screenCaptures))));
    services_.analytics->track(automationEvent, toggled(QStringLiteral("screen_captures"), started));
}

bool MacAppState::askForCustomWatchFolder() {
    const auto chosen = services_.openPanel->chooseWatchFolder(localized(u"watch.choose_prompt"),
                                                               localized(u"watch.choose_message"), std::nullopt);
    if (!chosen) return false;
    watchFolder_->saveFolder(WatchSlot::customFolder, *chosen);
    return true;
}

void MacAppState::chooseCustomWatchFolder() {
    if (askForCustomWatchFolder()) setCustomWatchFolderEnabled(true);
}

void MacAppState::setCustomWatchFolderEnabled(bool enabled) {
    // Switched on without a folder: ask for one; a cancelled panel leaves the switch off unreported.
    if (enabled && !watchFolder_->folderURL(WatchSlot::customFolder) && !askForCustomWatchFolder()) {
        setIsCustomWatchFolderEnabled(false);
        return;
    }
    const bool started = enabled && watchFolder_->startWatching(WatchSlot::customFolder, false, newMediaCallback(false));
    if (!enabled) watchFolder_->stopWatching(WatchSlot::customFolder);
    setIsCustomWatchFolderEnabled(started);
    services_.analytics->track(automationEvent, toggled(QStringLiteral("custom_folder"), started));
}

void MacAppState::setClipboardAutoMonitorEnabled(bool enabled) {
    if (enabled)
        clipboard_->startMonitoring(newMediaCallback(true));
    else
        clipboard_->stopMonitoring();
    setIsClipboardAutoMonitorEnabled(enabled);
    services_.analytics->track(automationEvent, toggled(QStringLiteral("clipboard_watch"), enabled));
}

} // namespace TamsioMac
