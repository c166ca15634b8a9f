#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace TamsioMac {

// The app's English texts, looked up by key in one table. A key without an entry is shown as
// written, so every text the app shows passes through here exactly once.
QString localized(QStringView key);

// A table text with one %1 placeholder, filled with `argument`. Without an entry the key is
// shown followed by the argument, so the argument is never lost.
QString localizedFormat(QStringView key, const QString& argument);

// The table's keys, for the check that every key the app shows has a text.
QStringList localizedKeys();

} // namespace TamsioMac
