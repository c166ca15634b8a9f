/*
 * Answers where the screens and the pointer are from Qt's live view of the application's screens.
 * Each screen is reported as its whole geometry paired with its free part.
 */
#include "TamsioMac/Services/FloatingPanelSurface.h"

#include "TamsioMac/Services/X11/X11GlobalTriggers.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace TamsioMac {

namespace {
ScreenArea areaOf(const QScreen& screen) { return {screen.geometry(), screen.availableGeometry()}; }
} // namespace

bool desktopShowsTranslucency() {
    // Every platform other than X11 (xcb) counts as translucent; on X11 it depends on a running
    // compositor.
    return QGuiApplication::platformName() != QLatin1String("xcb") || x11CompositorRunning();
}

QPoint DesktopScreens::pointer() const { return QCursor::pos(); }

std::optional<ScreenArea> DesktopScreens::mainScreen() const {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return areaOf(*screen);
    const auto all = QGuiApplication::screens();
    if (all.isEmpty()) return std::nullopt;
    return areaOf(*all.first());
}

std::optional<ScreenArea> DesktopScreens::screenWithPointer() const {
    const QPoint at = pointer();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().contains(at)) return areaOf(*screen);
    // A pointer in a gap between screens, or no screens at all, gives none.
    return std::nullopt;
}

} // namespace TamsioMac
