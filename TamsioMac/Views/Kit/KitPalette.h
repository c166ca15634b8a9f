#pragma once

#include "TamsioMac/Models/MacTheme.h"

#include <QColor>
#include <QObject>

namespace TamsioMac {

// The app's named colours resolved for one appearance, so a widget reads one palette instead of
// passing the appearance to every colour.
struct KitPalette {
    ThemeAppearance appearance = ThemeAppearance::light;
    QColor canvas;
    QColor surface;
    QColor surfaceElevated;
    QColor cardFill;
    QColor border;
    QColor borderStrong;
    QColor emerald;
    QColor emeraldBright;
    QColor emeraldDim;
    QColor amber;
    QColor coral;
    QColor textPrimary;
    QColor textSecondary;

    bool dark() const { return appearance == ThemeAppearance::dark; }
    // The translucent fill of bars and discs; Qt cannot blur what lies behind a window, so a
    // see-through surface colour stands in for a blurred material.
    QColor material() const;
    // The see-through dark disc or capsule laid over pictures, the same in both appearances.
    static QColor overlayMaterial();

    static const KitPalette& of(ThemeAppearance appearance);
    // The palette every kit widget paints with.
    static const KitPalette& current();
    // Switches every widget of the application to the palette of `appearance` and repaints them.
    static void setCurrent(ThemeAppearance appearance);
};

// Announces a switch between the light and dark palettes, so views rebuild what they coloured.
class KitAppearance final : public QObject {
    Q_OBJECT
public:
    static KitAppearance& instance();
signals:
    void changed();
};

// `colour` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor colour, double opacity);

} // namespace TamsioMac
