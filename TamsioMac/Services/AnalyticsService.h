#pragma once

#include "TamsioMac/App/AnalyticsTracking.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>

class QNetworkAccessManager;

namespace TamsioMac {

// Sends anonymous usage events, fire and forget, to the configured backend (TamsioBackendConfig).
// Lives on the GUI thread: track() builds the event there and hands the post to the network
// layer, which sends it off the thread; responses and errors are dropped unread.
class AnalyticsService final : public QObject, public ::AnalyticsTracking {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)

public:
    // The instance the app uses, made on first use and owned by the application object.
    static AnalyticsService& shared();

    // Reads the switch and the install identifier from the preferences. Without a network it
    // makes its own on the first send; a given one must outlive the service.
    explicit AnalyticsService(QNetworkAccessManager* network = nullptr, QObject* parent = nullptr);

    bool isEnabled() const { return enabled; }
    // Stored at once, so the choice survives launches.
    void setIsEnabled(bool isEnabled);

    const QString& distinctId() const { return installId; }

    void track(const QString& event, const QVariantMap& properties = {}) override;

    // Coarse labels that keep exact sizes out of events.
    static QString sizeBucketMB(std::int64_t bytes);
    static QString savedPercentBucket(std::int64_t original, std::int64_t compressed);

signals:
    void isEnabledChanged(bool isEnabled);

private:
    QVariantMap withContext(const QVariantMap& properties) const;
    void post(const QUrl& url, const QByteArray& body);

    bool enabled;
    QString installId;
    QNetworkAccessManager* network;
};

} // namespace TamsioMac
