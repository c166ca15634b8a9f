/*
 * Decides where the drop shelf sits and when it opens or closes. DropShelfRules holds the pure
 * parts: the top-edge hot zone, the resting and slide-start frames, and the lone-Alt double-press
 * detector. The controller passes the global trigger reports through these rules. It makes one
 * panel and its PanelMotion on the first show and reuses them. It slides the panel down while
 * fading it in, and fades it out before ordering it out. Drops and closes come back from the panel
 * through callbacks holding a QPointer, so a callback outliving the controller does nothing.
 */
#include "TamsioMac/Services/FloatingDropZoneController.h"

#include <QPointer>

#include <cstdlib>

namespace TamsioMac {

namespace DropShelfRules {

namespace {
constexpr int restingGap = 8;
constexpr int slideRise = 22;

// Halves rounded down, also for screens left of or above the origin.
int halfDown(int doubled) { return doubled >= 0 ? doubled / 2 : -((-doubled + 1) / 2); }
} // namespace

bool isInTopEdgeHotZone(const QPoint& pointer, const QRect& screenFrame) {
    return topEdgeHotZone(screenFrame).contains(pointer);
}

QRect topEdgeHotZone(const QRect& screenFrame) {
    // The centre of an odd width falls between two pixels: a point counts when its distance is
    // at most the half width, measured in doubled units to stay in integers.
    const int doubledCentre = 2 * screenFrame.x() + screenFrame.width();
    // Example: a 1920-wide screen at x 0 gives a doubled centre of 1920, left halfDown(1281) = 640
    // and right halfDown(2560) = 1280. The corner-point QRect includes both ends, so columns
    // 640..1280 and rows y..y+34 pass.
    const int left = halfDown(doubledCentre - 2 * hotZoneHalfWidth + 1);
    const int right = halfDown(doubledCentre + 2 * hotZoneHalfWidth);
    return QRect(QPoint(left, screenFrame.y()), QPoint(right, screenFrame.y() + hotZoneDepth));
}

QRect restingFrame(const QRect& available, int height) {
    // With a 1920-wide free area at x 0 this is 0 + 960 - 282 = 678, so the 564-wide panel spans
    // 678..1241. An odd width halves down.
    const int x = available.x() + available.width() / 2 - panelWidth / 2;
    return {x, available.y() + restingGap, panelWidth, height};
}

QRect slideStartFrame(const QRect& available, int height) {
    return restingFrame(available, height).translated(0, -slideRise);
}

bool DoubleAltDetector::modifiersChanged(ModifierKeys held, std::uint32_t timeMs, bool toOtherProgram) {
    // Num Lock is masked out, so it neither blocks nor makes a press. lockOn stays in, so with
    // Caps Lock on `counted` never equals altKey.
    const ModifierKeys counted = held & ~numLockKey;
    // A press is Alt's bit rising since the previous report. A repeated report with Alt still held
    // is no press, and neither is Alt left alone after Shift is released.
    const bool altWentDown = (counted & altKey) && !(previous_ & altKey);
    // Updated on every report, rejected ones included, so the rising edge is always measured
    // against the latest state.
    previous_ = counted;
    // A rejected press returns here without touching the pending first press.
    if (!altWentDown || counted != altKey || !toOtherProgram) return false;
    // Unsigned difference: right across the clock's wrap.
    if (hasLastPress_ && timeMs - lastPressMs_ < std::uint32_t(doublePressGap.count())) {
        // Clearing the pair means a third quick press starts a new pair instead of completing
        // another.
        hasLastPress_ = false;
        return true;
    }
    // Example: presses at 1000 and 1300 toggle, since the gap of 300 is under 360. Presses at 1000
    // and 1400 do not: the second becomes the new first press.
    hasLastPress_ = true;
    lastPressMs_ = timeMs;
    return false;
}

} // namespace DropShelfRules

FloatingDropZoneController::FloatingDropZoneController(PanelFactory makePanel, DelayScheduler& scheduler,
                                                       const ScreenLocating& screens, AnalyticsTracking& analytics,
                                                       TriggerInstaller installTriggers, QObject* parent)
    : QObject(parent), makePanel_(std::move(makePanel)), scheduler_(scheduler), screens_(screens),
      analytics_(analytics), installTriggers_(std::move(installTriggers)) {}

FloatingDropZoneController::~FloatingDropZoneController() = default;

void FloatingDropZoneController::configure(DropHandler onDropFiles) {
    onDropFiles_ = std::move(onDropFiles);
    // The drop handler is replaced on every call, but the triggers are installed only on the
    // first.
    if (triggersInstalled_) return;
    triggersInstalled_ = true;
    if (installTriggers_) installTriggers_(*this);
}

void FloatingDropZoneController::show(const QString& trigger) {
    analytics_.track(QStringLiteral("drop_shelf_opened"), {{QStringLiteral("trigger"), trigger}});

    // The callbacks hold a QPointer, so a panel that outlives the controller calls into nothing.
    const QPointer<FloatingDropZoneController> controller(this);
    DropShelfCallbacks callbacks;
    callbacks.onDrop = [controller](const QList<QUrl>& urls, DropPresetZone zone) {
        if (controller) controller->dropped(urls, zone);
    };
    callbacks.onClose = [controller] {
        if (controller) controller->hide();
    };
    // The panel and its motion are made once and reused; only the callbacks are replaced on each
    // show.
    if (!panel_) {
        panel_ = makePanel_();
        motion_ = std::make_unique<PanelMotion>(*panel_, scheduler_, this);
    }
    panel_->setShelf(std::move(callbacks));

    auto screen = screens_.screenWithPointer();
    if (!screen) screen = screens_.mainScreen();
    if (!screen) return;
    // One height serves both frames, so the slide is purely vertical.
    const int height = panel_->fittedHeight();
    panel_->setFrame(DropShelfRules::slideStartFrame(screen->available, height));
    panel_->setOpacity(0);
    panel_->orderFront();
    // The shelf counts as visible from the start of the slide. A double Alt during the slide
    // therefore hides it, and a top-edge drag leaves it be.
    isVisible_ = true;
    motion_->animate(DropShelfRules::restingFrame(screen->available, height), 1.0, slideInDuration,
                     PanelCurve::easeOut());
}

void FloatingDropZoneController::hide() {
    if (!isVisible_ || !panel_) return;
    isVisible_ = false;
    // Keeps the frame and fades only. orderOut runs at the end unless a later animate, such as one
    // from show, supersedes this run first.
    motion_->animate(panel_->frame(), 0.0, fadeOutDuration, PanelCurve::standard(), [this] { panel_->orderOut(); });
}

void FloatingDropZoneController::fileDragReachedTopEdge() {
    if (!isVisible_) show(QStringLiteral("top_edge_drag"));
}

void FloatingDropZoneController::leftButtonReleased(bool overOwnWindow) {
    if (overOwnWindow) return;
    // A release over another program outside the panel's frame closes the shelf; one inside the
    // frame leaves it open.
    if (isVisible_ && panel_ && !panel_->frame().contains(screens_.pointer())) hide();
}

void FloatingDropZoneController::modifiersChanged(ModifierKeys held, std::uint32_t timeMs, bool toOtherProgram) {
    if (!doubleAlt_.modifiersChanged(held, timeMs, toOtherProgram)) return;
    if (isVisible_)
        hide();
    else
        show(QStringLiteral("double_option"));
}

void FloatingDropZoneController::dropped(const QList<QUrl>& urls, DropPresetZone zone) {
    QList<QUrl> files;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) files.append(url);
    // Non-file URLs are skipped. A drop with no local file leaves the shelf open and calls
    // nothing.
    if (files.isEmpty()) return;
    // The shelf hides before the handler runs.
    hide();
    if (onDropFiles_) onDropFiles_(files, zone);
}

} // namespace TamsioMac
