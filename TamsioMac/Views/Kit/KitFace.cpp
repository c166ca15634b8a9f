/*
 * Measures and paints a KitFace, an optional symbol and optional text laid out in a row inside
 * padding, on a shape that may be filled and outlined. sizeHint adds up the symbol size, the gap,
 * the text width and the padding, unless a fixed size overrides all of them. paint fills and
 * strokes the shape, then places the content row by its alignment and draws the symbol pixmap and
 * the elided text. Text widths for layout go through a process-wide cache; symbol pixmaps come
 * from kitSymbol.
 */
#include "TamsioMac/Views/Kit/KitFace.h"

#include "TamsioMac/Views/Kit/KitIcons.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <utility>

namespace TamsioMac {

namespace {

// A face with no symbol takes no space for it. Otherwise the size is symbolSize, or the font's
// pixel size when symbolSize is 0 or below.
double symbolPixels(const KitFace& face) {
    if (face.symbol.isEmpty()) return 0;
    return face.symbolSize > 0 ? face.symbolSize : face.font.pixelSize();
}

QFont drawnFont(const KitFace& face) {
    QFont font = face.font;
    font.setStrikeOut(face.strikeOut);
    return font;
}

// The width of `text` in `font`, shaped once per run: the same chip labels, formats and button
// texts come back on every card, and a card's first layout would shape each of them again.
// GUI thread only.
double textWidth(const QFont& font, const QString& text) {
    // The key holds both font and text, so the same string in another weight or size is measured
    // on its own. Widths are rounded up to whole pixels.
    static QHash<std::pair<QFont, QString>, double> widths;
    const std::pair<QFont, QString> key(font, text);
    if (const auto found = widths.constFind(key); found != widths.constEnd()) return *found;
    // File names and sizes differ from file to file: the cache starts again rather than grow.
    if (widths.size() >= 4096) widths.clear();
    const double width = std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    widths.insert(key, width);
    return width;
}

} // namespace

KitFace KitFace::label(const QString& text, const QFont& font, const QColor& colour) {
    KitFace face;
    face.text = text;
    face.font = font;
    face.textColour = colour;
    face.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return face;
}

KitFace KitFace::glyph(const QString& symbol, double size, const QColor& colour) {
    KitFace face;
    face.symbol = symbol;
    face.symbolSize = size;
    face.symbolColour = colour;
    face.textColour = colour;
    return face;
}

// For example, a 16 px symbol, text 40 px wide, spacing 5 and padding 12/3/12/3 give 16 + 5 + 40 +
// 24 = 85 wide. With a 15 px text line the height is max(16, 15) + 6 = 22. The gap counts only
// when both parts are present.
QSizeF KitFace::sizeHint() const {
    if (!fixedSize.isEmpty()) return fixedSize;
    const double icon = symbolPixels(*this);
    const double width = text.isEmpty() ? 0 : textWidth(font, text);
    const double gap = (icon > 0 && width > 0) ? spacing : 0;
    const double height = std::max(icon, text.isEmpty() ? 0.0 : std::ceil(QFontMetricsF(font).height()));
    return {icon + gap + width + padding.left() + padding.right(), height + padding.top() + padding.bottom()};
}

QPainterPath KitFace::shapePath(const QRectF& rect) const {
    QPainterPath path;
    switch (shape) {
    case FaceShape::none: path.addRect(rect); break;
    case FaceShape::capsule: path = capsulePath(rect); break;
    case FaceShape::roundedRect: path = roundedRectPath(rect, radius); break;
    case FaceShape::circle: path.addEllipse(rect); break;
    }
    return path;
}

// The painter's state is saved and restored, so the caller's pen, font and hints are unchanged
// afterwards.
void KitFace::paint(QPainter& painter, const QRectF& rect, const QWidget* widget) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A shape of none has nothing to fill. A transparent or invalid fill is skipped.
    if (shape != FaceShape::none && fill.isValid() && fill.alpha() > 0) painter.fillPath(shapePath(rect), fill);
    if (borderWidth > 0 && borderColour.isValid()) {
        switch (shape) {
        case FaceShape::capsule: strokeCapsuleInside(painter, rect, borderColour, borderWidth); break;
        case FaceShape::circle: strokeEllipseInside(painter, rect, borderColour, borderWidth); break;
        // The default branch covers roundedRect, and none as well, so a border on a shapeless face
        // is drawn as a rounded rect with the face's radius.
        default: strokeRoundedRectInside(painter, rect, radius, borderColour, borderWidth); break;
        }
    }

    const QFontMetricsF metrics(font);
    const double icon = symbolPixels(*this);
    const double textWidth = text.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(text));
    const double gap = (icon > 0 && textWidth > 0) ? spacing : 0;
    const QRectF content = rect.marginsRemoved(padding);
    // The content is clamped to the padded rect. In a rect 100 wide, 61 px of content centred
    // starts 19.5 px in, while 130 px of content starts at the left edge and its text is elided.
    const double contentWidth = std::min(icon + gap + textWidth, content.width());
    double x = content.left();
    if (alignment & Qt::AlignHCenter) x += (content.width() - contentWidth) / 2;
    else if (alignment & Qt::AlignRight) x += content.width() - contentWidth;
    if (icon > 0) {
        const double dpr = widget ? widget->devicePixelRatioF() : 1.0;
        const QColor tint = symbolColour.isValid() ? symbolColour : textColour;
        const QPixmap pixmap = kitSymbol(symbol, tint, static_cast<int>(std::lround(icon)), dpr);
        const QPointF at(x + symbolOffset.x(), content.center().y() - icon / 2 + symbolOffset.y());
        painter.drawPixmap(at, pixmap);
        x += icon + gap;
    }
    if (textWidth > 0) {
        painter.setFont(drawnFont(*this));
        painter.setPen(textColour);
        const QRectF textRect(x, content.top(), content.right() - x, content.height());
        // The half-pixel slack stops a text whose rounded-up width exactly fills the rect from
        // being elided.
        const QString shown = metrics.elidedText(text, Qt::ElideRight, textRect.width() + 0.5);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    painter.restore();
}

} // namespace TamsioMac
