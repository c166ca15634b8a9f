/*
 * Supplies the kit's fonts and outline painting: a weight name becomes a Qt font weight, and
 * rectangles become rounded or capsule paths whose corner radius is clamped to fit. The stroke
 * helpers inset the shape by half the line width and, for rounded shapes, shrink the radius by the
 * same half, so the stroke's outer edge falls on the given outline. They all draw through
 * strokePath, which saves and restores the painter, so the caller's pen, brush and render hints
 * come back unchanged. The card and ring painters also save and restore the painter.
 */
#include "TamsioMac/Views/Kit/KitPainting.h"

#include <QFontDatabase>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace TamsioMac {

namespace {

QFont::Weight qtWeight(Weight weight) {
    switch (weight) {
    case Weight::regular: return QFont::Normal;
    case Weight::medium: return QFont::Medium;
    case Weight::semibold: return QFont::DemiBold;
    case Weight::bold: return QFont::Bold;
    case Weight::heavy: return QFont::ExtraBold;
    case Weight::black: return QFont::Black;
    }
    // Reached only by a value outside the six enumerators, such as one cast from an integer; it
    // falls back to the normal weight.
    return QFont::Normal;
}

// A pen is centred on its path, so moving each edge in by half the width puts the stroke's outer
// edge on `rect`. For example, (0, 0, 100×40) with width 2 becomes (1, 1, 98×38).
QRectF insetForStroke(const QRectF& rect, double lineWidth) {
    const double half = lineWidth / 2;
    return rect.adjusted(half, half, -half, -half);
}

void strokePath(QPainter& painter, const QPainterPath& path, const QPen& pen) {
    painter.save();
    // Only the outline is drawn, with no brush. Antialiasing and the pen are undone by the restore
    // below.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

} // namespace

QFont kitFont(double pixelSize, Weight weight, bool monospaced) {
    // A default QFont is the application's font, so only the fixed-pitch case asks the font
    // database.
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    // Pixel sizes are integers in QFont; round the layouts' half sizes to the nearest pixel.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setWeight(qtWeight(weight));
    return font;
}

QPainterPath roundedRectPath(const QRectF& rect, double radius) {
    QPainterPath path;
    // The corners never grow past half the shorter side. For example, a 100×20 rectangle asked for
    // radius 30 gets 10, which gives fully round ends.
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, r, r);
    return path;
}

// Half the shorter side is the largest radius roundedRectPath allows, so the short sides become
// semicircles.
QPainterPath capsulePath(const QRectF& rect) { return roundedRectPath(rect, std::min(rect.width(), rect.height()) / 2); }

void strokeRoundedRectInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour,
                             double lineWidth) {
    const double half = lineWidth / 2;
    // The inset path's corners are kept concentric with the outer ones by taking off the same half
    // width. For example, radius 10 and width 2 give 9. A radius smaller than the half width
    // becomes square corners instead of a negative radius.
    strokePath(painter, roundedRectPath(insetForStroke(rect, lineWidth), std::max(0.0, radius - half)),
               QPen(colour, lineWidth));
}

void strokeCapsuleInside(QPainter& painter, const QRectF& rect, const QColor& colour, double lineWidth) {
    strokePath(painter, capsulePath(insetForStroke(rect, lineWidth)), QPen(colour, lineWidth));
}

void strokeEllipseInside(QPainter& painter, const QRectF& rect, const QColor& colour, double lineWidth) {
    QPainterPath path;
    path.addEllipse(insetForStroke(rect, lineWidth));
    strokePath(painter, path, QPen(colour, lineWidth));
}

void strokeDashedRoundedRectInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour,
                                   double lineWidth, double on, double off) {
    // Flat caps keep each dash exactly `on` pixels long. Qt's default square caps would stretch
    // every dash by a pen width and shorten the gaps.
    QPen pen(colour, lineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Pixels become pen widths. For example, on 6 and off 5 at width 1 stay {6, 5}, while at width
    // 2 they become {3, 2.5}.
    pen.setDashPattern({on / lineWidth, off / lineWidth});
    pen.setMiterLimit(10);
    const double half = lineWidth / 2;
    strokePath(painter, roundedRectPath(insetForStroke(rect, lineWidth), std::max(0.0, radius - half)), pen);
}

void paintGradientBorderCard(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                             const QColor& borderTop, const QColor& borderBottom, double lineWidth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill covers the whole rectangle and the border is drawn inset over its edge, so no
    // sliver of background shows between the two.
    painter.fillPath(roundedRectPath(rect, radius), fill);
    // The gradient runs down the rectangle's left edge. Being vertical, it colours every column
    // alike.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, borderTop);
    gradient.setColorAt(1, borderBottom);
    const double half = lineWidth / 2;
    strokePath(painter, roundedRectPath(insetForStroke(rect, lineWidth), std::max(0.0, radius - half)),
               QPen(QBrush(gradient), lineWidth));
    painter.restore();
}

void paintProgressRing(QPainter& painter, const QRectF& box, double fraction, const QColor& track,
                       const QColor& arc, double lineWidth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, lineWidth));
    // Unlike the inside helpers, the ring is stroked on `box` itself, so half of each line lies
    // outside it.
    painter.drawEllipse(box);
    QPen arcPen(arc, lineWidth);
    arcPen.setCapStyle(Qt::RoundCap);
    painter.setPen(arcPen);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock: start at twelve
    // and sweep a negative span to grow clockwise.
    const int span = -static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 360 * 16));
    painter.drawArc(box, 90 * 16, span);
    painter.restore();
}

} // namespace TamsioMac
