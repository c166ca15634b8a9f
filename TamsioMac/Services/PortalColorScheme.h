#pragma once

#include "TamsioMac/App/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QObject>

class QDBusMessage;

namespace TamsioMac {

// The desktop's colour-scheme preference from the freedesktop settings portal on `bus`
// (org.freedesktop.portal.Settings, "org.freedesktop.appearance" "color-scheme"): read once when
// made, without waiting, then followed through the portal's change signal. Without a portal, or
// one that does not know the key, the preference stays unknown.
class PortalColorScheme final : public QObject, public DesktopColorScheme {
    Q_OBJECT

public:
    explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    std::optional<ThemeAppearance> preferredAppearance() const override { return preferred_; }
    void watch(std::function<void()> onChange) override { onChange_ = std::move(onChange); }

private slots:
    // SettingChanged(namespace, key, value)
    void settingChanged(const QDBusMessage& change);

private:
    void read(const QString& method);
    void adopt(const QVariant& value);

    QDBusConnection bus_;
    std::optional<ThemeAppearance> preferred_;
    std::function<void()> onChange_;
    // Once the portal has announced a value, an answer to the first read may be older than it.
    bool announced_ = false;
};

} // namespace TamsioMac
