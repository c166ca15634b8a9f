#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace TamsioMac {

// A symbol by the layouts' names ("trash.fill", "play.fill", ...), tinted in one colour and sized
// `pixelSize` logical pixels square, at the device pixel ratio given. It comes from the desktop's
// icon theme (Adwaita when the desktop names none) where the theme has a like icon, else from the
// app's own drawings; an unknown name gives a null pixmap.
QPixmap kitSymbol(const QString& symbol, const QColor& colour, int pixelSize, double devicePixelRatio = 1.0);

// Whether the app carries a drawing of its own for the symbol (every known symbol has one).
bool hasBundledSymbol(const QString& symbol);

} // namespace TamsioMac
