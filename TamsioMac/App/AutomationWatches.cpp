#include "TamsioMac/App/AutomationWatches.h"

#include "TamsioMac/Models/AppStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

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

AutomationWatches::AutomationWatches(FolderWatching& watchers, ClipboardHandling& clipboard,
                                     OpenPanelPresenting& openPanel, AnalyticsTracking& analytics, QObject* parent)
    : QObject(parent), watchers_(watchers), clipboard_(clipboard), openPanel_(openPanel), analytics_(analytics) {}

std::function<void(const QUrl&, MediaKind)> AutomationWatches::newMediaCallback(bool fromClipboard) {
    // The kind found by the service is not passed on: intake finds it again from the name.
    return [watches = QPointer<AutomationWatches>(this), fromClipboard](const QUrl& url, MediaKind) {
        if (watches) watches->handOnSoon(url, fromClipboard);
    };
}

// Thousands of files moved into a watched folder become stable within one turn of the event
// loop: they are handed on together once the turn is done, as one change of the items.
void AutomationWatches::handOnSoon(const QUrl& url, bool fromClipboard) {
    if (foundFiles_.isEmpty())
        QMetaObject::invokeMethod(this, &AutomationWatches::handOnFoundFiles, Qt::QueuedConnection);
    foundFiles_.append({url, fromClipboard});
}

void AutomationWatches::handOnFoundFiles() {
    const QList<FoundFile> found = std::exchange(foundFiles_, {});
    for (qsizetype start = 0; start < found.size();) {
        const bool fromClipboard = found[start].fromClipboard;
        QList<QUrl> urls;
        qsizetype end = start;
        for (; end < found.size() && found[end].fromClipboard == fromClipboard; ++end) urls.append(found[end].url);
        emit filesFound(urls, fromClipboard);
        start = end;
    }
}

void AutomationWatches::chooseScreenCaptureFolder() {
    const auto chosen = openPanel_.chooseWatchFolder(localized(u"screenauto.choose_prompt"),
                                                     localized(u"screenauto.choose_message"),
                                                     watchers_.detectMacOSScreenshotsFolder());
    if (!chosen) return;
    watchers_.saveFolder(WatchSlot::screenCaptures, *chosen);
    // Restarts the watch on the new folder, whose present files are left alone.
    switchScreenCaptures(true);
}

void AutomationWatches::switchScreenCaptures(bool enabled) {
    const bool started = enabled && watchers_.startWatching(WatchSlot::screenCaptures, true, newMediaCallback(false));
    if (!enabled) watchers_.stopWatching(WatchSlot::screenCaptures);
    emit screenCapturesSwitched(started);
    // A folder that cannot be watched is not worth a word: the switch simply stays off.
    if (enabled && !started) return;
    if (started)
        emit notice(localizedFormat(u"screenauto.started_notice",
                                    folderName(watchers_.folderURL(WatchSlot::screenCaptures))));
    analytics_.track(automationEvent, toggled(QStringLiteral("screen_captures"), started));
}

bool AutomationWatches::askForCustomFolder() {
    const auto chosen = openPanel_.chooseWatchFolder(localized(u"watch.choose_prompt"),
                                                     localized(u"watch.choose_message"), std::nullopt);
    if (!chosen) return false;
    watchers_.saveFolder(WatchSlot::customFolder, *chosen);
    return true;
}

void AutomationWatches::chooseCustomFolder() {
    if (askForCustomFolder()) switchCustomFolder(true);
}

void AutomationWatches::switchCustomFolder(bool enabled) {
    // Switched on without a folder: ask for one; a cancelled panel leaves the switch off unreported.
    if (enabled && !watchers_.folderURL(WatchSlot::customFolder) && !askForCustomFolder()) {
        emit customFolderSwitched(false);
        return;
    }
    const bool started = enabled && watchers_.startWatching(WatchSlot::customFolder, false, newMediaCallback(false));
    if (!enabled) watchers_.stopWatching(WatchSlot::customFolder);
    emit customFolderSwitched(started);
    analytics_.track(automationEvent, toggled(QStringLiteral("custom_folder"), started));
}

void AutomationWatches::switchClipboard(bool enabled) {
    if (enabled)
        clipboard_.startMonitoring(newMediaCallback(true));
    else
        clipboard_.stopMonitoring();
    emit clipboardSwitched(enabled);
    analytics_.track(automationEvent, toggled(QStringLiteral("clipboard_watch"), enabled));
}

} // namespace TamsioMac
