/*
 * Paints and wires the kit's custom controls: a switch, an accessible slider, a segmented picker,
 * a progress ring, a card, an outlined panel and a divider. Every paint method reads
 * KitPalette::current() while it paints, so a change of look shows at the next repaint. The
 * segmented picker keeps its buttons and its selected index together: setTitles rebuilds the
 * buttons, and every selection change or appearance change goes through restyle, which rebuilds
 * each segment's face and lays the segments out again. The slider gets its accessibility interface
 * from a factory that is installed when the first KitSlider is constructed.
 */
#include "TamsioMac/Views/Kit/KitControls.h"

#include "TamsioMac/Views/Kit/KitPalette.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace TamsioMac {

namespace {

constexpr double ringDiameter = 46;
constexpr double ringLineWidth = 3.5;
constexpr double ringPadding = 8;
constexpr QSize switchSize(34, 20);

// Gives assistive technologies a value interface on top of the plain widget interface, so they can
// read the slider's range and step and set its value.
class AccessibleKitSlider final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleKitSlider(KitSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    // Qt asks for interfaces by type, so the value interface must be handed out here; every other
    // type goes to the widget base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return slider()->value(); }
    // A value that is not a number, or is NaN, is ignored. Any other value is clamped to the range
    // as a double and only then rounded. For example, with a range of 0 to 100, 3e9 becomes 100
    // and 42.5 becomes 43, since lround rounds halves away from zero.
    void setCurrentValue(const QVariant& value) override {
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        if (!isNumber || std::isnan(number)) return;
        const double held = std::clamp(number, double(slider()->minimum()), double(slider()->maximum()));
        slider()->setValue(static_cast<int>(std::lround(held)));
    }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }

private:
    QSlider* slider() const { return static_cast<QSlider*>(widget()); }
};

// Qt calls every installed factory for every object it needs an interface for. Returning nullptr
// leaves all other classes to the other factories. Only an object whose meta-class name is exactly
// KitSlider matches, so a subclass, which reports its own class name, gets Qt's default interface.
QAccessibleInterface* accessibleKitSlider(const QString& className, QObject* object) {
    if (className != QLatin1String(KitSlider::staticMetaObject.className()) || !object->isWidgetType()) return nullptr;
    return new AccessibleKitSlider(static_cast<KitSlider*>(object));
}

} // namespace

KitSlider::KitSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    // A function-local static runs its initialiser once per process, so the factory is installed
    // on the first construction and never added a second time.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(accessibleKitSlider);
        return true;
    }();
}

KitSwitch::KitSwitch(QWidget* parent) : KitButton(parent) { setCheckable(true); }

QSize KitSwitch::sizeHint() const { return switchSize; }

// The whole widget rect takes clicks, including any area outside the drawn track.
bool KitSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void KitSwitch::paintEvent(QPaintEvent*) {
    const KitPalette& palette = KitPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.4);
    // The 34×20 track sits at the left edge, centred vertically: in a widget 28 high it starts at
    // y = 4.
    const QRectF track = QRectF(QPointF(0, 0), QSizeF(switchSize)).translated(0, (height() - switchSize.height()) / 2.0);
    const QColor off = palette.dark() ? QColor(255, 255, 255, 56) : QColor(0, 0, 0, 40);
    painter.fillPath(capsulePath(track), isChecked() ? palette.emerald : off);
    // The knob is 4 px shorter than the track, giving 16 px with a 2 px inset. When checked its x
    // is 34 − 2 − 16 = 16; when unchecked it is 2.
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (showsFocusRing()) paintFocusRing(painter, capsulePath(track.adjusted(1, 1, -1, -1)));
}

KitSegmented::KitSegmented(QWidget* parent) : QWidget(parent) {
    // When the look changes, restyle rebuilds every face from the new palette; without this the
    // segments would keep their old colours.
    connect(&KitAppearance::instance(), &KitAppearance::changed, this, &KitSegmented::restyle);
}

// Old buttons are deleted before new ones are made. Each click lambda captures the segment's
// index, so the captured indices stay valid only until the next setTitles. A current index that is
// now out of range becomes −1 (nothing selected). A current index that is still in range is kept,
// even when the titles behind it have changed.
void KitSegmented::setTitles(const QStringList& titles) {
    qDeleteAll(segments_);
    segments_.clear();
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new KitButton(this);
        button->setText(titles[i]);
        button->installEventFilter(this);
        connect(button, &QAbstractButton::clicked, this, [this, i] { pick(i); });
        segments_.append(button);
        button->show();
    }
    if (current_ >= count()) current_ = -1;
    restyle();
}

// Sets the index without emitting activated. It accepts any value, including out-of-range ones,
// which leaves no segment selected.
void KitSegmented::setCurrentIndex(int index) {
    if (index == current_) return;
    current_ = index;
    restyle();
}

// This is the path for a person's choice, by click or arrow key. Out-of-range indices are dropped.
// activated fires only when the index actually changes, so clicking the selected segment again
// sends nothing.
void KitSegmented::pick(int index) {
    if (index < 0 || index >= count()) return;
    const bool changed = index != current_;
    setCurrentIndex(index);
    if (changed) emit activated(index);
}

// Segments are placed left to right from x = 2 with a 2 px gap, at y = 2. Only the selected
// segment gets a fill, a border and a semibold font. Its checked state and the "selected"
// description also carry the selection to assistive technologies.
void KitSegmented::restyle() {
    const KitPalette& palette = KitPalette::current();
    int x = 2;
    int height = 0;
    for (int i = 0; i < count(); ++i) {
        KitButton* button = segments_[i];
        const bool selected = i == current_;
        KitFace face;
        face.text = button->text();
        face.font = kitFont(12, selected ? Weight::semibold : Weight::medium);
        face.textColour = palette.textPrimary;
        face.padding = QMarginsF(12, 3, 12, 3);
        face.shape = FaceShape::roundedRect;
        face.radius = 5;
        face.fill = selected ? (palette.dark() ? QColor(255, 255, 255, 46) : QColor(Qt::white)) : QColor(Qt::transparent);
        face.borderColour = selected ? palette.border : QColor();
        face.borderWidth = selected ? 0.6 : 0;
        button->setFace(face);
        button->setChecked(selected);
        button->setAccessibleDescription(selected ? tr("selected") : QString());
        const QSize size = button->sizeHint();
        button->setGeometry(x, 2, size.width(), size.height());
        x += size.width() + 2;
        height = std::max(height, size.height());
    }
    // The fixed size makes layouts give the picker exactly the width its segments need; it is
    // recomputed on every restyle.
    setFixedSize(sizeHint());
    update();
}

// The hint repeats restyle's layout: with segments 50 and 60 wide and 22 high it is 2 + 52 + 62 =
// 116 wide and 22 + 4 = 26 high.
QSize KitSegmented::sizeHint() const {
    int width = 2;
    int height = 0;
    for (const KitButton* button : segments_) {
        width += button->sizeHint().width() + 2;
        height = std::max(height, button->sizeHint().height());
    }
    return {width, height + 4};
}

void KitSegmented::paintEvent(QPaintEvent*) {
    const KitPalette& palette = KitPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRectPath(rect(), 7), palette.dark() ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 18));
}

// Left and Right move both focus and selection to the neighbouring segment and consume the key. At
// either end, or for any other key, the event passes on unhandled. The Tab focus reason marks the
// move as keyboard focus, as a Tab press would.
bool KitSegmented::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int index = segments_.indexOf(static_cast<KitButton*>(watched));
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int step = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
        if (index >= 0 && step != 0 && index + step >= 0 && index + step < count()) {
            segments_[index + step]->setFocus(Qt::TabFocusReason);
            pick(index + step);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

KitProgressRing::KitProgressRing(QWidget* parent) : QWidget(parent) {
    // The ring only shows progress, so clicks pass through to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KitProgressRing::setValue(double arcFraction, const QString& text) {
    arcFraction_ = arcFraction;
    text_ = text;
    // The ring's text doubles as its accessible name, so a screen reader reads the same progress
    // text that is painted.
    setAccessibleName(text);
    update();
}

QSize KitProgressRing::sizeHint() const {
    // The 46 px ring plus 8 px of padding on each side gives a 62 px square.
    const int side = static_cast<int>(ringDiameter + 2 * ringPadding);
    return {side, side};
}

void KitProgressRing::paintEvent(QPaintEvent*) {
    const KitPalette& palette = KitPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = ringDiameter + 2 * ringPadding;
    // The disc is centred in the widget whatever its size. The ring is the disc inset by the
    // padding, so it is 46 px across again.
    const QRectF disc(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    // A translucent disc stands in for the blurred material Qt cannot draw.
    painter.setPen(Qt::NoPen);
    painter.setBrush(KitPalette::overlayMaterial());
    painter.drawEllipse(disc);
    const QRectF ring = disc.adjusted(ringPadding, ringPadding, -ringPadding, -ringPadding);
    paintProgressRing(painter, ring, arcFraction_, QColor(255, 255, 255, 56), palette.emeraldBright, ringLineWidth);
    painter.setFont(kitFont(11, Weight::bold, true));
    painter.setPen(Qt::white);
    painter.drawText(ring, Qt::AlignCenter, text_);
}

KitCard::KitCard(QWidget* parent) : QWidget(parent) {}

void KitCard::setRadius(double radius) {
    radius_ = radius;
    update();
}

void KitCard::paintEvent(QPaintEvent*) {
    const KitPalette& palette = KitPalette::current();
    QPainter painter(this);
    const QColor top = palette.dark() ? QColor(255, 255, 255, 40) : QColor(255, 255, 255, 200);
    paintGradientBorderCard(painter, rect(), radius_, palette.cardFill, top, palette.border, 1);
}

// `fill` names a colour field of KitPalette, not a colour. It is resolved against the current
// palette at each paint.
KitOutlinedPanel::KitOutlinedPanel(double radius, QColor KitPalette::*fill, double lineWidth, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill), lineWidth_(lineWidth) {}

void KitOutlinedPanel::paintEvent(QPaintEvent*) {
    const KitPalette& palette = KitPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRectPath(rect(), radius_), palette.*fill_);
    strokeRoundedRectInside(painter, rect(), radius_, palette.border, lineWidth_);
}

KitDivider::KitDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

void KitDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitPalette::current().borderStrong);
}

} // namespace TamsioMac
