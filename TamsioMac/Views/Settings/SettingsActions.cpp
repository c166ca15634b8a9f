#include "TamsioMac/Views/Settings/SettingsActions.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/SettingsPaneRules.h"
#include "TamsioMac/Views/WorkspaceActions.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace TamsioMac {

SettingsActions SettingsActions::forState(MacAppState& state) {
    SettingsActions actions;
    // The switches start and stop the watches; a setter that refuses leaves its flag unchanged,
    // which the pane shows by reading the flag again.
    actions.setScreenRecordingAutoShrinkEnabled = [&state](bool on) { state.setScreenRecordingAutoShrinkEnabled(on); };
    actions.setCustomWatchFolderEnabled = [&state](bool on) { state.setCustomWatchFolderEnabled(on); };
    actions.setClipboardAutoMonitorEnabled = [&state](bool on) { state.setClipboardAutoMonitorEnabled(on); };
    actions.chooseScreenCaptureFolder = [&state] { state.chooseScreenCaptureFolder(); };
    actions.chooseCustomWatchFolder = [&state] { state.chooseCustomWatchFolder(); };
    actions.toggleDropShelf = WorkspaceActions::forState(state, {}).toggleDropShelf;
    // The analytics client keeps its switch as a property of its own.
    if (auto* client = dynamic_cast<QObject*>(state.services().analytics);
        client && client->metaObject()->indexOfProperty("isEnabled") >= 0) {
        actions.analyticsEnabled = [client] { return client->property("isEnabled").toBool(); };
        actions.setAnalyticsEnabled = [client](bool on) { client->setProperty("isEnabled", on); };
    }
    actions.writeClipboard = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    };
    actions.waylandSession = isWaylandSession();
    actions.systemTrayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    actions.applicationDirectory = QCoreApplication::applicationDirPath();
    return actions;
}

} // namespace TamsioMac
