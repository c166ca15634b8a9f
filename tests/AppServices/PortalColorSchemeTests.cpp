// The desktop's colour-scheme preference read from and followed through a settings portal on a
// session bus of the test's own.
#include "AppSupport/PortalStandIn.h"
#include "Fixtures/TemporaryFolder.h"
#include "TamsioMac/Services/PortalColorScheme.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <memory>
#include <optional>

using namespace TamsioMac;
using TamsioTest::PortalStandIn;

namespace {

// A private session bus: no service files, so nothing on this machine (a real portal among them)
// can be started on it behind the test's back.
constexpr char busConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=SOCKET</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

class PortalColorSchemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string config = busConfig;
        config.replace(config.find("SOCKET"), 6, (folder / "bus").string());
        TamsioTest::writeFile(folder / "bus.conf", config);
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=%1").arg(QString::fromStdString((folder / "bus.conf").string())),
                      QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        ASSERT_TRUE(daemon.waitForStarted(10'000)) << "dbus-daemon is needed";
        ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 10'000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        appBus.emplace(QDBusConnection::connectToBus(address, QStringLiteral("tamsio-test-app")));
        portalBus.emplace(QDBusConnection::connectToBus(address, QStringLiteral("tamsio-test-portal")));
        ASSERT_TRUE(appBus->isConnected() && portalBus->isConnected());
    }

    void TearDown() override {
        portal.reset();
        scheme.reset();
        appBus.reset();
        portalBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("tamsio-test-app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("tamsio-test-portal"));
        daemon.kill();
        daemon.waitForFinished();
    }

    void startPortal(uint colorScheme, PortalStandIn::Behaviour behaviour = {}) {
        portal = std::make_unique<PortalStandIn>(*portalBus, colorScheme, behaviour);
        ASSERT_TRUE(portal->registered());
    }

    void startWatching() {
        scheme = std::make_unique<PortalColorScheme>(*appBus);
        scheme->watch([this] { ++reports; });
    }

    bool waitForPreference(std::optional<ThemeAppearance> expected) {
        return QTest::qWaitFor([&] { return scheme->preferredAppearance() == expected; }, 10'000);
    }

    // Time for an answer already sent to come home, where nothing visible may follow it.
    static void settle() { QTest::qWait(150); }

    TamsioTest::TemporaryFolder folder;
    QProcess daemon;
    std::optional<QDBusConnection> appBus, portalBus;
    std::unique_ptr<PortalStandIn> portal;
    std::unique_ptr<PortalColorScheme> scheme;
    // Changes the watcher was told of.
    int reports = 0;
};

TEST_F(PortalColorSchemeTest, TheFirstAnswerIsTheDesktopsPreferenceWhereItStatesOne) {
    using Behaviour = PortalStandIn::Behaviour;
    const struct {
        const char* name;
        bool portalRuns;
        uint colorScheme;
        Behaviour behaviour;
        std::optional<ThemeAppearance> preferred;
    } rows[] = {
        {"prefers dark", true, 1, {}, ThemeAppearance::dark},
        {"prefers light", true, 2, {}, ThemeAppearance::light},
        {"a portal older than ReadOne", true, 1, {.hasReadOne = false}, ThemeAppearance::dark},
        {"no preference", true, 0, {}, std::nullopt},
        {"a value not yet defined", true, 3, {}, std::nullopt},
        {"a portal without the appearance key", true, 1, {.knowsColorScheme = false}, std::nullopt},
        {"no portal on the bus", false, 0, {}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        portal.reset();
        reports = 0;
        if (row.portalRuns) startPortal(row.colorScheme, row.behaviour);
        startWatching();
        EXPECT_EQ(scheme->preferredAppearance(), std::nullopt) << "nothing is known before the portal answers";
        if (row.preferred) {
            ASSERT_TRUE(waitForPreference(row.preferred));
            EXPECT_EQ(reports, 1);
            continue;
        }
        if (row.portalRuns) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return portal->readsReceived() > 0; }));
        }
        settle();
        EXPECT_EQ(scheme->preferredAppearance(), std::nullopt);
        EXPECT_EQ(reports, 0);
    }
}

// The desktop switching while the app runs, and settings that are not the colour scheme.
TEST_F(PortalColorSchemeTest, FollowsEachSwitchOfTheColourSchemeOnly) {
    startPortal(2);
    startWatching();
    ASSERT_TRUE(waitForPreference(ThemeAppearance::light));

    portal->setColorScheme(1);
    ASSERT_TRUE(waitForPreference(ThemeAppearance::dark));
    EXPECT_EQ(reports, 2);

    // Other keys, another namespace's "color-scheme" and the same value again change nothing; the
    // switch back to light that follows them is the next report.
    portal->announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("contrast"), 2);
    portal->announce(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 2);
    portal->setColorScheme(1);
    portal->setColorScheme(2);
    ASSERT_TRUE(waitForPreference(ThemeAppearance::light));
    EXPECT_EQ(reports, 3);

    portal->setColorScheme(0);
    ASSERT_TRUE(waitForPreference(std::nullopt));
    EXPECT_EQ(reports, 4);
}

// A portal that appears on the bus after the app (started on demand, or late in the session's
// start) is heard from its first announcement.
TEST_F(PortalColorSchemeTest, APortalThatStartsLaterIsFollowed) {
    startWatching();
    settle();
    startPortal(2);
    portal->setColorScheme(1);
    ASSERT_TRUE(waitForPreference(ThemeAppearance::dark));
    EXPECT_EQ(reports, 1);
}

// A switch announced while the first read is on its way is newer than that read's answer.
TEST_F(PortalColorSchemeTest, ASwitchAnnouncedBeforeTheFirstAnswerWins) {
    startPortal(2, {.holdReads = true});
    startWatching();
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->readsReceived() == 1; }));
    portal->setColorScheme(1);
    ASSERT_TRUE(waitForPreference(ThemeAppearance::dark));
    // The held answer still says light, as the desktop was when it was asked.
    portal->releaseReads();
    settle();
    EXPECT_EQ(scheme->preferredAppearance(), ThemeAppearance::dark);
    EXPECT_EQ(reports, 1);
}

} // namespace
