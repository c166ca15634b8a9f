#pragma once

#include "TamsioMac/App/AnalyticsTracking.h"
#include "TamsioMac/App/DelayScheduler.h"
#include "TamsioMac/App/FileRevealing.h"
#include "TamsioMac/Services/FloatingDropZoneController.h"
#include "TamsioMac/Services/FloatingHUDController.h"
#include "TamsioMac/Services/GlobalTriggers.h"

namespace TamsioMac {

// The app's two floating panels, the result card and the drop shelf, with the shelf's global
// triggers where the session allows them: `makeTriggers` gives the watch of the desktop (none
// without it, and the shelf opens by its other ways only).
class FloatingPanels final {
public:
    FloatingPanels(DelayScheduler& scheduler, FileRevealing& fileViewer, AnalyticsTracking& analytics,
                   GlobalTriggersFactory makeTriggers = {});
    ~FloatingPanels();

    FloatingHUDController& resultCard() { return resultCard_; }
    FloatingDropZoneController& dropShelf() { return dropShelf_; }
    // The watch of the whole desktop, once the shelf is configured; none where the session has
    // none.
    GlobalTriggers* globalTriggers() const { return triggers_; }

private:
    GlobalTriggers* triggers_ = nullptr;
    DesktopScreens screens_;
    FloatingHUDController resultCard_;
    FloatingDropZoneController dropShelf_;
};

// Connects a watch from `makeTriggers` and the top-edge sensors to `shelf` and gives the watch,
// which `shelf` owns; nothing where the factory gives none or the watch does not start.
GlobalTriggers* installGlobalShelfTriggers(FloatingDropZoneController& shelf, const GlobalTriggersFactory& makeTriggers);

// Whether the X11 window `windowID` is one of the app's own.
bool isOwnWindow(quint64 windowID);

} // namespace TamsioMac
