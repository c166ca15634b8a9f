/*
 * Tracks whether the app runs as a regular windowed app or from its tray icon alone. Closing a
 * standard window schedules a check after closeCheckDelay. If no other visible standard window
 * remains, the check either quits or switches to accessory. windowAppeared and handleReopen switch
 * back to regular.
 */
#include "TamsioMac/App/TamsioAppDelegate.h"

#include "TamsioMac/App/AppPreferences.h"

namespace TamsioMac {

TamsioAppDelegate::TamsioAppDelegate(AppLifetime& lifetime, DelayScheduler& scheduler, QObject* parent)
    : QObject(parent), lifetime_(lifetime), scheduler_(scheduler) {}

void TamsioAppDelegate::windowWillClose(const WindowFacts& closed) {
    if (closed.isPanel || !closed.hasTitleBar) return;
    const void* window = closed.window;
    // Only the window's address is carried into the delayed check. It is compared there but never
    // dereferenced, so the window may already be destroyed when the check runs.
    scheduler_.schedule(closeCheckDelay, this, [this, window] { handleStandardWindowClosed(window); });
}

void TamsioAppDelegate::windowAppeared() { setActivationPolicy(ActivationPolicy::regular); }

void TamsioAppDelegate::handleReopen() {
    bool anyVisible = false;
    // Every listed window counts here, panels included. Only when none is visible does the policy
    // return to regular before the main window is shown.
    for (const WindowFacts& window : lifetime_.windows()) anyVisible = anyVisible || window.isVisible;
    if (!anyVisible) setActivationPolicy(ActivationPolicy::regular);
    lifetime_.showMainWindow();
}

// A window pinned above others still counts as a standard window.
void TamsioAppDelegate::handleStandardWindowClosed(const void* closedWindow) {
    for (const WindowFacts& window : lifetime_.windows())
        if (window.window != closedWindow && !window.isPanel && window.isVisible && window.hasTitleBar) return;

    const bool quitOnClose = openPreferences()->value(PreferenceKey::quitOnCloseMain, false).toBool();
    // Without a tray a windowless app could not be reached again, so it quits instead.
    if (quitOnClose || !lifetime_.isSystemTrayAvailable()) {
        lifetime_.quit();
        return;
    }
    setActivationPolicy(ActivationPolicy::accessory);
}

void TamsioAppDelegate::setActivationPolicy(ActivationPolicy policy) {
    // Emits only on a real change, so asking twice for the same policy sends a single signal.
    if (policy_ == policy) return;
    policy_ = policy;
    emit activationPolicyChanged();
}

} // namespace TamsioMac
