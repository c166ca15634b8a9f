#pragma once

#include "TamsioMac/App/AnalyticsTracking.h"
#include "TamsioMac/App/ClipboardHandling.h"
#include "TamsioMac/App/FolderWatching.h"
#include "TamsioMac/App/OpenPanelPresenting.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

namespace TamsioMac {

// The three automations that feed intake by themselves: the screenshot folder, a folder of the
// user's choice and the clipboard. It switches their watches on and off, asks for their folders,
// reports each switch, and hands on the files they find. The state keeps the switches' flags and
// takes the files in; the watchers and the clipboard service stay the state's, which outlives this.
class AutomationWatches final : public QObject {
    Q_OBJECT

public:
    AutomationWatches(FolderWatching& watchers, ClipboardHandling& clipboard, OpenPanelPresenting& openPanel,
                      AnalyticsTracking& analytics, QObject* parent = nullptr);

    // Each switch may end up off although on was asked for: the flag it reports always tells
    // whether the watch really runs.
    void switchScreenCaptures(bool enabled);
    void switchCustomFolder(bool enabled);
    void switchClipboard(bool enabled);
    // The open panel for a watched folder; a chosen folder is saved and its watch switched on.
    void chooseScreenCaptureFolder();
    void chooseCustomFolder();

signals:
    void screenCapturesSwitched(bool on);
    void customFolderSwitched(bool on);
    void clipboardSwitched(bool on);
    void notice(const QString& text);
    // Files found in one turn of the event loop, handed on at its end: one signal per run of files
    // of one source, in the order they were found.
    void filesFound(const QList<QUrl>& urls, bool fromClipboard);

private:
    std::function<void(const QUrl&, MediaKind)> newMediaCallback(bool fromClipboard);
    void handOnSoon(const QUrl& url, bool fromClipboard);
    void handOnFoundFiles();
    // Asks for the custom folder and saves the choice; false when the user cancelled.
    bool askForCustomFolder();

    FolderWatching& watchers_;
    ClipboardHandling& clipboard_;
    OpenPanelPresenting& openPanel_;
    AnalyticsTracking& analytics_;
    struct FoundFile {
        QUrl url;
        bool fromClipboard = false;
    };
    QList<FoundFile> foundFiles_;
};

} // namespace TamsioMac
