/*
 * Defines the app's named colours as function-local statics, each built once on first call and
 * returned by reference, so all callers share one object per colour. Palette-dependent colours
 * hold a light and a dark value in a Dynamic and pick one by appearance; the accents are single
 * colours. Both border shades derive from the separator colour, so changing the separator shifts
 * both.
 */
#include "TamsioMac/Models/MacTheme.h"

namespace TamsioMac::MacTheme {
namespace {

// Takes channels from 0 to 1, the way the accent colours are written.
QColor fixed(double red, double green, double blue, double opacity = 1.0) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(opacity));
}

// Takes channels from 0 to 255 with a separate opacity from 0 to 1. For example, rgba(0, 0, 0,
// 0.1) is black at ten percent.
QColor rgba(int red, int green, int blue, double opacity = 1.0) {
    QColor colour(red, green, blue);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// A colour with one value per palette.
struct Dynamic {
    QColor light;
    QColor dark;
    // Any appearance other than dark falls to the light value.
    const QColor& in(ThemeAppearance appearance) const {
        return appearance == ThemeAppearance::dark ? dark : light;
    }
};

// Shared by border and borderStrong; borderStrong uses it at full strength.
const Dynamic& separator() {
    static const Dynamic colour{rgba(0, 0, 0, 0.1), rgba(255, 255, 255, 0.1)};
    return colour;
}

// Scales the existing alpha instead of replacing it. The separator's 0.1 times 0.6 gives border an
// alpha of 0.06.
QColor withOpacity(QColor colour, double factor) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * factor));
    return colour;
}

} // namespace

const QColor& canvas(ThemeAppearance appearance) {
    static const Dynamic colour{rgba(236, 236, 236), rgba(30, 30, 30)};
    return colour.in(appearance);
}

const QColor& surface(ThemeAppearance appearance) {
    static const Dynamic colour{rgba(255, 255, 255), rgba(40, 40, 40)};
    return colour.in(appearance);
}

const QColor& surfaceElevated(ThemeAppearance appearance) {
    static const Dynamic colour{rgba(226, 226, 226), rgba(22, 22, 22)};
    return colour.in(appearance);
}

const QColor& cardFill(ThemeAppearance appearance) {
    // Translucent, so the card tints whatever lies beneath it instead of covering it.
    static const Dynamic colour{rgba(0, 0, 0, 0.032), rgba(255, 255, 255, 0.055)};
    return colour.in(appearance);
}

const QColor& border(ThemeAppearance appearance) {
    // Built once, so it reads separator() only on its first call.
    static const Dynamic colour{withOpacity(separator().light, 0.6), withOpacity(separator().dark, 0.6)};
    return colour.in(appearance);
}

const QColor& borderStrong(ThemeAppearance appearance) { return separator().in(appearance); }

const QColor& textPrimary(ThemeAppearance appearance) {
    static const Dynamic colour{rgba(0, 0, 0, 0.85), rgba(255, 255, 255, 0.85)};
    return colour.in(appearance);
}

const QColor& textSecondary(ThemeAppearance appearance) {
    static const Dynamic colour{rgba(0, 0, 0, 0.5), rgba(255, 255, 255, 0.55)};
    return colour.in(appearance);
}

// The accent colours ignore appearance and are the same in both palettes.
const QColor& emerald() {
    static const QColor colour = fixed(0.063, 0.725, 0.506);
    return colour;
}

const QColor& emeraldBright() {
    static const QColor colour = fixed(0.082, 0.847, 0.596);
    return colour;
}

const QColor& emeraldDim() {
    // Uses the same channels as emerald, at 14 percent opacity.
    static const QColor colour = fixed(0.063, 0.725, 0.506, 0.14);
    return colour;
}

const QColor& amber() {
    static const QColor colour = fixed(0.93, 0.62, 0.14);
    return colour;
}

const QColor& coral() {
    static const QColor colour = fixed(0.92, 0.3, 0.3);
    return colour;
}

const QColor& systemGray(ThemeAppearance appearance) {
    static const Dynamic colour{rgba(140, 140, 146), rgba(150, 150, 156)};
    return colour.in(appearance);
}

const QColor& systemBlue(ThemeAppearance appearance) {
    static const Dynamic colour{rgba(24, 118, 242), rgba(52, 140, 255)};
    return colour.in(appearance);
}

const QColor& systemIndigo(ThemeAppearance appearance) {
    static const Dynamic colour{rgba(92, 88, 212), rgba(108, 104, 232)};
    return colour.in(appearance);
}

const QColor& systemOrange(ThemeAppearance appearance) {
    static const Dynamic colour{rgba(245, 145, 20), rgba(255, 160, 40)};
    return colour.in(appearance);
}

const QColor& systemPurple(ThemeAppearance appearance) {
    static const Dynamic colour{rgba(168, 84, 214), rgba(186, 98, 232)};
    return colour.in(appearance);
}

const QColor& systemTeal(ThemeAppearance appearance) {
    static const Dynamic colour{rgba(40, 168, 190), rgba(70, 192, 212)};
    return colour.in(appearance);
}

const QColor& systemPink(ThemeAppearance appearance) {
    static const Dynamic colour{rgba(238, 52, 92), rgba(255, 66, 106)};
    return colour.in(appearance);
}

} // namespace TamsioMac::MacTheme
