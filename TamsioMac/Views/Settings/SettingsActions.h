#pragma once

#include <QString>

#include <functional>

namespace TamsioMac {

class MacAppState;

// What the settings window's controls start beyond plain settings: the automation operations,
// the drop shelf, the analytics switch, the clipboard and the tool's folder. `forState` binds them
// to the app; tests replace any of them, for instance with an operation that refuses.
struct SettingsActions {
    std::function<void(bool)> setScreenRecordingAutoShrinkEnabled;
    std::function<void(bool)> setCustomWatchFolderEnabled;
    std::function<void(bool)> setClipboardAutoMonitorEnabled;
    std::function<void()> chooseScreenCaptureFolder;
    std::function<void()> chooseCustomWatchFolder;
    std::function<void()> toggleDropShelf;
    std::function<bool()> analyticsEnabled;
    std::function<void(bool)> setAnalyticsEnabled;
    std::function<void(const QString& text)> writeClipboard;
    // Wayland shows no program global keys or drags: the shelf's pane then says how to bind it.
    bool waylandSession = false;
    // Without a tray the app never runs on with no window: closing its last window quits it.
    bool systemTrayAvailable = true;
    // The folder the app runs from, where the command-line tool lies beside it.
    QString applicationDirectory;

    static SettingsActions forState(MacAppState& state);
};

} // namespace TamsioMac
