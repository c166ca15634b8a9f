#pragma once

#include "TamsioMac/App/DelayScheduler.h"
#include "TamsioMac/Services/AnalyticsTracking.h"
#include "TamsioMac/Services/FileRevealing.h"
#include "TamsioMac/Services/FloatingDropZoneController.h"
#include "TamsioMac/Services/FloatingHUDController.h"

namespace TamsioMac {

// The app's two floating panels, the result card and the drop shelf, with the shelf's global
// triggers where the session allows them.
class FloatingPanels final {
public:
    FloatingPanels(DelayScheduler& scheduler, FileRevealing& fileViewer, AnalyticsTracking& analytics);
    ~FloatingPanels();

    FloatingHUDController& resultCard() { return resultCard_; }
    FloatingDropZoneController& dropShelf() { return dropShelf_; }

private:
    DesktopScreens screens_;
    FloatingHUDController resultCard_;
    FloatingDropZoneController dropShelf_;
};

// Connects the X11 watch and the top-edge sensors to `shelf`; nothing on a Wayland session or
// without an X server.
void installGlobalShelfTriggers(FloatingDropZoneController& shelf);

} // namespace TamsioMac
