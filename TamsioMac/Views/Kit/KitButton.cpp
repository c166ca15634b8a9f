/*
 * Kit widgets that paint a KitFace: a focusable button, a static pill, and a wrapping text block
 * limited to a number of lines. Button and pill cache a size hint from the face and drop it only
 * when setFace receives a different face, so setting the same face again costs nothing.
 * bindCheckedState ties a checkable button's state to a predicate on the view's model, and
 * paintFocusRing draws the ring a button shows under keyboard focus.
 */
#include "TamsioMac/Views/Kit/KitButton.h"

#include "TamsioMac/Views/Kit/KitPalette.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPainter>
#include <QTextLayout>
#include <QFontMetricsF>

#include <cmath>

namespace TamsioMac {

namespace {

// Each side is rounded up so the face always fits; for example, 24.2 by 21.6 becomes 25 by 22.
QSize roundedUp(const QSizeF& size) {
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

// OtherFocusReason counts as keyboard, so focus handed back by code, as GalleryMediaCard does
// after a rebuild, still shows the ring. Mouse focus does not.
bool isKeyboardReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
           reason == Qt::OtherFocusReason;
}

} // namespace

void paintFocusRing(QPainter& painter, const QPainterPath& shape) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A 2-pixel emerald stroke at 0.9 opacity along the shape; save and restore leave the caller's
    // painter as it was.
    painter.setPen(QPen(withOpacity(KitPalette::current().emerald, 0.9), 2));
    painter.drawPath(shape);
    painter.restore();
}

void bindCheckedState(QAbstractButton* button, std::function<bool()> shown, std::function<void(bool on)> turned) {
    // The button starts out in the model's state.
    button->setChecked(shown());
    QObject::connect(button, &QAbstractButton::toggled, button,
                     [button, shown = std::move(shown), turned = std::move(turned)](bool on) {
                         // A toggle that matches the model is ignored, which also ends the echo of
                         // the setChecked call below.
                         if (on == shown()) return;
                         // The operation may rebuild the view that holds the button.
                         const QPointer<QAbstractButton> alive(button);
                         turned(on);
                         // The button is snapped to whatever the model now says, even if the
                         // operation did not change it.
                         if (alive) alive->setChecked(shown());
                     });
}

KitButton::KitButton(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // StrongFocus lets both Tab and a click give the button focus.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

KitButton::KitButton(const KitFace& face, QWidget* parent) : KitButton(parent) { setFace(face); }

void KitButton::setFace(const KitFace& face) {
    // Views set their faces again on every change of what they show; most faces stay the same.
    if (face == face_ && sizeHint_.isValid()) return;
    face_ = face;
    sizeHint_ = QSize();
    setText(face.text);
    updateAccessibleName();
    updateGeometry();
    update();
}

void KitButton::setHelp(const QString& help) {
    help_ = help;
    setToolTip(help);
    updateAccessibleName();
}

// A glyph-only face has no text, so its help text names it for accessibility.
void KitButton::updateAccessibleName() { setAccessibleName(face_.text.isEmpty() ? help_ : face_.text); }

void KitButton::setContentOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

QSize KitButton::sizeHint() const {
    // Computed on first request and kept until setFace changes the face.
    if (!sizeHint_.isValid()) sizeHint_ = roundedUp(face_.sizeHint());
    return sizeHint_;
}

// The button is never laid out smaller than its face.
QSize KitButton::minimumSizeHint() const { return sizeHint(); }

void KitButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Disabled buttons draw at 40% of the content opacity. The focus ring is drawn at full opacity
    // and inset by 1 pixel so its stroke is not cut off at the edge.
    painter.setOpacity(isEnabled() ? opacity_ : opacity_ * 0.4);
    const QRectF area = rect();
    face_.paint(painter, area, this);
    if (showsFocusRing()) {
        painter.setOpacity(1);
        paintFocusRing(painter, face_.shapePath(area.adjusted(1, 1, -1, -1)));
    }
}

void KitButton::keyPressEvent(QKeyEvent* event) {
    // Return and Enter without modifiers click the button as Space does, and other keys go to
    // QAbstractButton.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void KitButton::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = isKeyboardReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void KitButton::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

bool KitButton::hitButton(const QPoint& pos) const {
    // Only the drawn shape takes clicks, as a capsule or rounded tile would.
    return face_.shapePath(rect()).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

KitPill::KitPill(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

KitPill::KitPill(const KitFace& face, QWidget* parent) : KitPill(parent) { setFace(face); }

void KitPill::setFace(const KitFace& face) {
    if (face == face_ && sizeHint_.isValid()) return;
    face_ = face;
    sizeHint_ = QSize();
    setAccessibleName(face.text);
    updateGeometry();
    update();
}

void KitPill::setShrinkable(bool shrinkable) {
    shrinkable_ = shrinkable;
    // A shrinkable pill is Preferred horizontally, so a layout can narrow it below its face's
    // width.
    setSizePolicy(shrinkable ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

QSize KitPill::sizeHint() const {
    if (!sizeHint_.isValid()) sizeHint_ = roundedUp(face_.sizeHint());
    return sizeHint_;
}

// A shrinkable pill can go down to zero width but keeps its height.
QSize KitPill::minimumSizeHint() const { return shrinkable_ ? QSize(0, sizeHint().height()) : sizeHint(); }

void KitPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    face_.paint(painter, rect(), this);
}


KitTextBlock::KitTextBlock(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void KitTextBlock::setContent(const QString& text, const QFont& font, const QColor& colour, int maxLines) {
    text_ = text;
    font_ = font;
    colour_ = colour;
    // At least one line is always allowed.
    maxLines_ = std::max(1, maxLines);
    setAccessibleName(text);
    updateGeometry();
    update();
}

QStringList KitTextBlock::lines(double width) const {
    QStringList result;
    // Empty text or a width of zero or less gives no lines.
    if (text_.isEmpty() || width <= 0) return result;
    QTextLayout layout(text_, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Example with maxLines_ 2: the first line is kept as wrapped, and the second takes all
        // the remaining text, its whitespace collapsed, elided to the width. With maxLines_ 1 the
        // whole text is elided onto one line.
        if (result.size() + 1 == maxLines_) {
            // The last allowed line takes the whole rest, elided.
            const QFontMetricsF metrics(font_);
            result.append(metrics.elidedText(text_.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        // Earlier lines are trimmed of the spaces left at the wrap.
        result.append(text_.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

int KitTextBlock::heightForWidth(int width) const {
    const auto count = lines(width).size();
    // Even empty text reserves one line; for example, a spacing of 13.2 over two lines gives 27.
    return static_cast<int>(std::ceil(QFontMetricsF(font_).lineSpacing() * std::max<qsizetype>(count, 1)));
}

QSize KitTextBlock::sizeHint() const {
    const int width = static_cast<int>(std::ceil(QFontMetricsF(font_).horizontalAdvance(text_)));
    // The natural single-line width, capped at 400, with the height that wrapping at that width
    // needs.
    return {std::min(width, 400), heightForWidth(std::min(width, 400))};
}

// Before the first layout the width is 0, so the height is estimated at 200 pixels wide.
QSize KitTextBlock::minimumSizeHint() const { return {0, heightForWidth(width() > 0 ? width() : 200)}; }

void KitTextBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(colour_);
    const double spacing = QFontMetricsF(font_).lineSpacing();
    double y = 0;
    for (const QString& line : lines(width())) {
        // Each line gets its own row one line spacing high, so the painted height matches
        // heightForWidth for the same width.
        painter.drawText(QRectF(0, y, width(), spacing), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += spacing;
    }
}

} // namespace TamsioMac
