#include "TamsioMac/Views/WorkspaceActions.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Services/DropShelfControl.h"


namespace TamsioMac {

WorkspaceActions WorkspaceActions::forState(MacAppState& state, std::function<void()> openSettings) {
    WorkspaceActions actions;
    actions.toggleDropShelf = [&state] {
        DropShelfControl* shelf = state.services().dropShelf;
        if (!shelf) return;
        if (shelf->isVisible())
            shelf->hide();
        else
            shelf->show(QStringLiteral("button_or_shortcut"));
    };
    actions.openSettingsAtTab = [&state, openSettings = std::move(openSettings)](SettingsTab tab) {
        // The tab is chosen before the window opens, so it shows that tab at once.
        state.setSelectedSettingsTab(tab);
        if (openSettings) openSettings();
    };
    actions.runSampleVideo = [&state] { state.runSampleVideoDemo(); };
    actions.runSampleScreenshot = [&state] { state.runSampleScreenshotDemo(); };
    actions.runSamplePDF = [&state] { state.runSamplePDFDemo(); };
    // Connection point for the intake, queue and result operations of the state: each is bound
    // here once the state offers it.
    return actions;
}

} // namespace TamsioMac
