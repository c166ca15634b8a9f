#pragma once

#include "TamsioMac/Models/CompressionTaskItem.h"
#include "TamsioMac/Models/QuickReprocessAction.h"
#include "TamsioMac/Models/SettingsTab.h"

#include <QList>
#include <QUrl>

#include <functional>

namespace TamsioMac {

class MacAppState;

// The state's operations that the main window's controls start, gathered in one place so the
// window's regions and cards call them without knowing the state's other parts. `forState` binds
// them to the state; tests may replace any of them to see what a control asks for.
struct WorkspaceActions {
    std::function<void(const QList<QUrl>& urls)> enqueueDroppedURLs;
    std::function<void()> pickFiles;
    std::function<void()> pickFolder;
    std::function<void()> cancelQueue;
    std::function<void()> clearCompleted;
    std::function<void()> recompressAll;
    std::function<void()> runSampleVideo;
    std::function<void()> runSampleScreenshot;
    std::function<void()> runSamplePDF;
    std::function<void()> toggleDropShelf;
    std::function<void(SettingsTab tab)> openSettingsAtTab;
    std::function<void(const CompressionTaskItem& item, const QuickReprocessAction& action)> reprocessItem;
    std::function<void(const CompressionTaskItem& item)> runFiveSecondPreview;
    std::function<void(const CompressionTaskItem& item)> copyItemToClipboard;
    std::function<void(const QUrl& url)> revealInFolder;
    std::function<void(const CompressionTaskItem& item)> moveOriginalToTrash;

    // `openSettings` opens the settings window, or brings it forward when it is open.
    static WorkspaceActions forState(MacAppState& state, std::function<void()> openSettings);
};

// Runs `action` with `arguments` when it is bound; an unbound operation does nothing.
template <typename Action, typename... Arguments>
void perform(const Action& action, Arguments&&... arguments) {
    if (action) action(std::forward<Arguments>(arguments)...);
}

} // namespace TamsioMac
