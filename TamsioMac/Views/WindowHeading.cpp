/*
 * Builds a centred, 20-pixel demi-bold QLabel with the given object name, owned by the given
 * parent.
 */
#include "TamsioMac/Views/WindowHeading.h"

namespace TamsioMac {

QLabel* makeWindowHeading(const QString& text, const QString& objectName, QWidget* parent) {
    auto* heading = new QLabel(text, parent);
    heading->setObjectName(objectName);
    heading->setAlignment(Qt::AlignCenter);
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    return heading;
}

} // namespace TamsioMac
