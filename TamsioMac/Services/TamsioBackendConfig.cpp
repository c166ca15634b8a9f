#include "TamsioMac/Services/TamsioBackendConfig.h"

#include "TamsioMac/App/AppPreferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>

// A packager may stamp the build; otherwise every build reads as the first.
#ifndef TAMSIO_BUILD_NUMBER
#define TAMSIO_BUILD_NUMBER "1"
#endif

namespace TamsioMac {

namespace {

constexpr auto apiBaseURLPreference = "tamsio.mac.direct.apiBaseURL";
constexpr auto postHogKeyPreference = "tamsio.mac.direct.posthogKey";
constexpr auto postHogHostPreference = "tamsio.mac.direct.posthogHost";

constexpr auto apiBaseURLFileKey = "TamsioAPIBaseURL";
constexpr auto postHogKeyFileKey = "TamsioPostHogAPIKey";
constexpr auto postHogHostFileKey = "TamsioPostHogHost";

// The shipped file carries commented examples; a value copied from one unfilled counts as none.
constexpr auto unfilledTemplateMarker = "YOUR_";

QStringList& configurationFileOverride()
{
    static QStringList paths;
    return paths;
}

std::optional<QString> preference(const char* key)
{
    // Read for every analytics event: never waiting while the statistics are being written.
    const QString value = readPreference(key).toString().trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> installedValue(const char* key)
{
    for (const QString& path : TamsioBackendConfig::configurationFiles()) {
        if (!QFileInfo(path).isFile())
            continue;
        const QVariant stored = QSettings(path, QSettings::IniFormat).value(key);
        // An unquoted value with a comma reads as a list: not a string, so not a value.
        if (stored.typeId() != QMetaType::QString)
            return std::nullopt;
        const QString value = stored.toString().trimmed();
        if (value.isEmpty() || value.contains(QLatin1String(unfilledTemplateMarker)))
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<QUrl> destination(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !TamsioBackendConfig::isAcceptableDestination(url))
        return std::nullopt;
    return url;
}

std::optional<QUrl> configuredDestination(const char* preferenceKey, const char* fileKey)
{
    if (auto url = destination(preference(preferenceKey)))
        return url;
    return destination(installedValue(fileKey));
}

} // namespace

std::optional<QUrl> TamsioBackendConfig::apiBaseURL()
{
    return configuredDestination(apiBaseURLPreference, apiBaseURLFileKey);
}

std::optional<QString> TamsioBackendConfig::directPostHogAPIKey()
{
    // The preference is the user's own word and is taken as it stands, template marker or not.
    if (auto key = preference(postHogKeyPreference))
        return key;
    return installedValue(postHogKeyFileKey);
}

std::optional<QUrl> TamsioBackendConfig::postHogHost()
{
    return configuredDestination(postHogHostPreference, postHogHostFileKey);
}

QString TamsioBackendConfig::appVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

QString TamsioBackendConfig::buildNumber()
{
    return QStringLiteral(TAMSIO_BUILD_NUMBER);
}

QStringList TamsioBackendConfig::configurationFiles()
{
    if (!configurationFileOverride().isEmpty())
        return configurationFileOverride();
    const QDir executableDir(QCoreApplication::applicationDirPath());
    return {QDir::cleanPath(executableDir.filePath(QStringLiteral("../share/tamsio/backend.conf"))),
            executableDir.filePath(QStringLiteral("backend.conf"))};
}

void TamsioBackendConfig::setConfigurationFiles(const QStringList& paths)
{
    configurationFileOverride() = paths;
}

bool TamsioBackendConfig::isAcceptableDestination(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

} // namespace TamsioMac
