#include "TamsioMac/Views/FloatingPanels.h"

#include "TamsioMac/Services/X11/X11GlobalTriggers.h"
#include "TamsioMac/Views/FloatingDropShelfView.h"
#include "TamsioMac/Views/FloatingResultCardView.h"
#include "TamsioMac/Views/TopEdgeDragSensor.h"

#include <QGuiApplication>

namespace TamsioMac {

FloatingPanels::FloatingPanels(DelayScheduler& scheduler, FileRevealing& fileViewer, AnalyticsTracking& analytics)
    : resultCard_([] { return std::make_unique<ResultCardPanel>(); }, scheduler, screens_, fileViewer),
      dropShelf_([] { return std::make_unique<DropShelfPanel>(); }, scheduler, screens_, analytics,
                 installGlobalShelfTriggers) {}

FloatingPanels::~FloatingPanels() = default;

void installGlobalShelfTriggers(FloatingDropZoneController& shelf) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !X11GlobalTriggers::sessionAllowsGlobalTriggers())
        return;
    auto* triggers = new X11GlobalTriggers(&shelf);
    auto* sensors = new TopEdgeDragSensors(&shelf);
    QObject::connect(triggers, &X11GlobalTriggers::modifiersChanged, &shelf,
                     [&shelf](unsigned held, quint32 timeMs) { shelf.modifiersChanged(held, timeMs); });
    QObject::connect(triggers, &X11GlobalTriggers::dragStarted, sensors, [&shelf, sensors] {
        if (!shelf.isVisible()) sensors->arm();
    });
    QObject::connect(triggers, &X11GlobalTriggers::leftButtonReleased, &shelf, [&shelf, sensors] {
        sensors->disarm();
        shelf.leftButtonReleased();
    });
    QObject::connect(sensors, &TopEdgeDragSensors::fileDragReachedTopEdge, &shelf,
                     [&shelf] { shelf.fileDragReachedTopEdge(); });
    if (!triggers->start()) {
        delete triggers;
        delete sensors;
    }
}

} // namespace TamsioMac
