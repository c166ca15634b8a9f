/*
 * Builds the window under every floating panel and keeps its content widget inset by the padding
 * on each side. Whether the desktop shows translucency is read once, at construction. With it, the
 * margin is see-through and paintEvent draws a shadow there. Without it, placeContent masks the
 * window to the content's rounded outline, again on every resize and every change of content.
 */
#include "TamsioMac/Views/FloatingPanel.h"

#include "TamsioMac/Views/Kit/KitPainting.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRegion>

namespace TamsioMac {

FloatingPanelWindow::FloatingPanelWindow(double contentRadius, int contentPadding)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      contentRadius_(contentRadius), contentPadding_(contentPadding), translucent_(desktopShowsTranslucency()) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // Qt shows tooltips in the active window only, and a panel is never activated.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    if (translucent_) setAttribute(Qt::WA_TranslucentBackground);
}

// content_ is a QPointer, so content that was deleted elsewhere reads as null here and is not
// hidden twice.
void FloatingPanelWindow::setContent(QWidget* content) {
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    // The content is parented and placed before it is shown, so it appears at its final geometry.
    content->setParent(this);
    placeContent();
    content->show();
}

QRect FloatingPanelWindow::contentRect() const {
    return rect().adjusted(contentPadding_, contentPadding_, -contentPadding_, -contentPadding_);
}

void FloatingPanelWindow::placeContent() {
    if (content_) content_->setGeometry(contentRect());
    if (!translucent_) {
        const QPolygon outline = roundedRectPath(contentRect(), contentRadius_).toFillPolygon().toPolygon();
        setMask(QRegion(outline));
    }
}

void FloatingPanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeContent();
}

// A soft shadow in the see-through margin, below and around the content.
void FloatingPanelWindow::paintEvent(QPaintEvent*) {
    if (!translucent_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF content = contentRect();
    // Rings run from the outermost in, each 2 lower than the content and filled with alpha 14. The
    // fills stack, so nearer the content more rings overlap and the shadow darkens: with padding
    // 6, the outermost band gets one layer and the band at the content's edge gets six.
    for (int ring = contentPadding_; ring >= 1; --ring) {
        const double spread = ring;
        const QRectF shadow = content.adjusted(-spread, -spread + 2, spread, spread + 2);
        painter.fillPath(roundedRectPath(shadow, contentRadius_ + spread), QColor(0, 0, 0, 14));
    }
}

} // namespace TamsioMac
