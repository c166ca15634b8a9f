#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

namespace TamsioMac {

// The window of a floating panel: made once, then moved, faded, brought in front of other
// windows without taking focus, and taken off the screen again. Rectangles are in the desktop's
// coordinates (origin at the top left, logical pixels).
class FloatingPanelSurface {
public:
    virtual ~FloatingPanelSurface() = default;

    virtual QRect frame() const = 0;
    virtual void setFrame(const QRect& frame) = 0;
    virtual double opacity() const = 0;
    virtual void setOpacity(double opacity) = 0;
    // Shows the panel above other windows; it never becomes the focused window.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isOrderedIn() const = 0;
};

// A screen's whole frame and the part of it that panels, docks and bars leave free.
struct ScreenArea {
    QRect frame;
    QRect available;
};

// Where the screens and the pointer are.
class ScreenLocating {
public:
    virtual ~ScreenLocating() = default;
    virtual QPoint pointer() const = 0;
    // The primary screen, else the first one; none when there is no screen at all.
    virtual std::optional<ScreenArea> mainScreen() const = 0;
    // The first screen whose frame holds the pointer.
    virtual std::optional<ScreenArea> screenWithPointer() const = 0;
};

// Whether windows may be translucent here: on X11 only while a compositing manager runs.
bool desktopShowsTranslucency();

// The application's screens and the real pointer.
class DesktopScreens final : public ScreenLocating {
public:
    QPoint pointer() const override;
    std::optional<ScreenArea> mainScreen() const override;
    std::optional<ScreenArea> screenWithPointer() const override;
};

} // namespace TamsioMac
