#pragma once

#include "TamsioMac/App/AnalyticsTracking.h"
#include "TamsioMac/App/DelayScheduler.h"
#include "TamsioMac/App/FileRevealing.h"
#include "TamsioMac/Services/FloatingDropZoneController.h"
#include "TamsioMac/Services/FloatingHUDController.h"

namespace TamsioMac {

class X11GlobalTriggers;

// The app's two floating panels, the result card and the drop shelf, with the shelf's global
// triggers where the session allows them.
class FloatingPanels final {
public:
    FloatingPanels(DelayScheduler& scheduler, FileRevealing& fileViewer, AnalyticsTracking& analytics);
    ~FloatingPanels();

    FloatingHUDController& resultCard() { return resultCard_; }
    FloatingDropZoneController& dropShelf() { return dropShelf_; }
    // The watch of the whole desktop, once the shelf is configured; none where the session has
    // none.
    X11GlobalTriggers* globalTriggers() const { return triggers_; }

private:
    X11GlobalTriggers* triggers_ = nullptr;
    DesktopScreens screens_;
    FloatingHUDController resultCard_;
    FloatingDropZoneController dropShelf_;
};

// Connects the X11 watch and the top-edge sensors to `shelf` and gives the watch, which `shelf`
// owns; nothing on a Wayland session or without an X server.
X11GlobalTriggers* installGlobalShelfTriggers(FloatingDropZoneController& shelf);

// Whether the X11 window `windowID` is one of the app's own.
bool isOwnWindow(quint64 windowID);

} // namespace TamsioMac
