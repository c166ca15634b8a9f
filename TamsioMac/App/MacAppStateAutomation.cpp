// The five-second preview of a finished video, and the state's side of the automations
// (AutomationWatches): their switches' flags and the files they find.
#include "TamsioMac/App/MacAppState.h"

#include "TamsioMac/App/BackgroundWork.h"
#include "TamsioMac/App/PreviewRequest.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace TamsioMac {

// Only video items get a preview, and a click while one is being made is dropped:
// isGeneratingPreview_ stays set until the queued callback below clears it.
void MacAppState::runFiveSecondPreview(const CompressionTaskItem& item) {
    if (item.mediaKind != MediaKind::video || isGeneratingPreview_) return;
    services_.analytics->track(QStringLiteral("preview_5s_opened"));
    setIsGeneratingPreview(true);

    // The request is built here on the GUI thread from the settings of this moment, so changing a
    // setting after the click does not change the running preview.
    const VideoCore::CompressionRequest request = fiveSecondPreviewRequest(requestSettings());
    // The worker holds copies of the item, the request and the compressor, never `this`; the
    // QPointer lets the callback see whether the state was destroyed while compression ran.
    const QPointer<MacAppState> state(this);
    startBehindTheWindow(jobThreads(), [state, item, request, compressor = videoCompressor_] {
        std::optional<VideoCore::CompressionResult> result;
        QString error;
        try {
            const auto sourcePath = filePath(item.sourceURL);
            const auto source = holdJobSource(sourcePath);
            result = compressor.compress(sourcePath, request);
            // A finished preview is shown from where it lies: no partial file to remove.
            VideoCore::forgetTemporaryFile(result->outputURL);
        } catch (const std::exception& e) {
            // Any failure becomes banner text. A std::exception is described with the source path,
            // and anything else gets a fixed message.
            error = failureDescription(e, filePath(item.sourceURL));
        } catch (...) {
            error = QStringLiteral("Unknown error");
        }
        // The outcome goes back as a queued call on the application object, so the sheet, the
        // banner and the flag change on the GUI thread, not on the pool thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state, item, result = std::move(result), error] {
                // With the state gone, nothing is touched.
                if (!state) return;
                // Success opens the comparison sheet with the source, the preview file and both
                // sizes. Failure only shows the banner.
                if (result)
                    state->setActiveSheet(ActiveMacSheet::comparePreview(
                        {item.sourceURL, fileURL(result->outputURL), item.fileName, result->originalSizeBytes,
                         result->compressedSizeBytes}));
                else
                    state->setBannerNotice(error);
                // Cleared on both paths, so the next preview can start after this one ends.
                state->setIsGeneratingPreview(false);
            },
            Qt::QueuedConnection);
    });
}

// The switch signals set the state's flags, while the setters at the end of this file only ask the
// watches to switch. A flag therefore changes only when AutomationWatches reports the switch.
void MacAppState::connectAutomation() {
    connect(&automation_, &AutomationWatches::screenCapturesSwitched, this,
            &MacAppState::setIsScreenRecordingAutoShrinkEnabled);
    connect(&automation_, &AutomationWatches::customFolderSwitched, this, &MacAppState::setIsCustomWatchFolderEnabled);
    connect(&automation_, &AutomationWatches::clipboardSwitched, this, &MacAppState::setIsClipboardAutoMonitorEnabled);
    connect(&automation_, &AutomationWatches::notice, this, [this](const QString& text) { setBannerNotice(text); });
    connect(&automation_, &AutomationWatches::filesFound, this, &MacAppState::takeInFoundFiles);
}

// Files of one source in a row go in together, in the order they were found; a watched file
// whose item failed runs again as that item.
void MacAppState::takeInFoundFiles(const QList<QUrl>& urls, bool fromClipboard) {
    // Clipboard files are always new. For a watched file, the queue may take it back as its failed
    // item first, and only files it does not take back are queued again.
    QList<QUrl> fresh;
    for (const QUrl& url : urls)
        if (fromClipboard || !queue_.retakeFailedWatchedItem(url)) fresh.append(url);
    // Example: watched [a, b] where a's item had failed gives fresh = [b]. An empty list calls
    // nothing, so no "no supported files" banner appears for retaken files.
    if (!fresh.isEmpty()) enqueueURLs(fresh, std::nullopt, !fromClipboard, fromClipboard, false);
}

void MacAppState::chooseScreenCaptureFolder() { automation_.chooseScreenCaptureFolder(); }
void MacAppState::chooseCustomWatchFolder() { automation_.chooseCustomFolder(); }
void MacAppState::setScreenRecordingAutoShrinkEnabled(bool enabled) { automation_.switchScreenCaptures(enabled); }
void MacAppState::setCustomWatchFolderEnabled(bool enabled) { automation_.switchCustomFolder(enabled); }
void MacAppState::setClipboardAutoMonitorEnabled(bool enabled) { automation_.switchClipboard(enabled); }

} // namespace TamsioMac
