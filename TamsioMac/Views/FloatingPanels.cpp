#include "TamsioMac/Views/FloatingPanels.h"

#include "TamsioMac/Services/X11/X11GlobalTriggers.h"
#include "TamsioMac/Views/FloatingDropShelfView.h"
#include "TamsioMac/Views/FloatingResultCardView.h"
#include "TamsioMac/Views/TopEdgeDragSensor.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace TamsioMac {

FloatingPanels::FloatingPanels(DelayScheduler& scheduler, FileRevealing& fileViewer, AnalyticsTracking& analytics)
    : resultCard_([] { return std::make_unique<ResultCardPanel>(); }, scheduler, screens_, fileViewer),
      dropShelf_([] { return std::make_unique<DropShelfPanel>(); }, scheduler, screens_, analytics,
                 [this](FloatingDropZoneController& shelf) { triggers_ = installGlobalShelfTriggers(shelf); }) {}

FloatingPanels::~FloatingPanels() = default;

bool isOwnWindow(quint64 windowID) {
    if (windowID == 0) return false;
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [windowID](const QWindow* window) { return window->handle() && window->winId() == windowID; });
}

X11GlobalTriggers* installGlobalShelfTriggers(FloatingDropZoneController& shelf) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !X11GlobalTriggers::sessionAllowsGlobalTriggers())
        return nullptr;
    auto* triggers = new X11GlobalTriggers(&shelf);
    auto* sensors = new TopEdgeDragSensors(&shelf);
    // Keys reach the app's own windows exactly while one of them has the keyboard focus.
    QObject::connect(triggers, &X11GlobalTriggers::modifiersChanged, &shelf, [&shelf](unsigned held, quint32 timeMs) {
        shelf.modifiersChanged(held, timeMs, QGuiApplication::applicationState() != Qt::ApplicationActive);
    });
    QObject::connect(triggers, &X11GlobalTriggers::dragStarted, sensors, [&shelf, sensors] {
        if (!shelf.isVisible()) sensors->arm();
    });
    QObject::connect(triggers, &X11GlobalTriggers::leftButtonReleased, &shelf, [&shelf, sensors](quint64 window) {
        sensors->disarm();
        shelf.leftButtonReleased(isOwnWindow(window));
    });
    QObject::connect(sensors, &TopEdgeDragSensors::fileDragReachedTopEdge, &shelf,
                     [&shelf] { shelf.fileDragReachedTopEdge(); });
    if (!triggers->start()) {
        delete triggers;
        delete sensors;
        return nullptr;
    }
    return triggers;
}

} // namespace TamsioMac
