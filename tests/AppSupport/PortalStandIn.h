#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QList>

namespace TamsioTest {

// The freedesktop settings portal's colour-scheme key, served on a bus of the test's own: it
// answers `ReadOne` (unless it plays a portal older than version 2 of the interface) and `Read`
// (whose value comes wrapped in a second variant, as the older portals send it), and announces
// changes with `SettingChanged` as the real portal does.
class PortalStandIn final : public QDBusVirtualObject {
public:
    struct Behaviour {
        bool hasReadOne = true;
        // A portal whose desktop does not report an appearance answers "not found".
        bool knowsColorScheme = true;
        // Answers wait for `releaseReads()`.
        bool holdReads = false;
    };

    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.portal.Settings");

    PortalStandIn(QDBusConnection bus, uint colorScheme, Behaviour behaviour)
        : bus_(std::move(bus)), colorScheme_(colorScheme), behaviour_(behaviour) {
        registered_ = bus_.registerVirtualObject(path, this) && bus_.registerService(service);
    }
    ~PortalStandIn() override {
        bus_.unregisterService(service);
        bus_.unregisterObject(path);
    }

    bool registered() const { return registered_; }
    // Calls of `Read` and `ReadOne`, answered or refused.
    int readsReceived() const { return readsReceived_; }

    // The desktop switching: the new value is announced to every listener.
    void setColorScheme(uint colorScheme) {
        colorScheme_ = colorScheme;
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), colorScheme);
    }
    void announce(const QString& nameSpace, const QString& key, uint value) {
        QDBusMessage signal = QDBusMessage::createSignal(path, interfaceName, QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        bus_.send(signal);
    }
    void releaseReads() {
        for (const QDBusMessage& reply : held_) bus_.send(reply);
        held_.clear();
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != interfaceName) return false;
        const QString member = message.member();
        ++readsReceived_;
        const bool known = member == QLatin1String("Read") || (member == QLatin1String("ReadOne") && behaviour_.hasReadOne);
        if (!known) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method")));
            return true;
        }
        const QList<QVariant> arguments = message.arguments();
        const bool asksColorScheme = arguments.size() == 2 &&
                                     arguments[0].toString() == QLatin1String("org.freedesktop.appearance") &&
                                     arguments[1].toString() == QLatin1String("color-scheme");
        if (!asksColorScheme || !behaviour_.knowsColorScheme) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        QVariant value = QVariant::fromValue(QDBusVariant(colorScheme_));
        if (member == QLatin1String("Read")) value = QVariant::fromValue(QDBusVariant(value));
        const QDBusMessage reply = message.createReply(value);
        if (behaviour_.holdReads)
            held_.append(reply);
        else
            connection.send(reply);
        return true;
    }

private:
    QDBusConnection bus_;
    uint colorScheme_;
    Behaviour behaviour_;
    bool registered_ = false;
    int readsReceived_ = 0;
    QList<QDBusMessage> held_;
};

} // namespace TamsioTest
