/*
 * Exercises AnalyticsService and TamsioBackendConfig against a loopback TCP server that parses
 * each HTTP request and answers 204, plus a network manager subclass that counts every request the
 * client creates. Together they show where events go (backend events path or capture endpoint),
 * what the JSON body holds, which context properties replace the caller's, how the on/off switch
 * and install identifier are stored, and how destinations come from preferences first and the
 * config file second. The fixture clears preferences, points the config at a temporary file and
 * starts the server before each test. Sending is asynchronous, so tests pump the event loop
 * through waitUntil.
 */
#include "TamsioMac/App/AppPreferences.h"
#include "TamsioMac/Services/AnalyticsService.h"
#include "TamsioMac/Services/TamsioBackendConfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

using TamsioMac::AnalyticsService;
using TamsioMac::TamsioBackendConfig;

// These are the stored preference names the service and config read, so tests can set or inspect
// them directly.
constexpr auto enabledPreference = "tamsio.mac.analyticsEnabled";
constexpr auto distinctIdPreference = "tamsio.mac.analyticsDistinctId";
constexpr auto apiBaseURLPreference = "tamsio.mac.direct.apiBaseURL";
constexpr auto postHogKeyPreference = "tamsio.mac.direct.posthogKey";
constexpr auto postHogHostPreference = "tamsio.mac.direct.posthogHost";

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    QByteArray contentType;
    QByteArray body;
};

// A one-request-per-connection HTTP server on 127.0.0.1 that records what arrives and answers
// 204, so the client sees an ordinary exchange.
class LoopbackServer : public QObject {
public:
    // Each socket gets its own buffer, shared with its readyRead lambda so partial reads persist
    // between signals. Using the socket as context ends the lambda once the socket is deleted
    // after disconnecting.
    LoopbackServer()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several sockets, so all pending ones are
            // drained.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket,
                        [this, socket, buffer] { readFrom(*socket, *buffer); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // No port is given, so the system picks a free one, which url() reads back through serverPort.
    bool listen() { return server.listen(QHostAddress::LocalHost); }
    QString url(const QString& path = {}) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }

    // Counts accepted sockets, letting tests prove no second connection was opened.
    int connections = 0;
    std::vector<ReceivedRequest> requests;

private:
    // Runs on every readyRead and returns early until the blank line ending the headers and the
    // full Content-Length body have arrived. A request split across packets is therefore parsed
    // only once.
    void readFrom(QTcpSocket& socket, QByteArray& buffer)
    {
        buffer += socket.readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        ReceivedRequest request;
        // Splitting on newline leaves a trailing carriage return on each line, which trimmed()
        // removes. The request line gives method then path, and the path keeps any query string.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        qsizetype contentLength = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            // Header names are lowercased so any capitalisation of Content-Length or Content-Type
            // matches.
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                contentLength = value.toLongLong();
            else if (name == "content-type")
                request.contentType = value;
        }
        // Worked example: headers ending at offset 100 plus a 20-byte body need 100 + 4 + 20 = 124
        // buffered bytes before the request is complete.
        if (buffer.size() < headerEnd + 4 + contentLength)
            return;
        request.body = buffer.mid(headerEnd + 4, contentLength);
        requests.push_back(request);
        buffer.clear();
        // Each connection carries one request: the reply says close and the socket disconnects,
        // which deletes it.
        socket.write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket.disconnectFromHost();
    }

    QTcpServer server;
};

// Counts every request the client asks for, whatever its host, before it is sent.
class RecordingNetwork : public QNetworkAccessManager {
public:
    int requests = 0;

protected:
    // Counting happens when the request is created, before any host lookup, so even a request to
    // an unreachable host is seen. The base class still performs the send.
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override
    {
        ++requests;
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);
    }
};

// Runs the event loop until done() holds; the watchdog only catches a hang.
bool waitUntil(const std::function<bool()>& done)
{
    // The 20 ms timer makes processEvents wake regularly, so the watchdog is checked even when no
    // other event arrives.
    QTimer tick;
    tick.start(20);
    // The 30-second limit only guards against a hang; a false return makes the caller's
    // expectation fail.
    const QDeadlineTimer watchdog(30'000);
    while (!done()) {
        if (watchdog.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void setPreference(const char* key, const QVariant& value)
{
    const auto preferences = TamsioMac::openPreferences();
    preferences->setValue(key, value);
    // sync flushes the value to storage so settings opened afterwards see it.
    preferences->sync();
}

QJsonObject jsonObject(const QByteArray& body)
{
    // Malformed JSON yields an empty object, so later member checks fail rather than crash.
    return QJsonDocument::fromJson(body).object();
}

class AnalyticsServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Preferences are cleared first so no switch, identifier or destination carries over from
        // another test.
        TamsioMac::openPreferences()->clear();
        ASSERT_TRUE(scratch.isValid());
        configFile = scratch.filePath(QStringLiteral("backend.conf"));
        // The config path is set but the file is not created; only writeConfigFile gives it
        // content.
        TamsioBackendConfig::setConfigurationFiles({configFile});
        ASSERT_TRUE(server.listen());
    }

    void TearDown() override
    {
        // The file list is reset because the temporary directory and its file are removed with the
        // fixture.
        TamsioBackendConfig::setConfigurationFiles({});
        QCoreApplication::setApplicationVersion(QString());
        TamsioMac::openPreferences()->clear();
    }

    void writeConfigFile(const QByteArray& text)
    {
        QFile file(configFile);
        // Truncate lets an empty write erase a previous case's configuration.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Sends one event and waits for the server to have seen `expected` requests in all.
    const ReceivedRequest& trackAndReceive(AnalyticsService& service, const QString& event,
                                           const QVariantMap& properties, std::size_t expected)
    {
        // expected is the running total the server has seen over the whole test, not a count for
        // this call. The returned reference points into the server's vector and stays valid only
        // until the next request is stored.
        service.track(event, properties);
        EXPECT_TRUE(waitUntil([&] { return server.requests.size() >= expected; }));
        return server.requests.back();
    }

    // After events that must not leave the machine, a configured sentinel must be the first and
    // only request that the client made and that the server saw.
    void expectOnlySentinelArrives(AnalyticsService& service, const RecordingNetwork& network)
    {
        // First, no request may have been created at all. Then preferences are cleared, removing
        // the stored switch and every destination, and only the loopback backend is set. If a
        // suppressed event had been held and sent later, the counts would exceed one or the first
        // body would not be the sentinel.
        EXPECT_EQ(network.requests, 0);
        TamsioMac::openPreferences()->clear();
        setPreference(apiBaseURLPreference, server.url());
        service.setIsEnabled(true);
        service.track(QStringLiteral("sentinel"));
        ASSERT_TRUE(waitUntil([&] { return !server.requests.empty(); }));
        EXPECT_EQ(network.requests, 1);
        EXPECT_EQ(server.connections, 1);
        EXPECT_EQ(jsonObject(server.requests.front().body).value("event").toString(), "sentinel");
    }

    QTemporaryDir scratch;
    QString configFile;
    LoopbackServer server;
};

TEST_F(AnalyticsServiceTest, BackendEventsGoToTheEventsPathWithFourMembers)
{
    struct Case {
        const char* name;
        QString configured;
        QByteArray path;
    };
    // Each base URL, with or without a trailing slash or surrounding whitespace, gets v1/events
    // appended after its own path.
    const std::vector<Case> cases{
        {"BareHost", server.url(), "/v1/events"},
        {"PathWithoutSlash", server.url("/api"), "/api/v1/events"},
        {"PathWithSlash", server.url("/api/"), "/api/v1/events"},
        {"SpacesAround", "  " + server.url("/api") + " \n", "/api/v1/events"},
    };
    // A key is configured too: the backend still wins and no key is sent to it.
    setPreference(postHogKeyPreference, "phc_secret");
    // The capture host also points at the server, so a request landing on /capture/ would show
    // that the backend did not win.
    setPreference(postHogHostPreference, server.url());
    RecordingNetwork network;
    AnalyticsService service(&network);
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases[row].name);
        setPreference(apiBaseURLPreference, cases[row].configured);
        // One second is subtracted because the timestamp carries whole seconds only, so a
        // truncated send time can precede the current instant.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const ReceivedRequest& received =
            trackAndReceive(service, "compress_completed", {{"kind", "video"}}, row + 1);
        EXPECT_EQ(received.method, "POST");
        EXPECT_EQ(received.path, cases[row].path);
        EXPECT_EQ(received.contentType, "application/json");
        const QJsonObject body = jsonObject(received.body);
        // QJsonObject keys come back sorted, so this demands exactly four members and, in
        // particular, no api_key.
        EXPECT_EQ(body.keys(), (QStringList{"distinct_id", "event", "properties", "timestamp"}));
        EXPECT_EQ(body.value("event").toString(), "compress_completed");
        EXPECT_EQ(body.value("distinct_id").toString(), service.distinctId());
        EXPECT_EQ(body.value("properties").toObject().value("kind").toString(), "video");
        const QString timestamp = body.value("timestamp").toString();
        EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)").match(timestamp).hasMatch())
            << timestamp.toStdString();
        const QDateTime sent = QDateTime::fromString(timestamp, Qt::ISODate);
        EXPECT_GE(sent, before);
        EXPECT_LE(sent, QDateTime::currentDateTimeUtc());
    }
}

TEST_F(AnalyticsServiceTest, WithoutBackendEventsGoToTheCaptureEndpointWithTheKey)
{
    // The key is trimmed before sending, and the host's path and query are dropped: the capture
    // request goes to /capture/ at the host root.
    setPreference(postHogKeyPreference, " phc_project \n");
    setPreference(postHogHostPreference, server.url("/ingest?region=eu"));
    AnalyticsService service;
    const ReceivedRequest& received = trackAndReceive(service, "app_launched", {}, 1);
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.path, "/capture/");
    EXPECT_EQ(received.contentType, "application/json");
    const QJsonObject body = jsonObject(received.body);
    EXPECT_EQ(body.keys(), (QStringList{"api_key", "distinct_id", "event", "properties", "timestamp"}));
    EXPECT_EQ(body.value("api_key").toString(), "phc_project");
    EXPECT_EQ(body.value("event").toString(), "app_launched");
    EXPECT_EQ(body.value("distinct_id").toString(), service.distinctId());
}

TEST_F(AnalyticsServiceTest, InstalledFileNamesTheBackendWhenPreferencesDoNot)
{
    // With no preference set, TamsioAPIBaseURL in the file's General group supplies the base, and
    // its /base path is kept.
    writeConfigFile("[General]\nTamsioAPIBaseURL=" + server.url("/base").toUtf8() + "\n");
    AnalyticsService service;
    EXPECT_EQ(trackAndReceive(service, "app_launched", {}, 1).path, "/base/v1/events");
}

TEST_F(AnalyticsServiceTest, ContextPropertiesReplaceTheCallersOwn)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3.4"));
    setPreference(apiBaseURLPreference, server.url());
    AnalyticsService service;
    // Five of the caller's keys collide with context properties and are overwritten. mode, count
    // and automatic pass through with their JSON types, giving 8 members.
    const QVariantMap callers{{"channel", "mine"}, {"app_version", "0"}, {"build", "0"},
                              {"os_version", "0"}, {"locale", "xx_XX"}, {"mode", "smartVesk"},
                              {"count", 3},        {"automatic", true}};
    const QJsonObject properties =
        jsonObject(trackAndReceive(service, "mode_switched", callers, 1).body).value("properties").toObject();
    EXPECT_EQ(properties.size(), 8);
    EXPECT_EQ(properties.value("channel").toString(), "direct_dmg");
    EXPECT_EQ(properties.value("app_version").toString(), "2.3.4");
    EXPECT_EQ(properties.value("build").toString(), TamsioBackendConfig::buildNumber());
    EXPECT_EQ(properties.value("os_version").toString(), QSysInfo::prettyProductName());
    EXPECT_EQ(properties.value("locale").toString(), QLocale().name());
    EXPECT_EQ(properties.value("mode").toString(), "smartVesk");
    EXPECT_EQ(properties.value("count"), QJsonValue(3));
    EXPECT_EQ(properties.value("automatic"), QJsonValue(true));
}

TEST_F(AnalyticsServiceTest, MissingSwitchMeansOnAndStaysUnstored)
{
    setPreference(apiBaseURLPreference, server.url());
    AnalyticsService service;
    EXPECT_TRUE(service.isEnabled());
    // Reading the default must not write it back.
    EXPECT_FALSE(TamsioMac::openPreferences()->contains(enabledPreference));
    EXPECT_EQ(trackAndReceive(service, "app_launched", {}, 1).path, "/v1/events");
}

TEST_F(AnalyticsServiceTest, SwitchOffIsStoredAndOpensNoConnection)
{
    setPreference(apiBaseURLPreference, server.url());
    setPreference(postHogKeyPreference, "phc_project");
    setPreference(postHogHostPreference, server.url());
    RecordingNetwork network;
    AnalyticsService service(&network);
    int changes = 0;
    QObject::connect(&service, &AnalyticsService::isEnabledChanged, [&] { ++changes; });
    // Setting the same value twice emits isEnabledChanged only once.
    service.setIsEnabled(false);
    service.setIsEnabled(false);
    EXPECT_EQ(changes, 1);
    // The read default is true, so false here proves the off state was stored; a new service then
    // starts off.
    EXPECT_FALSE(TamsioMac::openPreferences()->value(enabledPreference, true).toBool());
    EXPECT_FALSE(AnalyticsService().isEnabled());

    // This event must not produce a request; expectOnlySentinelArrives checks that none was
    // created.
    service.track(QStringLiteral("compress_completed"), {{"kind", "video"}});
    expectOnlySentinelArrives(service, network);
}

TEST_F(AnalyticsServiceTest, NothingUsableConfiguredOpensNoConnection)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, QString>> preferences;
        QByteArray configFile;
    };
    // Every row must leave the request count at zero. Capture needs both a key and a host, and
    // template placeholders in the file count as unset. A line commented out with a semicolon is
    // ignored, and plain http to a non-loopback host is refused.
    const std::vector<Case> cases{
        {"Nothing", {}, {}},
        {"KeyWithoutHost", {{postHogKeyPreference, "phc_project"}}, {}},
        {"HostWithoutKey", {{postHogHostPreference, server.url()}}, {}},
        {"UnfilledFile", {}, "[General]\nTamsioAPIBaseURL=https://YOUR_BACKEND/\n"
                             "TamsioPostHogAPIKey=YOUR_KEY\nTamsioPostHogHost=" + server.url().toUtf8() + "\n"},
        {"CommentedOutAsShipped", {}, "[General]\n;TamsioAPIBaseURL=" + server.url().toUtf8() + "\n"},
        {"PlainHttpBackend", {{apiBaseURLPreference, "http://example.invalid/"}}, {}},
        {"PlainHttpCaptureHost",
         {{postHogKeyPreference, "phc_project"}, {postHogHostPreference, "http://10.0.0.1:8000"}}, {}},
    };
    RecordingNetwork network;
    AnalyticsService service(&network);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row starts from cleared preferences and a rewritten file, so one row's settings
        // cannot satisfy the next.
        TamsioMac::openPreferences()->clear();
        for (const auto& [key, value] : row.preferences)
            setPreference(key, value);
        writeConfigFile(row.configFile);
        service.track(QStringLiteral("compress_completed"), {{"kind", "video"}});
        EXPECT_EQ(network.requests, 0);
    }
    // The file is emptied so the sentinel's only destination is the preference set inside the
    // helper.
    writeConfigFile({});
    expectOnlySentinelArrives(service, network);
}

TEST_F(AnalyticsServiceTest, InstallIdentifierIsAStoredUpperCaseUuid)
{
    // The identifier is an upper-case UUID, stored on first use and reused by later instances.
    // Once the stored value is removed, the next instance makes and stores a new one.
    const QString first = AnalyticsService().distinctId();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(first)
                    .hasMatch())
        << first.toStdString();
    EXPECT_EQ(TamsioMac::openPreferences()->value(distinctIdPreference).toString(), first);
    EXPECT_EQ(AnalyticsService().distinctId(), first);

    TamsioMac::openPreferences()->remove(distinctIdPreference);
    const QString second = AnalyticsService().distinctId();
    EXPECT_NE(second, first);
    EXPECT_EQ(TamsioMac::openPreferences()->value(distinctIdPreference).toString(), second);
}

// An empty optional means the preference is not set, the file is written empty, or no destination
// is expected.
struct DestinationCase {
    const char* name;
    std::optional<QString> preference;
    std::optional<QByteArray> fileValue;
    std::optional<QString> expected;
};

class BackendConfigTest : public AnalyticsServiceTest {
protected:
    // Starts from cleared preferences and rewrites the file with at most one General entry under
    // fileKey.
    void configure(const char* preferenceKey, const char* fileKey, const DestinationCase& row)
    {
        TamsioMac::openPreferences()->clear();
        if (row.preference)
            setPreference(preferenceKey, *row.preference);
        writeConfigFile(row.fileValue ? "[General]\n" + QByteArray(fileKey) + "=" + *row.fileValue + "\n"
                                      : QByteArray());
    }
};

TEST_F(BackendConfigTest, BackendURLComesFromPreferencesThenTheFileOverHttpsOrLoopback)
{
    // Rules traced by the rows: a preference wins after trimming, and a blank, hostless or
    // plain-http preference falls through to the file. https is accepted, but http only for
    // 127.x.x.x addresses, ::1 and localhost. Upper-case HTTP to a private address is still
    // refused, and other schemes are refused even on loopback. File values holding a placeholder
    // or a comma give nothing.
    const std::vector<DestinationCase> cases{
        {"Nothing", {}, {}, {}},
        {"PreferenceTrimmed", " https://api.example.com/x \n", {}, "https://api.example.com/x"},
        {"File", {}, "https://file.example.com", "https://file.example.com"},
        {"PreferenceBeatsFile", "https://pref.example.com", "https://file.example.com", "https://pref.example.com"},
        {"BlankPreferenceFallsToFile", "   ", "https://file.example.com", "https://file.example.com"},
        {"HostlessPreferenceFallsToFile", "https://", "https://file.example.com", "https://file.example.com"},
        {"UnfilledFileValue", {}, "https://YOUR_HOST.example.com", {}},
        {"FileValueWithComma", {}, "https://a.example.com/x,y", {}},
        {"PlainHttpRefused", "http://example.com", {}, {}},
        {"PlainHttpPreferenceFallsToFile", "http://example.com", "https://file.example.com", "https://file.example.com"},
        {"PlainHttpFileRefused", {}, "http://10.0.0.1:8000", {}},
        {"UpperCaseHttpRefused", "HTTP://192.168.1.2/", {}, {}},
        {"OtherSchemeRefused", "ftp://127.0.0.1/", {}, {}},
        {"LoopbackV4", "http://127.0.0.1:8080/", {}, "http://127.0.0.1:8080/"},
        {"LoopbackV4Range", "http://127.1.2.3/", {}, "http://127.1.2.3/"},
        {"LoopbackV6", "http://[::1]:8080", {}, "http://[::1]:8080"},
        {"Localhost", "http://localhost:8080", {}, "http://localhost:8080"},
    };
    for (const DestinationCase& row : cases) {
        SCOPED_TRACE(row.name);
        configure(apiBaseURLPreference, "TamsioAPIBaseURL", row);
        const std::optional<QUrl> url = TamsioBackendConfig::apiBaseURL();
        // The result must equal the trimmed text parsed as a URL, so nothing such as a trailing
        // slash is added or removed.
        EXPECT_EQ(url, row.expected ? std::optional<QUrl>(QUrl(*row.expected)) : std::nullopt);
        // The capture host follows the same rules from keys of its own.
        configure(postHogHostPreference, "TamsioPostHogHost", row);
        EXPECT_EQ(TamsioBackendConfig::postHogHost().has_value(), row.expected.has_value());
    }
}

TEST_F(BackendConfigTest, ProjectKeyComesFromPreferencesThenTheFile)
{
    // A preference key is trimmed and taken literally, even a placeholder-looking one. A file
    // value is trimmed too, but a placeholder or empty value there yields none.
    const std::vector<DestinationCase> cases{
        {"Nothing", {}, {}, {}},
        {"PreferenceTrimmed", " phc_pref \n", "phc_file", "phc_pref"},
        {"TemplateMarkerInPreferenceIsAKey", "YOUR_KEY", {}, "YOUR_KEY"},
        {"BlankPreferenceFallsToFile", "  ", " phc_file ", "phc_file"},
        {"UnfilledFileValue", {}, "YOUR_KEY", {}},
        {"EmptyFileValue", {}, "", {}},
    };
    for (const DestinationCase& row : cases) {
        SCOPED_TRACE(row.name);
        configure(postHogKeyPreference, "TamsioPostHogAPIKey", row);
        EXPECT_EQ(TamsioBackendConfig::directPostHogAPIKey(), row.expected);
    }
}

TEST(AnalyticsBuckets, SizeBucketsChangeAtEachThreshold)
{
    struct Case {
        std::int64_t bytes;
        const char* label;
    };
    // Thresholds are decimal megabytes with inclusive lower bounds: 999,999 stays below 1MB, while
    // 1,000,000 starts 1-10MB. Negatives, even the smallest int64, land in the lowest bucket.
    const std::vector<Case> cases{
        {std::numeric_limits<std::int64_t>::min(), "<1MB"},
        {-1, "<1MB"},
        {0, "<1MB"},
        {999'999, "<1MB"},
        {1'000'000, "1-10MB"},
        {9'999'999, "1-10MB"},
        {10'000'000, "10-50MB"},
        {49'999'999, "10-50MB"},
        {50'000'000, "50-200MB"},
        {199'999'999, "50-200MB"},
        {200'000'000, "200MB+"},
        {std::numeric_limits<std::int64_t>::max(), "200MB+"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(AnalyticsService::sizeBucketMB(row.bytes), row.label) << row.bytes;
}

TEST(AnalyticsBuckets, SavedPercentBucketsChangeAtEachThreshold)
{
    struct Case {
        std::int64_t original;
        std::int64_t compressed;
        const char* label;
    };
    constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    // The saved share is (original − compressed) / original, with inclusive lower bounds. 100 → 80
    // saves 20% and reads 20-50%, while 100 → 81 saves 19% and reads 0-20%. Equal or larger output
    // reads 0-20%, and a non-positive original reads 0%. The extreme pair, whose difference
    // exceeds the int64 range, must still read 80%+.
    const std::vector<Case> cases{
        {0, 0, "0%"},
        {-100, 10, "0%"},
        {100, 100, "0-20%"},
        {100, 150, "0-20%"},
        {100, 81, "0-20%"},
        {100, 80, "20-50%"},
        {1'000'000'000'000, 800'000'000'000, "20-50%"},
        {100, 51, "20-50%"},
        {100, 50, "50-80%"},
        {100, 21, "50-80%"},
        {100, 20, "80%+"},
        {100, 0, "80%+"},
        {100, -5, "80%+"},
        {huge, std::numeric_limits<std::int64_t>::min(), "80%+"},
        {huge, huge, "0-20%"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(AnalyticsService::savedPercentBucket(row.original, row.compressed), row.label)
            << row.original << " -> " << row.compressed;
}

} // namespace
