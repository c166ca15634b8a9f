#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace TamsioMac {

// Font weights by the names the layouts use.
enum class Weight { regular, medium, semibold, bold, heavy, black };

// The system font at `pixelSize` logical pixels; `monospaced` takes the fixed-pitch family.
QFont kitFont(double pixelSize, Weight weight = Weight::regular, bool monospaced = false);

QPainterPath roundedRectPath(const QRectF& rect, double radius);
QPainterPath capsulePath(const QRectF& rect);

// Shapes outlined on their inside: the stroke lies within `rect`, as a border drawn inside the
// edge does, so a clipped parent never cuts half of it off.
void strokeRoundedRectInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour,
                             double lineWidth);
void strokeCapsuleInside(QPainter& painter, const QRectF& rect, const QColor& colour, double lineWidth);
void strokeEllipseInside(QPainter& painter, const QRectF& rect, const QColor& colour, double lineWidth);

// A dashed inside outline; `on` and `off` are lengths in pixels (Qt counts dashes in pen widths).
void strokeDashedRoundedRectInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour,
                                   double lineWidth, double on, double off);

// A card: `fill` in a rounded rectangle outlined inside by a vertical gradient from `borderTop` to
// `borderBottom`.
void paintGradientBorderCard(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                             const QColor& borderTop, const QColor& borderBottom, double lineWidth);

// A ring in `box`: the full `track` circle, then the arc from the top, clockwise, over `fraction`
// (0 to 1) of the circle with round caps.
void paintProgressRing(QPainter& painter, const QRectF& box, double fraction, const QColor& track,
                       const QColor& arc, double lineWidth);

} // namespace TamsioMac
