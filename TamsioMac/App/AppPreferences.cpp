#include "TamsioMac/App/AppPreferences.h"

namespace TamsioMac {

std::unique_ptr<QSettings> openPreferences() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tamsio"),
                                       QStringLiteral("Tamsio"));
}

void storePreference(const char* key, const QVariant& value) {
    const auto preferences = openPreferences();
    preferences->setValue(QLatin1String(key), value);
    preferences->sync();
}

} // namespace TamsioMac
