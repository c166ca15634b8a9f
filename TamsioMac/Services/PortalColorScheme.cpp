#include "TamsioMac/Services/PortalColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace TamsioMac {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal's values: 1 prefers dark, 2 light; 0 (no preference) and values it may add later say
// nothing either way.
std::optional<ThemeAppearance> appearanceOf(const QVariant& value) {
    // The older `Read` wraps the value in a second variant.
    QVariant unwrapped = value;
    while (unwrapped.metaType() == QMetaType::fromType<QDBusVariant>())
        unwrapped = unwrapped.value<QDBusVariant>().variant();
    if (unwrapped.metaType() != QMetaType::fromType<uint>()) return std::nullopt;
    switch (unwrapped.toUInt()) {
    case 1: return ThemeAppearance::dark;
    case 2: return ThemeAppearance::light;
    default: return std::nullopt;
    }
}

} // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    // Watched by name, so a portal that starts after the app is heard too.
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QDBusMessage)));
    read(QStringLiteral("ReadOne"));
}

void PortalColorScheme::read(const QString& method) {
    // Asked without waiting: a portal that is slow to start must not hold the GUI thread.
    constexpr int callTimeoutMs = 10'000;
    QDBusMessage message = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
    message << appearanceNamespace << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (!reply.isError()) {
            if (!announced_) adopt(reply.value().variant());
            return;
        }
        // Portals before version 2 of the interface only have `Read`.
        if (method == QLatin1String("ReadOne") && reply.error().type() == QDBusError::UnknownMethod)
            read(QStringLiteral("Read"));
    });
}

// Taken as the whole message: a slot with a variant parameter is only called once that type has
// been registered by name, which nothing in the app does before the first change.
void PortalColorScheme::settingChanged(const QDBusMessage& change) {
    const QList<QVariant> arguments = change.arguments();
    if (arguments.size() != 3 || arguments[0].toString() != appearanceNamespace || arguments[1].toString() != colorSchemeKey)
        return;
    announced_ = true;
    adopt(arguments[2]);
}

void PortalColorScheme::adopt(const QVariant& value) {
    const auto appearance = appearanceOf(value);
    if (appearance == preferred_) return;
    preferred_ = appearance;
    if (onChange_) onChange_();
}

} // namespace TamsioMac
