#pragma once

#include "TamsioMac/Views/Kit/KitPainting.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;
class QWidget;

namespace TamsioMac {

enum class FaceShape { none, capsule, roundedRect, circle };

// What a painted control shows: an optional symbol and an optional text side by side, padded, on
// an optional filled and outlined shape. Buttons, chips, pills and badges are all faces.
struct KitFace {
    QString symbol;
    double symbolSize = 0; // pixels; 0 takes the font's pixel size
    QColor symbolColour;   // invalid: the text colour
    QPointF symbolOffset;

    QString text;
    QFont font;
    QColor textColour;
    bool strikeOut = false;

    double spacing = 5;
    QMarginsF padding;
    FaceShape shape = FaceShape::none;
    double radius = 0;
    QColor fill;
    QColor borderColour;
    double borderWidth = 0;
    QSizeF fixedSize; // empty: the content's own size
    Qt::Alignment alignment = Qt::AlignCenter; // of the content in a larger rectangle

    // A bare text (leading-aligned), or a bare symbol, with no shape.
    static KitFace label(const QString& text, const QFont& font, const QColor& colour);
    static KitFace glyph(const QString& symbol, double size, const QColor& colour);

    bool operator==(const KitFace&) const = default;

    QSizeF sizeHint() const;
    void paint(QPainter& painter, const QRectF& rect, const QWidget* widget) const;
    QPainterPath shapePath(const QRectF& rect) const;
};

} // namespace TamsioMac
