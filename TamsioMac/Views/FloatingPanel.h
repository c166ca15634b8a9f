#pragma once

#include "TamsioMac/Services/FloatingPanelSurface.h"

#include <QPointer>
#include <QWidget>

namespace TamsioMac {

// The window of a floating panel: frameless, above other windows, never focused, left alone by
// the window manager (override-redirect on X11), with a see-through margin around its rounded
// content for the shadow. Where no compositor can show translucency, the window is cut to the
// content's rounded shape instead.
class FloatingPanelWindow : public QWidget {
public:
    FloatingPanelWindow(double contentRadius, int contentPadding);

    // Replaces the content; the old one goes once the event loop is back, as it may be the one
    // whose click led here.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    QRect contentRect() const;
    void placeContent();

private:
    double contentRadius_;
    int contentPadding_;
    bool translucent_;
    QPointer<QWidget> content_;
};

// The panel window as the services see it.
template <class Surface>
class FloatingPanel : public FloatingPanelWindow, public Surface {
public:
    using FloatingPanelWindow::FloatingPanelWindow;

    QRect frame() const override { return geometry(); }
    void setFrame(const QRect& frame) override {
        setGeometry(frame);
        // A hidden window hears of its new size only when shown.
        placeContent();
    }
    double opacity() const override { return opacity_; }
    void setOpacity(double opacity) override {
        opacity_ = opacity;
        setWindowOpacity(opacity);
    }
    void orderFront() override {
        QWidget::show();
        raise();
    }
    void orderOut() override { hide(); }
    bool isOrderedIn() const override { return isVisible(); }

private:
    double opacity_ = 1.0;
};

} // namespace TamsioMac
