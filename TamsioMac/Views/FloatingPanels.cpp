/*
 * Creates the result card and drop shelf controllers, each with a factory for its panel window and
 * the shared screens. When a desktop-wide watch can be made, it wires the shelf to that watch. The
 * shelf controller's last argument is a callback that runs installGlobalShelfTriggers and stores
 * its result in triggers_. isOwnWindow matches a native window id against the app's windows, so a
 * mouse release over one of them can be told apart from one elsewhere.
 */
#include "TamsioMac/Views/FloatingPanels.h"

#include "TamsioMac/Views/FloatingDropShelfView.h"
#include "TamsioMac/Views/FloatingResultCardView.h"
#include "TamsioMac/Views/TopEdgeDragSensor.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace TamsioMac {

FloatingPanels::FloatingPanels(DelayScheduler& scheduler, FileRevealing& fileViewer, AnalyticsTracking& analytics,
                               GlobalTriggersFactory makeTriggers)
    : resultCard_([] { return std::make_unique<ResultCardPanel>(); }, scheduler, screens_, fileViewer),
      dropShelf_([] { return std::make_unique<DropShelfPanel>(); }, scheduler, screens_, analytics,
                 [this, makeTriggers = std::move(makeTriggers)](FloatingDropZoneController& shelf) {
                     // The lambda captures this. triggers_ and screens_ are declared before both
                     // controllers, so both are constructed before either controller is built or
                     // this callback can run.
                     triggers_ = installGlobalShelfTriggers(shelf, makeTriggers);
                 }) {}

FloatingPanels::~FloatingPanels() = default;

// Id 0 never matches. handle() is checked first because winId() would create a native window for a
// QWindow that has none.
bool isOwnWindow(quint64 windowID) {
    if (windowID == 0) return false;
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [windowID](const QWindow* window) { return window->handle() && window->winId() == windowID; });
}

GlobalTriggers* installGlobalShelfTriggers(FloatingDropZoneController& shelf, const GlobalTriggersFactory& makeTriggers) {
    GlobalTriggers* triggers = makeTriggers ? makeTriggers(&shelf) : nullptr;
    if (!triggers) return nullptr;
    // The sensors report when a file drag reaches the top edge; they only listen between arm and
    // disarm.
    auto* sensors = new TopEdgeDragSensors(&shelf);
    // Keys reach the app's own windows exactly while one of them has the keyboard focus.
    QObject::connect(triggers, &GlobalTriggers::modifiersChanged, &shelf, [&shelf](unsigned held, quint32 timeMs) {
        // The third argument is true whenever the app is not the active one.
        shelf.modifiersChanged(held, timeMs, QGuiApplication::applicationState() != Qt::ApplicationActive);
    });
    QObject::connect(triggers, &GlobalTriggers::dragStarted, sensors, [&shelf, sensors] {
        // Sensors are armed only while the shelf is hidden, since a visible shelf has nothing to
        // open.
        if (!shelf.isVisible()) sensors->arm();
    });
    QObject::connect(triggers, &GlobalTriggers::leftButtonReleased, &shelf, [&shelf, sensors](quint64 window) {
        // Every release disarms the sensors before the shelf learns whether the release was over
        // one of the app's own windows.
        sensors->disarm();
        shelf.leftButtonReleased(isOwnWindow(window));
    });
    QObject::connect(sensors, &TopEdgeDragSensors::fileDragReachedTopEdge, &shelf,
                     [&shelf] { shelf.fileDragReachedTopEdge(); });
    // When the watch fails to start, both objects are deleted, which also drops their connections,
    // and no watch is returned.
    if (!triggers->start()) {
        delete triggers;
        delete sensors;
        return nullptr;
    }
    return triggers;
}

} // namespace TamsioMac
