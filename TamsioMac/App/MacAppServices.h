#pragma once

#include "TamsioMac/App/AnalyticsTracking.h"
#include "TamsioMac/App/ClipboardHandling.h"
#include "TamsioMac/App/DesktopColorScheme.h"
#include "TamsioMac/App/DropShelfControl.h"
#include "TamsioMac/App/FileRevealing.h"
#include "TamsioMac/App/FolderWatching.h"
#include "TamsioMac/App/OpenPanelPresenting.h"
#include "TamsioMac/App/ResultCardPresenting.h"
#include "TamsioMac/App/ThumbnailProviding.h"
#include "TamsioMac/App/WindowPinning.h"

#include <functional>
#include <memory>

namespace TamsioMac {

// Everything MacAppState reaches outside itself. The entry fills it with the desktop services;
// tests fill it with fakes. The state makes the two services it owns itself, through the
// factories, so their creation keeps its place in the state's start-up order. The others are
// single instances that outlive the state.
struct MacAppServices {
    std::function<std::unique_ptr<ClipboardHandling>()> makeClipboard;
    std::function<std::unique_ptr<FolderWatching>()> makeWatchFolder;
    DropShelfControl* dropShelf = nullptr;
    AnalyticsTracking* analytics = nullptr;
    ThumbnailProviding* thumbnails = nullptr;
    ResultCardPresenting* resultCard = nullptr;
    WindowPinning* windows = nullptr;
    OpenPanelPresenting* openPanel = nullptr;
    FileRevealing* fileViewer = nullptr;
    // Not used by the state: the scenes ask it what the "System" appearance is.
    DesktopColorScheme* colorScheme = nullptr;

    // Services that do nothing and say nothing, for whatever is not yet on this desktop.
    static MacAppServices inactive();
};

} // namespace TamsioMac
