/*
 * Builds one palette from the theme's colours for each appearance, each built once on first use,
 * and keeps a file-wide current appearance that every widget paints with. setCurrent changes it,
 * emits the notifier's signal so views rebuild colours they store in faces, then repaints every
 * widget.
 */
#include "TamsioMac/Views/Kit/KitPalette.h"

#include <QApplication>
#include <QWidget>

namespace TamsioMac {

namespace {

KitPalette make(ThemeAppearance appearance) {
    KitPalette p;
    p.appearance = appearance;
    p.canvas = MacTheme::canvas(appearance);
    p.surface = MacTheme::surface(appearance);
    p.surfaceElevated = MacTheme::surfaceElevated(appearance);
    p.cardFill = MacTheme::cardFill(appearance);
    p.border = MacTheme::border(appearance);
    p.borderStrong = MacTheme::borderStrong(appearance);
    // The accent colours take no appearance and are the same in both palettes.
    p.emerald = MacTheme::emerald();
    p.emeraldBright = MacTheme::emeraldBright();
    p.emeraldDim = MacTheme::emeraldDim();
    p.amber = MacTheme::amber();
    p.coral = MacTheme::coral();
    p.textPrimary = MacTheme::textPrimary(appearance);
    p.textSecondary = MacTheme::textSecondary(appearance);
    return p;
}

// Shared by current() and setCurrent(); it starts light until setCurrent is called.
ThemeAppearance currentAppearance = ThemeAppearance::light;

} // namespace

QColor withOpacity(QColor colour, double opacity) {
    // Multiplies rather than replaces alpha. For example, a colour at 0.8 with opacity 0.5 ends at
    // 0.4.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

QColor KitPalette::material() const { return withOpacity(surface, dark() ? 0.55 : 0.7); }

QColor KitPalette::overlayMaterial() { return QColor(28, 28, 30, 150); }

const KitPalette& KitPalette::of(ThemeAppearance appearance) {
    // Function-local statics are built once, on the first call, and the language makes that first
    // initialisation thread-safe.
    static const KitPalette light = make(ThemeAppearance::light);
    static const KitPalette dark = make(ThemeAppearance::dark);
    return appearance == ThemeAppearance::dark ? dark : light;
}

const KitPalette& KitPalette::current() { return of(currentAppearance); }

void KitPalette::setCurrent(ThemeAppearance appearance) {
    // Choosing the same appearance again sends no signal and repaints nothing.
    if (appearance == currentAppearance) return;
    currentAppearance = appearance;
    emit KitAppearance::instance().changed();
    // update() only schedules each repaint, so every widget paints later from the new current
    // palette.
    for (QWidget* widget : QApplication::allWidgets()) widget->update();
}

KitAppearance& KitAppearance::instance() {
    static KitAppearance notifier;
    return notifier;
}

} // namespace TamsioMac
