#include "ByteCountFormat.h"

#include <QLocale>

#include <cmath>

namespace TamsioMac {

namespace {

struct Unit {
    double bytes;
    int places;
    const char* name;
};

constexpr Unit units[] = {{1e3, 0, "KB"}, {1e6, 1, "MB"}, {1e9, 2, "GB"}};

QString numberText(double value, int places) {
    // C-locale digits with thousands grouping for the largest counts; the app's texts are English.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    QString text = english.toString(value, 'f', places);
    if (places > 0) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}

} // namespace

QString formatFileByteCount(qint64 bytes) {
    if (bytes < 1) return QStringLiteral("Zero KB");
    const double count = static_cast<double>(bytes);
    for (size_t i = 0; i < std::size(units); ++i) {
        const Unit& unit = units[i];
        const double scale = std::pow(10.0, unit.places);
        double value = std::round(count / unit.bytes * scale) / scale;
        const bool last = i + 1 == std::size(units);
        // A count that rounds up to a thousand of this unit reads as one of the next.
        if (!last && value >= 1000) continue;
        if (i == 0 && value < 1) value = 1;
        return numberText(value, unit.places) + u' ' + QLatin1String(unit.name);
    }
    return {};
}

} // namespace TamsioMac
