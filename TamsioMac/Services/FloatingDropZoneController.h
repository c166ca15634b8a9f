#pragma once

#include "TamsioMac/App/AnalyticsTracking.h"
#include "TamsioMac/App/DelayScheduler.h"
#include "TamsioMac/App/DropShelfControl.h"
#include "TamsioMac/Services/FloatingPanelSurface.h"
#include "TamsioMac/Services/PanelMotion.h"

#include <QObject>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace TamsioMac {

// Modifier keys as the global key watch reports them: which kinds of modifier key are held, and
// whether a lock is on.
enum ModifierKey : unsigned {
    shiftKey = 1u << 0,
    controlKey = 1u << 1,
    altKey = 1u << 2,
    superKey = 1u << 3, // Super, Meta and Hyper
    capsLockKey = 1u << 4,
    numLockKey = 1u << 5,
    otherModifierKey = 1u << 6, // AltGr and the like
    lockOn = 1u << 7,           // Caps Lock, Shift Lock or a level lock is on, its key held or not
};
using ModifierKeys = unsigned;

namespace DropShelfRules {

constexpr int panelWidth = 564;
constexpr int panelHeight = 126;
constexpr int hotZoneHalfWidth = 320;
constexpr int hotZoneDepth = 34;

// Within `hotZoneDepth` of the top of `screenFrame` (the whole screen, edges included) and at
// most `hotZoneHalfWidth` from its horizontal centre.
bool isInTopEdgeHotZone(const QPoint& pointer, const QRect& screenFrame);
// The rectangle of exactly the points that pass that test.
QRect topEdgeHotZone(const QRect& screenFrame);
// Centred, its top 8 below the top of the free area; the slide starts 22 higher.
QRect restingFrame(const QRect& available, int height = panelHeight);
QRect slideStartFrame(const QRect& available, int height = panelHeight);

// Alt pressed alone twice within this gap toggles the shelf.
constexpr std::chrono::milliseconds doublePressGap{360};

// Counts lone Alt presses: Alt going down while no other modifier is held and no lock is on, as
// with Caps Lock on no press counts. Num Lock alone is let be, held or on. Alt left alone by
// letting go of Shift first is no new press.
class DoubleAltDetector {
public:
    // One change of the held modifiers, at `timeMs` on a millisecond clock (which may wrap);
    // true when it completes a double press. A change typed into one of the app's own windows
    // (`toOtherProgram` false) counts no press: the gesture is for other programs.
    bool modifiersChanged(ModifierKeys held, std::uint32_t timeMs, bool toOtherProgram = true);

private:
    ModifierKeys previous_ = 0;
    bool hasLastPress_ = false;
    std::uint32_t lastPressMs_ = 0;
};

} // namespace DropShelfRules

// What the shelf's controls call.
struct DropShelfCallbacks {
    DropShelfControl::DropHandler onDrop;
    std::function<void()> onClose;
};

// The panel that hosts the shelf.
class DropShelfSurface : public FloatingPanelSurface {
public:
    // The panel's height as drawn: at least the ruled one, more when the shelf's texts need it.
    virtual int fittedHeight() const { return DropShelfRules::panelHeight; }
    virtual void setShelf(DropShelfCallbacks callbacks) = 0;
};

// The one drop shelf of the app and what opens and closes it from outside the app: a file drag to
// the top edge, Alt pressed twice, a release of the left button elsewhere. The global triggers
// report here on the GUI thread. GUI thread only.
class FloatingDropZoneController final : public QObject, public DropShelfControl {
    Q_OBJECT
public:
    using PanelFactory = std::function<std::unique_ptr<DropShelfSurface>()>;
    // Starts whatever watches the desktop and connects it to the controller, once.
    using TriggerInstaller = std::function<void(FloatingDropZoneController&)>;

    FloatingDropZoneController(PanelFactory makePanel, DelayScheduler& scheduler, const ScreenLocating& screens,
                               AnalyticsTracking& analytics, TriggerInstaller installTriggers,
                               QObject* parent = nullptr);
    ~FloatingDropZoneController() override;

    void configure(DropHandler onDropFiles) override;
    bool isVisible() const override { return isVisible_; }
    void show(const QString& trigger) override;
    void hide() override;

    // From the global triggers, which report what goes to other programs only: keys typed into
    // the app's own windows and releases over them are the app's own business.
    void fileDragReachedTopEdge();
    void leftButtonReleased(bool overOwnWindow = false);
    void modifiersChanged(ModifierKeys held, std::uint32_t timeMs, bool toOtherProgram = true);

    // A drop on a zone: local files only, all of them handed on in one call.
    void dropped(const QList<QUrl>& urls, DropPresetZone zone);

    DropShelfSurface* panel() const { return panel_.get(); }

    static constexpr std::chrono::milliseconds slideInDuration{220};
    static constexpr std::chrono::milliseconds fadeOutDuration{160};

private:
    PanelFactory makePanel_;
    DelayScheduler& scheduler_;
    const ScreenLocating& screens_;
    AnalyticsTracking& analytics_;
    TriggerInstaller installTriggers_;
    bool triggersInstalled_ = false;
    DropHandler onDropFiles_;
    std::unique_ptr<DropShelfSurface> panel_;
    std::unique_ptr<PanelMotion> motion_;
    DropShelfRules::DoubleAltDetector doubleAlt_;
    bool isVisible_ = false;
};

} // namespace TamsioMac
