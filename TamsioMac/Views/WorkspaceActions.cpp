/*
 * Binds each WorkspaceActions slot to a lambda that forwards to the matching MacAppState
 * operation. Every lambda captures the state by reference, so the returned actions must not
 * outlive that state. The settings callback is moved into the one closure that uses it.
 */
#include "TamsioMac/Views/WorkspaceActions.h"

#include "TamsioMac/App/DropShelfControl.h"
#include "TamsioMac/App/MacAppState.h"

namespace TamsioMac {

WorkspaceActions WorkspaceActions::forState(MacAppState& state, std::function<void()> openSettings) {
    WorkspaceActions actions;
    // The shelf is looked up on each call rather than captured, so a shelf added to the services
    // later is still found.
    actions.toggleDropShelf = [&state] {
        DropShelfControl* shelf = state.services().dropShelf;
        // With no shelf service the toggle does nothing.
        if (!shelf) return;
        if (shelf->isVisible())
            shelf->hide();
        else
            shelf->show(QStringLiteral("button_or_shortcut"));
    };
    // openSettings may be empty; the tab is still stored, but no window is opened.
    actions.openSettingsAtTab = [&state, openSettings = std::move(openSettings)](SettingsTab tab) {
        // The tab is chosen before the window opens, so it shows that tab at once.
        state.setSelectedSettingsTab(tab);
        if (openSettings) openSettings();
    };
    actions.runSampleVideo = [&state] { state.runSampleVideoDemo(); };
    actions.runSampleScreenshot = [&state] { state.runSampleScreenshotDemo(); };
    actions.runSamplePDF = [&state] { state.runSamplePDFDemo(); };
    actions.enqueueDroppedURLs = [&state](const QList<QUrl>& urls) {
        // An empty drop is ignored, so the state never receives an empty list.
        if (!urls.isEmpty()) state.enqueueURLs(urls);
    };
    actions.pickFiles = [&state] { state.pickFilesInteractively(); };
    actions.pickFolder = [&state] { state.pickFolderInteractively(); };
    actions.cancelQueue = [&state] { state.cancelQueue(); };
    actions.clearCompleted = [&state] { state.clearCompleted(); };
    actions.recompressAll = [&state] { state.recompressAllWithCurrentSettings(); };
    actions.reprocessItem = [&state](const CompressionTaskItem& item, const QuickReprocessAction& action) {
        state.reprocessItem(item, action, false);
    };
    actions.copyItemToClipboard = [&state](const CompressionTaskItem& item) { state.copyItemToClipboard(item); };
    actions.revealInFolder = [&state](const QUrl& url) { state.revealInFinder(url); };
    actions.moveOriginalToTrash = [&state](const CompressionTaskItem& item) { state.moveOriginalToTrash(item); };
    actions.runFiveSecondPreview = [&state](const CompressionTaskItem& item) { state.runFiveSecondPreview(item); };
    return actions;
}

} // namespace TamsioMac
