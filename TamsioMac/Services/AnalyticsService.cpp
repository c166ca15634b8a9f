/*
 * Builds one JSON event per track() call and posts it without reading the reply. The constructor
 * loads the on/off switch and a persisted install identifier, creating one on first launch.
 * track() picks the endpoint, adds the identifier, a UTC timestamp and the context properties, and
 * post() sends the body under two time limits. The bucket helpers forward to the free functions of
 * UsageBuckets.
 */
#include "TamsioMac/Services/AnalyticsService.h"

#include "TamsioMac/App/AppPreferences.h"
#include "TamsioMac/Models/UsageBuckets.h"
#include "TamsioMac/Services/TamsioBackendConfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>

namespace TamsioMac {

namespace {

constexpr auto enabledPreference = "tamsio.mac.analyticsEnabled";
constexpr auto distinctIdPreference = "tamsio.mac.analyticsDistinctId";

// A stalled server loses an event, never holds one for long: 5 s without progress or 8 s in all.
constexpr int stalledTransferMs = 5000;
constexpr int wholeTransferMs = 8000;

// A slash is added only when missing, so a base path of "/api" or "/api/" both give
// "/api/v1/events" rather than "/apiv1/events"; the query is left as it was.
QUrl eventsURL(QUrl base)
{
    QString path = base.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    base.setPath(path + QLatin1String("v1/events"));
    return base;
}

// The whole path is replaced, and the query and fragment are cleared, so only the scheme, host and
// port of the configured address are used.
QUrl captureURL(QUrl host)
{
    host.setPath(QStringLiteral("/capture/"));
    host.setQuery(QString());
    host.setFragment(QString());
    return host;
}

} // namespace

AnalyticsService& AnalyticsService::shared()
{
    // A QPointer reads null once the instance is destroyed, so a later call makes a new service
    // instead of returning a dangling reference.
    static QPointer<AnalyticsService> instance;
    if (!instance)
        instance = new AnalyticsService(nullptr, QCoreApplication::instance());
    return *instance;
}

AnalyticsService::AnalyticsService(QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), network(network)
{
    const auto preferences = openPreferences();
    // Absent means on; reading the default does not store it.
    enabled = preferences->value(enabledPreference, true).toBool();
    installId = preferences->value(distinctIdPreference).toString();
    // An empty value means none was stored; the new uppercase UUID is written and synced at once
    // so every later event and launch uses the same identifier.
    if (installId.isEmpty()) {
        installId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        preferences->setValue(distinctIdPreference, installId);
        preferences->sync();
    }
}

void AnalyticsService::setIsEnabled(bool isEnabled)
{
    const auto preferences = openPreferences();
    // The choice is stored even when unchanged, while the signal is sent only when the value
    // actually differs.
    preferences->setValue(enabledPreference, isEnabled);
    preferences->sync();
    if (isEnabled == enabled)
        return;
    enabled = isEnabled;
    emit isEnabledChanged(enabled);
}

void AnalyticsService::track(const QString& event, const QVariantMap& properties)
{
    if (!enabled)
        return;

    QJsonObject body;
    QUrl url;
    // The app's own backend wins whenever it is configured, a project key notwithstanding.
    if (const auto backend = TamsioBackendConfig::apiBaseURL()) {
        url = eventsURL(*backend);
    } else {
        const auto key = TamsioBackendConfig::directPostHogAPIKey();
        const auto host = TamsioBackendConfig::postHogHost();
        // Without a backend and without both a key and a host there is nowhere to send, so the
        // event is dropped.
        if (!key || !host)
            return;
        url = captureURL(*host);
        // The key goes into the body only on the direct route; the backend route sends none.
        body.insert(QLatin1String("api_key"), *key);
    }
    body.insert(QLatin1String("event"), event);
    body.insert(QLatin1String("distinct_id"), installId);
    body.insert(QLatin1String("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    body.insert(QLatin1String("properties"), QJsonObject::fromVariantMap(withContext(properties)));
    post(url, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QVariantMap AnalyticsService::withContext(const QVariantMap& properties) const
{
    QVariantMap completed = properties;
    // insert replaces an existing key, so these context values override any caller property of the
    // same name.
    completed.insert(QStringLiteral("channel"), QStringLiteral("direct_dmg"));
    completed.insert(QStringLiteral("app_version"), TamsioBackendConfig::appVersion());
    completed.insert(QStringLiteral("build"), TamsioBackendConfig::buildNumber());
    completed.insert(QStringLiteral("os_version"), QSysInfo::prettyProductName());
    completed.insert(QStringLiteral("locale"), QLocale().name());
    return completed;
}

void AnalyticsService::post(const QUrl& url, const QByteArray& body)
{
    // Made on the first send, so an app with nothing configured never sets up a network stack.
    if (!network)
        network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The transfer timeout ends a reply after 5000 ms with no data moving; the timer below ends it
    // at 8000 ms regardless, and because the reply is the timer's context, a reply already deleted
    // cancels that timer.
    request.setTransferTimeout(stalledTransferMs);
    QNetworkReply* reply = network->post(request, body);
    QTimer::singleShot(wholeTransferMs, reply, &QNetworkReply::abort);
    // abort() also emits finished, so the reply is freed on success, error or either timeout.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

QString AnalyticsService::sizeBucketMB(std::int64_t bytes)
{
    return TamsioMac::sizeBucketMB(bytes);
}

QString AnalyticsService::savedPercentBucket(std::int64_t original, std::int64_t compressed)
{
    return TamsioMac::savedPercentBucket(original, compressed);
}

} // namespace TamsioMac
