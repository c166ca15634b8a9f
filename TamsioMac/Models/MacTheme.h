#pragma once

#include <QColor>

namespace TamsioMac {

// Which of the two palettes a colour is drawn in.
enum class ThemeAppearance { light, dark };

// The app's named colours, used by every view. Each is made once, on first use, and shared;
// the desktop's own colours are our light and dark palettes.
namespace MacTheme {

const QColor& canvas(ThemeAppearance appearance);
const QColor& surface(ThemeAppearance appearance);
const QColor& surfaceElevated(ThemeAppearance appearance);
const QColor& cardFill(ThemeAppearance appearance);
const QColor& border(ThemeAppearance appearance);
const QColor& borderStrong(ThemeAppearance appearance);
const QColor& textPrimary(ThemeAppearance appearance);
const QColor& textSecondary(ThemeAppearance appearance);

const QColor& emerald();
const QColor& emeraldBright();
const QColor& emeraldDim();
const QColor& amber();
const QColor& coral();

// The desktop's accent hues, slightly brighter in the dark palette.
const QColor& systemGray(ThemeAppearance appearance);
const QColor& systemBlue(ThemeAppearance appearance);
const QColor& systemIndigo(ThemeAppearance appearance);
const QColor& systemOrange(ThemeAppearance appearance);
const QColor& systemPurple(ThemeAppearance appearance);
const QColor& systemTeal(ThemeAppearance appearance);
const QColor& systemPink(ThemeAppearance appearance);

} // namespace MacTheme
} // namespace TamsioMac
