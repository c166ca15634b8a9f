/*
 * Draws the tray icon by hand on a transparent 64-pixel square, in the theme's emerald with a
 * round-capped six-pixel pen. The idle icon is two arrows pointing inward. While the queue runs,
 * the icon is two circling arcs with three dots. traySymbolName gives the matching symbol name for
 * each state.
 */
#include "TamsioMac/Views/TraySymbol.h"

#include "TamsioMac/Models/MacTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace TamsioMac {
namespace {

constexpr int canvasSize = 64;

// Draws two 11-pixel strokes from tip, each turned 35 degrees to one side of the line back toward
// from, which makes a V pointing at tip.
void drawArrowHead(QPainter& painter, QPointF tip, QPointF from) {
    const QLineF shaft(tip, from);
    QLineF wing = shaft;
    wing.setLength(11);
    QLineF left = wing, right = wing;
    left.setAngle(shaft.angle() + 35);
    right.setAngle(shaft.angle() - 35);
    painter.drawLine(left);
    painter.drawLine(right);
}

// Two arrows meeting in the middle: making smaller.
void drawCompress(QPainter& painter) {
    const QPointF topTip(28, 28), bottomTip(36, 36);
    painter.drawLine(QPointF(10, 10), topTip);
    drawArrowHead(painter, topTip, QPointF(10, 10));
    painter.drawLine(QPointF(54, 54), bottomTip);
    drawArrowHead(painter, bottomTip, QPointF(54, 54));
}

// Two arcs chasing each other: work going round.
void drawCircling(QPainter& painter) {
    const QRectF ring(12, 12, 40, 40);
    // Angles are in sixteenths of a degree. Each arc spans 130 degrees, one starting at 30 and one
    // at 210, which leaves two 50-degree gaps where the heads sit.
    painter.drawArc(ring, 30 * 16, 130 * 16);
    painter.drawArc(ring, 210 * 16, 130 * 16);
    drawArrowHead(painter, QPointF(14.7, 22), QPointF(22, 13.5));
    drawArrowHead(painter, QPointF(49.3, 42), QPointF(42, 50.5));
}

} // namespace

QString traySymbolName(bool isProcessingQueue) {
    return isProcessingQueue ? QStringLiteral("arrow.triangle.2.circlepath")
                             : QStringLiteral("arrow.down.right.and.arrow.up.left");
}

QIcon traySymbolIcon(bool isProcessingQueue) {
    QPixmap pixmap(canvasSize, canvasSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(MacTheme::emerald(), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    if (isProcessingQueue) {
        drawCircling(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(MacTheme::emerald());
        // Three dots at x 36, 46 and 56 on y 58, each with radius 4, in the bottom-right corner.
        // NoPen draws them as plain fills.
        for (int dot = 0; dot < 3; ++dot) painter.drawEllipse(QPointF(36 + dot * 10, 58), 4, 4);
    } else {
        drawCompress(painter);
    }
    // Painting is ended before the pixmap is wrapped in the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace TamsioMac
