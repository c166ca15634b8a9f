#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace TamsioMac {

// Where usage events may go and what the app calls itself in them. Every value is read anew on
// each call, so a preference written while the app runs counts from the next event on.
//
// Each destination comes from the user's preferences first, then from the read-only configuration
// file installed with the app, which holds nothing as shipped. Nothing is built in: a build whose
// file stays empty sends nothing until the preferences name a destination.
class TamsioBackendConfig {
public:
    TamsioBackendConfig() = delete;

    // The app's own backend service; events are posted to its "v1/events".
    static std::optional<QUrl> apiBaseURL();
    // The project key and the server of the capture endpoint, used when no backend is configured.
    static std::optional<QString> directPostHogAPIKey();
    static std::optional<QUrl> postHogHost();

    static QString appVersion();
    static QString buildNumber();

    // The configuration files looked at, first found wins: the install tree's
    // share/tamsio/backend.conf beside bin/, then backend.conf next to the executable.
    static QStringList configurationFiles();
    // Tests point the lookup at files of their own; an empty list restores the default.
    static void setConfigurationFiles(const QStringList& paths);

    // Usage events never travel in the clear: https only, or http to this machine.
    static bool isAcceptableDestination(const QUrl& url);
};

} // namespace TamsioMac
