#pragma once

#include <QLabel>

namespace TamsioMac {

// A centred 20 px semibold heading: what an empty window shows of itself.
QLabel* makeWindowHeading(const QString& text, const QString& objectName, QWidget* parent);

} // namespace TamsioMac
