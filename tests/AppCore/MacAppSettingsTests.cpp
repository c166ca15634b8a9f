/*
 * Checks each user setting that MacAppState publishes as a Qt property, through the meta-object
 * rather than the typed getters. Every row starts from cleared preferences; the table gives each
 * setting's first-launch value, another value and, for the one that persists, its preference key.
 * A second test keeps the table in step with the class's property list, so a new property must be
 * added to one of its two lists.
 */
#include "AppSupport/FakeServices.h"
#include "TamsioMac/App/AppPreferences.h"
#include "TamsioMac/App/MacAppState.h"

#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QSignalSpy>

using namespace TamsioMac;
using namespace VideoCore;

namespace {

// Each user setting: its value at a first launch, another value, and the key it is stored under
// when it survives a relaunch.
struct SettingCase {
    const char* property;
    QVariant initial;
    QVariant other;
    const char* storedUnder = nullptr;
};

// Wraps a value in a QVariant so it compares equal with what QMetaProperty::read returns for that
// property.
template <typename T>
QVariant v(T value) {
    return QVariant::fromValue(value);
}

// Only quitOnCloseMainWindow names a key; every other row expects its change to be gone after a
// relaunch.
const SettingCase settingCases[] = {
    {"universalMode", v(UniversalVeskMode::smartVesk), v(UniversalVeskMode::targetMB)},
    {"preferLosslessMOVRemux", v(false), v(true)},
    {"targetMBPick", v(MacTargetMBQuickPick::githubDiscord10), v(MacTargetMBQuickPick::custom)},
    {"customTargetMB", v(10.0), v(25.5)},
    {"archivePreset", v(ArchiveQualityPreset::balanced), v(ArchiveQualityPreset::maxSpace)},
    {"videoCodec", v(VideoCodecChoice::h264), v(VideoCodecChoice::hevc)},
    {"resolutionCap", v(VideoResolutionCap::automatic), v(VideoResolutionCap::hd720p)},
    {"preserve60FPS", v(true), v(false)},
    {"stripGPSOnShare", v(true), v(false)},
    {"imagePreset", v(ImageCompressionPreset::balanced), v(ImageCompressionPreset::highQuality)},
    {"imageOutputFormat", v(ImageOutputFormat::smart), v(ImageOutputFormat::png)},
    {"pdfPreset", v(PDFCompressionPreset::balanced), v(PDFCompressionPreset::maxSpace)},
    {"audioPreset", v(AudioCompressionPreset::balanced), v(AudioCompressionPreset::voiceCompact)},
    {"outputStrategy", v(OutputSaveStrategy::besideSource), v(OutputSaveStrategy::stagingOnly)},
    {"appearanceMode", v(AppAppearanceMode::system), v(AppAppearanceMode::dark)},
    {"selectedSettingsTab", v(SettingsTab::general), v(SettingsTab::about)},
    {"showFormatBarInHUD", v(true), v(false)},
    {"quitOnCloseMainWindow", v(false), v(true), PreferenceKey::quitOnCloseMain},
    {"clipboardFilter", v(ClipboardWatchFilter{true, true, false, true, false, false}),
     v(ClipboardWatchFilter{true, true, false, false, false, false})},
    {"autoCopyToClipboard", v(true), v(false)},
    {"showFloatingHUD", v(true), v(false)},
};

class MacAppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { TamsioTest::clearedPreferences(); }

    // Each call builds a fresh state over the same fake services and preferences, standing for a
    // launch or a relaunch of the app.
    std::unique_ptr<MacAppState> launch() { return std::make_unique<MacAppState>(fakes_.services()); }

    // indexOfProperty gives -1 for an unknown name, which yields an invalid QMetaProperty; the
    // test asserts validity before using it.
    static QMetaProperty property(const char* name) {
        const QMetaObject& meta = MacAppState::staticMetaObject;
        return meta.property(meta.indexOfProperty(name));
    }

    TamsioTest::FakeServices fakes_;
};

// A setting starts from its default, notifies once per change and never for the same value, and
// after a relaunch holds the changed value only when it is stored, under its own key.
TEST_F(MacAppSettingsTest, EachSettingStartsFromItsDefaultAndPersistsOnlyUnderItsKey) {
    for (const SettingCase& setting : settingCases) {
        SCOPED_TRACE(setting.property);
        // Cleared again per row, so a key written by an earlier row cannot appear among this row's
        // stored keys.
        TamsioTest::clearedPreferences();
        const QMetaProperty published = property(setting.property);
        ASSERT_TRUE(published.isValid());
        {
            const auto state = launch();
            EXPECT_EQ(published.read(state.get()), setting.initial);
            QSignalSpy changed(state.get(), published.notifySignal());
            ASSERT_TRUE(published.write(state.get(), setting.other));
            EXPECT_EQ(published.read(state.get()), setting.other);
            // The second write of the same value must not notify, so the spy counts exactly one.
            ASSERT_TRUE(published.write(state.get(), setting.other));
            EXPECT_EQ(changed.count(), 1);
        }
        // The first state has already gone out of scope here, so the listed keys are what it left
        // behind.
        const QStringList storedKeys = openPreferences()->allKeys();
        const auto relaunched = launch();
        if (setting.storedUnder) {
            // The key list must be exactly this one key, so the setting writes nothing else.
            EXPECT_EQ(storedKeys, QStringList{QString::fromLatin1(setting.storedUnder)});
            EXPECT_EQ(published.read(relaunched.get()), setting.other);
        } else {
            EXPECT_TRUE(storedKeys.isEmpty()) << storedKeys.join(u' ').toStdString();
            EXPECT_EQ(published.read(relaunched.get()), setting.initial);
        }
    }
}

// A setting added to the state without a row above would have no default checked.
TEST_F(MacAppSettingsTest, TheTableCoversEverySettingTheStatePublishes) {
    const QSet<QByteArray> notSettings{"isScreenRecordingAutoShrinkEnabled",
                                       "isCustomWatchFolderEnabled",
                                       "isClipboardAutoMonitorEnabled",
                                       "items",
                                       "thumbnails",
                                       "isPinnedOnTop",
                                       "isProcessingQueue",
                                       "isGeneratingPreview",
                                       "isGeneratingSample",
                                       "activeSheet",
                                       "stats",
                                       "bannerNotice"};
    QSet<QByteArray> listed;
    for (const SettingCase& setting : settingCases) listed.insert(setting.property);
    const QMetaObject& meta = MacAppState::staticMetaObject;
    // propertyOffset skips the properties MacAppState inherits from QObject; each remaining name
    // must be in exactly one of the two sets, which the inequality of the two contains results
    // expresses.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QByteArray name = meta.property(i).name();
        EXPECT_TRUE(listed.contains(name) != notSettings.contains(name)) << name.toStdString();
    }
}

} // namespace
