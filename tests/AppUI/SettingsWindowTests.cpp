/*
 * Exercises SettingsWindow against a MacAppState built on fake services. Its SettingsActions come
 * from that state and are then overridden, so clipboard writes, the analytics switch and
 * drop-shelf toggles land in fixture fields the tests can read. Every call to open sets the
 * selected tab first and then builds a fresh window, destroying the previous one, so a test can
 * change actions_ and open again. find searches only the active pane, while the sidebar rows,
 * search field and group keys are reached through window.sidebar(). Controls are driven by mouse
 * clicks, key clicks, emitted picker signals or TamsioTest::press, and clock_.advance steps the
 * timed confirmations.
 */
#include "AppSupport/AccessiblePress.h"
#include "AppSupport/FakeServices.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/MCPSetupTexts.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Views/Kit/KitControls.h"
#include "TamsioMac/Views/Kit/KitPalette.h"
#include "TamsioMac/Views/FileDialogOpenPanel.h"
#include "TamsioMac/Views/Settings/MCPSetupViews.h"
#include "TamsioMac/Views/Settings/SettingsRows.h"
#include "TamsioMac/Views/Settings/SettingsSidebarView.h"
#include "TamsioMac/Views/SettingsWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QVBoxLayout>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace TamsioMac;
using namespace std::chrono_literals;

namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TamsioTest::clearedPreferences();
        state_ = std::make_unique<MacAppState>(fakes_.services());
        actions_ = SettingsActions::forState(*state_);
        // Copied text is collected in clipboard_ instead of reaching the system clipboard, so
        // tests can compare everything that was copied.
        actions_.writeClipboard = [this](const QString& text) { clipboard_.append(text); };
        // The MCP tests expect CLI paths built from this directory, such as
        // "/opt/tamsio/bin/tamsio-cli".
        actions_.applicationDirectory = QStringLiteral("/opt/tamsio/bin");
        // The analytics switch reads and writes analyticsOn_ through these two callbacks, so a
        // test can preset it before opening.
        actions_.analyticsEnabled = [this] { return analyticsOn_; };
        actions_.setAnalyticsEnabled = [this](bool on) { analyticsOn_ = on; };
        actions_.toggleDropShelf = [this] { ++shelfToggles_; };
    }

    // The tab is selected before construction so the window opens on it. Replacing window_
    // destroys any window opened earlier in the same test.
    SettingsWindow& open(SettingsTab tab = SettingsTab::general) {
        state_->setSelectedSettingsTab(tab);
        window_ = std::make_unique<SettingsWindow>(*state_, clock_, actions_);
        window_->show();
        // Processing events after exposure lets the layout settle before sizes and positions are
        // read.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        QApplication::processEvents();
        return *window_;
    }

    template <typename T = QWidget>
    T* find(const QString& name) const {
        // Only the active pane is searched, so sidebar widgets must be found through the sidebar
        // itself. A miss is reported at once but still returns null.
        T* found = window_->activePane()->findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    KitSwitch* toggle(const char* key) const { return find<KitSwitch>(QString::fromLatin1(key)); }
    // Clicks at the button's centre so the press lands inside whatever shape the control paints.
    void click(QAbstractButton* button) const { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

    QList<SettingsTab> shownTabs() const {
        QList<SettingsTab> tabs;
        // Only the rows the sidebar currently shows are listed, so this reflects the search
        // filter.
        for (SettingsTabRow* row : window_->sidebar()->rows()) tabs.append(row->tab());
        return tabs;
    }

    TamsioTest::FakeServices fakes_;
    TamsioTest::ManualScheduler clock_;
    std::unique_ptr<MacAppState> state_;
    SettingsActions actions_;
    QStringList clipboard_;
    bool analyticsOn_ = true;
    int shelfToggles_ = 0;
    std::unique_ptr<SettingsWindow> window_;
};

TEST_F(SettingsWindowTest, TappingARowSelectsItsTabAndReportsEveryTap) {
    SettingsWindow& window = open();
    EXPECT_EQ(window.minimumSize(), QSize(780, 610));
    EXPECT_EQ(window.sidebar()->width(), 222);
    // There are 11 tabs in 4 groups when no filter is set.
    EXPECT_EQ(shownTabs().size(), 11);
    EXPECT_EQ(window.sidebar()->shownGroupKeys().size(), 4);
    EXPECT_EQ(window.activePane()->objectName(), "pane.general");

    // Tapping the row that is already selected still counts: two taps give two analytics events,
    // while the selection stays on video.
    for (int tap = 0; tap < 2; ++tap) click(window.sidebar()->row(SettingsTab::video));
    EXPECT_EQ(state_->selectedSettingsTab(), SettingsTab::video);
    EXPECT_EQ(window.activePane()->objectName(), "pane.video");
    EXPECT_TRUE(window.sidebar()->row(SettingsTab::video)->isSelected());
    EXPECT_FALSE(window.sidebar()->row(SettingsTab::general)->isSelected());
    EXPECT_EQ(fakes_.analytics.count("settings_tab_viewed"), 2);
    // Each event names the tab that was viewed.
    EXPECT_EQ(fakes_.analytics.events.last().second, (QVariantMap{{"tab", "video"}}));

    // A change made elsewhere (the main window's pills) is followed.
    state_->setSelectedSettingsTab(SettingsTab::about);
    EXPECT_EQ(window.activePane()->objectName(), "pane.about");
}

TEST_F(SettingsWindowTest, SearchFiltersRowsButNeverThePane) {
    SettingsWindow& window = open(SettingsTab::pdf);
    auto* field = window.sidebar()->findChild<QLineEdit*>("settingsSearch");
    auto* clear = window.sidebar()->findChild<QAbstractButton*>("settingsSearchClear");
    EXPECT_TRUE(clear->isHidden());
    // Typing only spaces shows the clear button, but all 11 rows stay listed.
    QTest::keyClicks(field, "   ");
    EXPECT_FALSE(clear->isHidden()); // spaces are text, though they filter nothing
    EXPECT_EQ(shownTabs().size(), 11);

    field->setText("about");
    // The filter keeps the matching row and only the group that contains it.
    EXPECT_EQ(shownTabs(), QList{SettingsTab::about});
    EXPECT_EQ(window.sidebar()->shownGroupKeys(), QStringList{"settings.group.support"});
    // Filtering never changes which pane is shown, even when the selected tab's row is hidden.
    EXPECT_EQ(window.activePane()->objectName(), "pane.pdf");

    field->setText("no such setting");
    EXPECT_TRUE(shownTabs().isEmpty());
    EXPECT_EQ(window.activePane()->objectName(), "pane.pdf");

    // Clearing empties the field and restores every row, and the row of the shown pane is still
    // selected.
    click(clear);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(shownTabs().size(), 11);
    EXPECT_TRUE(window.sidebar()->row(SettingsTab::pdf)->isSelected());
}

TEST_F(SettingsWindowTest, HoverMovesBetweenRowsAndSelectionWins) {
    SettingsWindow& window = open(SettingsTab::general);
    SettingsSidebarView* sidebar = window.sidebar();
    // Enter and leave events are sent straight to the rows, so hover can be tested without a real
    // pointer.
    const auto enter = [](QWidget* row) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(row, &event);
    };
    const auto leave = [](QWidget* row) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(row, &event);
    };
    enter(sidebar->row(SettingsTab::clipboard));
    EXPECT_DOUBLE_EQ(sidebar->row(SettingsTab::clipboard)->backgroundOpacity(), 0.05);
    // The new row is entered before the old one reports leaving. The late leave must not clear the
    // hover that has already moved on.
    enter(sidebar->row(SettingsTab::video)); // entered before the old row reports leaving
    leave(sidebar->row(SettingsTab::clipboard));
    EXPECT_EQ(sidebar->hoveredTab(), SettingsTab::video);
    EXPECT_DOUBLE_EQ(sidebar->row(SettingsTab::clipboard)->backgroundOpacity(), 0.0);

    enter(sidebar->row(SettingsTab::general));
    // The selected row keeps its stronger 0.1 background while hovered, where an unselected
    // hovered row shows 0.05.
    EXPECT_DOUBLE_EQ(sidebar->row(SettingsTab::general)->backgroundOpacity(), 0.1);
    leave(sidebar->row(SettingsTab::general));
    // Leaving the last hovered row leaves no hovered tab.
    EXPECT_EQ(sidebar->hoveredTab(), std::nullopt);
}

TEST_F(SettingsWindowTest, StatusDotsFollowTheAutomations) {
    SettingsWindow& window = open();
    // A row's dot is on while the automation behind that tab is enabled.
    const auto dot = [&](SettingsTab tab) { return window.sidebar()->row(tab)->showsStatusDot(); };
    EXPECT_FALSE(dot(SettingsTab::screenAndFolders));
    state_->setIsCustomWatchFolderEnabled(true);
    EXPECT_TRUE(dot(SettingsTab::screenAndFolders));
    EXPECT_FALSE(dot(SettingsTab::clipboard));
    state_->setIsClipboardAutoMonitorEnabled(true);
    EXPECT_TRUE(dot(SettingsTab::clipboard));
}

TEST_F(SettingsWindowTest, DetailColumnStopsAt640AndStaysLeft) {
    SettingsWindow& window = open();
    window.resize(1400, 700);
    // QTRY_COMPARE waits until the window system has applied the new size.
    QTRY_COMPARE(window.width(), 1400);
    QApplication::processEvents();
    // In a 1400 wide window the detail column stops at 640 and stays at the left edge. The pane
    // sits at 30, 26 inside it.
    EXPECT_EQ(window.detailColumn()->width(), 640);
    EXPECT_EQ(window.detailColumn()->x(), 0);
    EXPECT_EQ(window.activePane()->x(), 30);
    EXPECT_EQ(window.activePane()->y(), 26);
}

// Each plain switch and the state member behind it, both ways.
TEST_F(SettingsWindowTest, SwitchesFollowTheStateBothWays) {
    // Each case pairs a switch key with the state getter and setter behind it. Every case is run
    // once by mouse and once through assistive technology.
    struct Case {
        SettingsTab tab;
        const char* key;
        bool (MacAppState::*get)() const;
        void (MacAppState::*set)(bool);
    };
    const Case cases[] = {
        {SettingsTab::general, "auto.copy_clipboard", &MacAppState::autoCopyToClipboard, &MacAppState::setAutoCopyToClipboard},
        {SettingsTab::general, "opt.strip_gps", &MacAppState::stripGPSOnShare, &MacAppState::setStripGPSOnShare},
        {SettingsTab::general, "settings.quit_on_close", &MacAppState::quitOnCloseMainWindow,
         &MacAppState::setQuitOnCloseMainWindow},
        {SettingsTab::floatingHUD, "opt.floating_hud", &MacAppState::showFloatingHUD, &MacAppState::setShowFloatingHUD},
        {SettingsTab::floatingHUD, "settings.hud_format_bar", &MacAppState::showFormatBarInHUD,
         &MacAppState::setShowFormatBarInHUD},
        {SettingsTab::video, "settings.video.remux_mov", &MacAppState::preferLosslessMOVRemux,
         &MacAppState::setPreferLosslessMOVRemux},
        {SettingsTab::video, "opt.preserve_60fps", &MacAppState::preserve60FPS, &MacAppState::setPreserve60FPS},
        {SettingsTab::screenAndFolders, "screenauto.title", &MacAppState::isScreenRecordingAutoShrinkEnabled,
         &MacAppState::setIsScreenRecordingAutoShrinkEnabled},
        {SettingsTab::screenAndFolders, "watch.title", &MacAppState::isCustomWatchFolderEnabled,
         &MacAppState::setIsCustomWatchFolderEnabled},
        {SettingsTab::clipboard, "auto.clipboard_watch", &MacAppState::isClipboardAutoMonitorEnabled,
         &MacAppState::setIsClipboardAutoMonitorEnabled},
    };
    // The fakes here have no folder to watch, so the state's watch switches would refuse; whether a
    // watch starts is the state's own test, and here only the pane's binding is under test.
    actions_.setScreenRecordingAutoShrinkEnabled = [this](bool on) { state_->setIsScreenRecordingAutoShrinkEnabled(on); };
    // The folder automations would otherwise refuse on these fakes. These overrides pass the value
    // straight to the state.
    actions_.setCustomWatchFolderEnabled = [this](bool on) { state_->setIsCustomWatchFolderEnabled(on); };
    using TamsioTest::PressBy;
    for (PressBy way : {PressBy::mouse, PressBy::assistiveTechnology}) {
        for (const auto& c : cases) {
            open(c.tab);
            KitSwitch* control = toggle(c.key);
            ASSERT_TRUE(control);
            // The switch must first show the state's value. A press must then flip the state, and
            // setting the state back must move the switch back.
            const bool before = ((*state_).*c.get)();
            EXPECT_EQ(control->isChecked(), before) << c.key;
            ASSERT_TRUE(TamsioTest::press(control, way)) << c.key;
            EXPECT_EQ(((*state_).*c.get)(), !before) << c.key << " by " << nameOf(way);
            ((*state_).*c.set)(before);
            EXPECT_EQ(control->isChecked(), before) << c.key << " by " << nameOf(way);
        }

        // analyticsOn_ is reset for each way of pressing, because the previous pass switched it
        // off.
        analyticsOn_ = true;
        open(SettingsTab::general);
        // The analytics switch goes through the action callbacks, not the state, so the fixture
        // field is checked instead.
        TamsioTest::press(toggle("settings.analytics"), way);
        EXPECT_FALSE(analyticsOn_) << nameOf(way);
        EXPECT_FALSE(toggle("settings.analytics")->isChecked()) << nameOf(way);
    }
}

TEST_F(SettingsWindowTest, RefusedAutomationSpringsBack) {
    struct Case {
        SettingsTab tab;
        const char* key;
        // Points to the action member to replace, so one loop can refuse each of the three
        // automations.
        std::function<void(bool)> SettingsActions::*operation;
    };
    const Case cases[] = {
        {SettingsTab::screenAndFolders, "screenauto.title", &SettingsActions::setScreenRecordingAutoShrinkEnabled},
        {SettingsTab::screenAndFolders, "watch.title", &SettingsActions::setCustomWatchFolderEnabled},
        {SettingsTab::clipboard, "auto.clipboard_watch", &SettingsActions::setClipboardAutoMonitorEnabled},
    };
    using TamsioTest::PressBy;
    for (PressBy way : {PressBy::mouse, PressBy::assistiveTechnology}) {
        for (const auto& c : cases) {
            int calls = 0;
            // The refusing action counts its calls but never changes the state, as a cancelled
            // folder panel would.
            SettingsActions refusing = actions_;
            refusing.*c.operation = [&calls](bool) { ++calls; }; // a cancelled folder panel, say
            // open builds the window from actions_, so the refusing copy is swapped in only while
            // the window is built and then swapped back.
            std::swap(actions_, refusing);
            open(c.tab);
            std::swap(actions_, refusing);
            TamsioTest::press(toggle(c.key), way);
            EXPECT_EQ(calls, 1) << c.key << " by " << nameOf(way);
            // The press reaches the action exactly once, and the switch springs back to off
            // because the state did not change.
            EXPECT_FALSE(toggle(c.key)->isChecked()) << c.key << " by " << nameOf(way);
        }
    }
}

TEST_F(SettingsWindowTest, FolderRowsNameTheFolderOrTheirFallbackAndChoose) {
    int chosen = 0;
    actions_.chooseCustomWatchFolder = [&chosen] { ++chosen; };
    open(SettingsTab::screenAndFolders);
    const auto subtitle = [this](const char* row) {
        return find<SettingsRow>(QString::fromLatin1(row) + ".row")->subtitle();
    };
    // With no folder chosen, the screen-recording row names its desktop fallback and the watch row
    // says no folder is set.
    EXPECT_EQ(subtitle("screenauto.folder_label"), localized(u"watch.desktop_default"));
    EXPECT_EQ(subtitle("watch.folder_label"), localized(u"watch.not_set"));
    click(find<QPushButton>("watch.choose_btn"));
    EXPECT_EQ(chosen, 1);
}

TEST_F(SettingsWindowTest, ClipboardFiltersDimWhileTheWatchIsOffAndSetOneMemberEach) {
    open(SettingsTab::clipboard);
    QWidget* filters = find("clipboardFilters");
    // While the watch is off, the filters are disabled and dimmed to 0.45, but still show their
    // values.
    EXPECT_FALSE(filters->isEnabled());
    EXPECT_DOUBLE_EQ(contentOpacity(filters), 0.45);
    EXPECT_TRUE(toggle("clip.video_files")->isChecked()); // values still shown
    EXPECT_FALSE(toggle("clip.image_files")->isChecked());
    click(toggle("clip.image_files"));
    // A click on a disabled switch changes nothing, so image files stay off.
    EXPECT_FALSE(state_->clipboardFilter().imageFiles);

    state_->setIsClipboardAutoMonitorEnabled(true);
    EXPECT_TRUE(filters->isEnabled());
    EXPECT_DOUBLE_EQ(contentOpacity(filters), 1.0);
    click(toggle("clip.image_files"));
    ClipboardWatchFilter expected;
    expected.imageFiles = true;
    // Once the watch is on, one click changes only the image member. The same filter must also
    // reach the clipboard watcher.
    EXPECT_EQ(state_->clipboardFilter(), expected);
    EXPECT_EQ(state_->clipboard().filter(), expected);

    ClipboardWatchFilter fromElsewhere;
    fromElsewhere.audioFiles = true;
    // A filter set on the state from elsewhere moves the matching switch.
    state_->setClipboardFilter(fromElsewhere);
    EXPECT_TRUE(toggle("clip.audio_files")->isChecked());
}

TEST_F(SettingsWindowTest, FormatBarDimsWithoutTheCardAndKeepsItsValue) {
    open(SettingsTab::floatingHUD);
    auto* row = find("settings.hud_format_bar.row");
    EXPECT_DOUBLE_EQ(contentOpacity(row), 1.0);
    state_->setShowFloatingHUD(false);
    // Hiding the floating card dims the format-bar row to 0.45 and disables its switch, which
    // keeps its checked value.
    EXPECT_DOUBLE_EQ(contentOpacity(row), 0.45);
    EXPECT_FALSE(toggle("settings.hud_format_bar")->isEnabled());
    EXPECT_TRUE(toggle("settings.hud_format_bar")->isChecked());
    click(toggle("settings.hud_format_bar"));
    // A click on the disabled switch leaves the setting on.
    EXPECT_TRUE(state_->showFormatBarInHUD());
    // The card's own row is never dimmed.
    EXPECT_DOUBLE_EQ(contentOpacity(find("opt.floating_hud.row")), 1.0);
}

TEST_F(SettingsWindowTest, PickersListTheirOptionsAtTheirWidthsAndBindBothWays) {
    struct Case {
        SettingsTab tab;
        const char* key;
        int width;
        int count;
        std::function<int()> stateIndex;
        std::function<void()> changeElsewhere;
    };
    using namespace VideoCore;
    MacAppState& s = *state_;
    // Each picker has its pane, key, width, option count, the state value as an index, and a
    // change made outside the picker.
    const Case cases[] = {
        {SettingsTab::general, "settings.appearance", 150, 3, [&] { return int(s.appearanceMode()); },
         [&] { s.setAppearanceMode(AppAppearanceMode::system); }},
        {SettingsTab::general, "settings.output_location", 200, 2, [&] { return int(s.outputStrategy()); },
         [&] { s.setOutputStrategy(OutputSaveStrategy::besideSource); }},
        {SettingsTab::video, "section.archive_quality", 168, 3, [&] { return int(s.archivePreset()); },
         [&] { s.setArchivePreset(ArchiveQualityPreset::highQuality); }},
        {SettingsTab::images, "settings.image_format", 168, 4, [&] { return int(s.imageOutputFormat()); },
         [&] { s.setImageOutputFormat(ImageOutputFormat::smart); }},
        {SettingsTab::images, "settings.image_quality", 168, 3, [&] { return int(s.imagePreset()); },
         [&] { s.setImagePreset(ImageCompressionPreset::highQuality); }},
        {SettingsTab::pdf, "settings.pdf_preset", 170, 3, [&] { return int(s.pdfPreset()); },
         [&] { s.setPdfPreset(PDFCompressionPreset::highQuality); }},
        {SettingsTab::audio, "settings.audio_bitrate", 160, 3, [&] { return int(s.audioPreset()); },
         [&] { s.setAudioPreset(AudioCompressionPreset::highQuality); }},
    };
    for (const auto& c : cases) {
        open(c.tab);
        auto* picker = find<QComboBox>(QString::fromLatin1(c.key));
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->width(), c.width) << c.key;
        EXPECT_EQ(picker->count(), c.count) << c.key;
        // Every list here is in the enumeration's declaration order.
        EXPECT_EQ(picker->currentIndex(), c.stateIndex()) << c.key;
        // setCurrentIndex alone does not emit activated, so the test emits it to stand for a
        // user's choice of the last option.
        picker->setCurrentIndex(c.count - 1);
        emit picker->activated(c.count - 1);
        EXPECT_EQ(c.stateIndex(), c.count - 1) << c.key;
        // A change made on the state afterwards must move the picker back to match.
        c.changeElsewhere();
        EXPECT_EQ(picker->currentIndex(), c.stateIndex()) << c.key;
    }
    open(SettingsTab::images);
    EXPECT_EQ(state_->imagePreset(), ImageCompressionPreset::highQuality);
    // The images pane was opened after the video case set the archive preset. That preset is still
    // high quality, so the images pickers do not touch it.
    EXPECT_EQ(state_->archivePreset(), ArchiveQualityPreset::highQuality); // one picker leaves the other alone
}

// The appearance picker is rebuilt with the whole window when the palette changes; the rebuild
// must wait until the picker has finished reporting the choice.
TEST_F(SettingsWindowTest, ChoosingTheAppearanceRebuildsThePanesInTheNewPalette) {
    // Stands in for the app's palette switch: choosing dark sets the dark kit palette, and any
    // other mode sets light.
    QObject::connect(state_.get(), &MacAppState::appearanceModeChanged, state_.get(), [this] {
        KitPalette::setCurrent(state_->appearanceMode() == AppAppearanceMode::dark ? ThemeAppearance::dark
                                                                                  : ThemeAppearance::light);
    });
    open(SettingsTab::general);
    QPointer<QComboBox> picker = find<QComboBox>("settings.appearance");
    // Index 2 is dark, following the declaration order the picker tests rely on.
    picker->setCurrentIndex(2);
    emit picker->activated(2);
    EXPECT_EQ(state_->appearanceMode(), AppAppearanceMode::dark);
    // The QPointer becomes null once the old picker has been deleted by the rebuild. QTRY_VERIFY
    // waits for that, since the rebuild happens later.
    QTRY_VERIFY(!picker);
    // The rebuilt pane's picker still shows dark.
    EXPECT_EQ(find<QComboBox>("settings.appearance")->currentIndex(), 2);
    // Returning to light and processing events lets that rebuild finish before the fixture tears
    // down.
    state_->setAppearanceMode(AppAppearanceMode::light);
    QApplication::processEvents();
}

TEST_F(SettingsWindowTest, CodecSegmentsSetTheCodec) {
    open(SettingsTab::video);
    auto* codec = find<KitSegmented>("opt.codec");
    EXPECT_EQ(codec->segment(0)->text(), "H.264");
    EXPECT_EQ(codec->currentIndex(), 0);
    // The second segment chooses HEVC. Setting H.264 on the state moves the selection back to the
    // first segment.
    click(codec->segment(1));
    EXPECT_EQ(state_->videoCodec(), VideoCore::VideoCodecChoice::hevc);
    state_->setVideoCodec(VideoCore::VideoCodecChoice::h264);
    EXPECT_EQ(codec->currentIndex(), 0);
}

TEST_F(SettingsWindowTest, DropShelfButtonTogglesAndWaylandSaysHowToBindIt) {
    open(SettingsTab::dropShelf);
    click(find<QPushButton>("settings.test_drop_shelf"));
    click(find<QPushButton>("settings.test_drop_shelf"));
    // The button goes through toggleDropShelf each time it is pressed.
    EXPECT_EQ(shelfToggles_, 2);
    // Without a Wayland session, the row explaining how to bind the shelf is not built.
    EXPECT_EQ(window_->activePane()->findChild<QWidget*>("settings.drop_shelf.wayland_title.row"), nullptr);
    const QStringList titles{"≤ 10 MB", "MOV → MP4", localized(u"dropzone.smart"), "50% ↓"};
    QStringList shown;
    for (const char* zone : {"zone.fit10MB", "zone.movToMP4", "zone.smartShrink", "zone.downscale50"})
        shown.append(find(zone)->findChild<QLabel*>("zoneTitle")->text());
    EXPECT_EQ(shown, titles);

    actions_.waylandSession = true;
    open(SettingsTab::dropShelf);
    // In a Wayland session the row's subtitle names the command to bind, "tamsio --toggle-shelf".
    EXPECT_TRUE(find<SettingsRow>("settings.drop_shelf.wayland_title.row")->subtitle().contains("tamsio --toggle-shelf"));
}

TEST_F(SettingsWindowTest, AboutShowsLifetimeStatisticsNeverNegative) {
    CumulativeStats stats;
    // A negative total must never be shown as a negative amount; it reads "Zero KB".
    stats.totalBytesSaved = -1;
    stats.totalFilesProcessed = 12;
    state_->setStats(stats);
    open(SettingsTab::about);
    EXPECT_EQ(find<QLabel>("lifetimeSaved")->text(), "Zero KB");
    EXPECT_EQ(find<SettingsRow>("stats.lifetime_saved.row")->subtitle(), "12 files compressed");
    stats.totalBytesSaved = 3'000'000'000;
    state_->setStats(stats);
    // New stats reach the open pane without reopening it. 3 000 000 000 bytes reads "3 GB".
    EXPECT_EQ(find<QLabel>("lifetimeSaved")->text(), "3 GB");
}

TEST_F(SettingsWindowTest, McpPaneCopiesPromptAndConfigurationWithConfirmations) {
    open(SettingsTab::mcpAndCLI);
    auto* pane = qobject_cast<MCPSetupInlinePane*>(window_->activePane());
    ASSERT_TRUE(pane);
    // The pane starts in its simple form, with the configuration box hidden.
    EXPECT_FALSE(pane->showAdvanced());
    EXPECT_FALSE(find("configBox")->isVisible());
    auto* prompt = find<KitButton>("copyPrompt");
    click(prompt);
    // The prompt copied is built from the application directory's CLI path, and the button's face
    // confirms the copy.
    EXPECT_EQ(clipboard_, QStringList{mcpAgentPrompt("/opt/tamsio/bin/tamsio-cli")});
    EXPECT_EQ(prompt->face().text, localized(u"mcp.prompt_copied"));

    click(find<KitButton>("advancedManual"));
    EXPECT_TRUE(find("configBox")->isVisible());
    auto* json = find<QPushButton>("copyJSON");
    click(json);
    // The JSON configuration is copied with the same CLI path.
    EXPECT_EQ(clipboard_.last(), mcpConfigJSON("/opt/tamsio/bin/tamsio-cli"));
    // A second copy puts the prompt button back to its normal text at once.
    EXPECT_EQ(prompt->face().text, localized(u"mcp.copy_one_sentence"));
    EXPECT_EQ(json->text(), localized(u"action.copied_cmd_v"));
    clock_.advance(2200ms);
    // After 2200 ms the JSON button's confirmation has reverted.
    EXPECT_EQ(json->text(), localized(u"mcp.copy_json"));
    // Only the prompt copy is reported to analytics, once.
    EXPECT_EQ(fakes_.analytics.count("mcp_prompt_copied"), 1);

    click(find<QPushButton>("openCliSetup"));
    // The CLI setup button opens the MCP setup sheet through the state's active sheet.
    EXPECT_EQ(state_->activeSheet(), ActiveMacSheet::mcpSetup());
}

TEST_F(SettingsWindowTest, SetupSheetCopiesTheLinkingCommandAndItsCloseButtonDismissesTheSheet) {
    // The sheet is placed in a dialog so its close button has something to dismiss.
    QDialog host;
    auto* layout = new QVBoxLayout(&host);
    auto* sheet = new MCPSetupSheet(*state_, actions_, clock_, &host);
    layout->addWidget(sheet);
    host.open();
    EXPECT_EQ(sheet->width(), 520);

    auto* cli = sheet->findChild<KitButton*>("copyCLI");
    click(sheet->findChild<KitButton*>("advancedManual"));
    click(cli);
    EXPECT_EQ(clipboard_, QStringList{cliInstallCommand("/opt/tamsio/bin/tamsio-cli")});
    EXPECT_EQ(cli->face().text, localized(u"action.copied_cmd_v"));
    // The sheet's confirmation lasts 2400 ms: at 2399 it still shows, and the next millisecond
    // reverts it.
    clock_.advance(2399ms);
    EXPECT_EQ(cli->face().text, localized(u"action.copied_cmd_v"));
    clock_.advance(1ms);
    EXPECT_EQ(cli->face().text, localized(u"mcp.copy_cli"));
    click(sheet->findChild<KitButton*>("copyPrompt"));
    // A prompt copied from the sheet is reported with the source "sheet".
    EXPECT_EQ(fakes_.analytics.events.last().second, (QVariantMap{{"source", "sheet"}}));

    click(sheet->findChild<KitButton*>("closeSheet"));
    EXPECT_FALSE(host.isVisible());
    // Closing the sheet hides its host dialog and rejects it.
    EXPECT_EQ(host.result(), QDialog::Rejected);
}

} // namespace

namespace {

// A text that is a key left without an entry reads like "settings.tab.video".
TEST_F(SettingsWindowTest, NoPaneShowsARawKey) {
    // Matches lowercase words joined by at least one dot, such as "settings.tab.video". "H.264",
    // with a capital, and "MOV → MP4" do not match.
    const QRegularExpression rawKey(QStringLiteral("^[a-z_0-9]+(\\.[a-z_0-9]+)+$"));
    // A Wayland session is switched on so the drop-shelf pane also builds its Wayland row.
    actions_.waylandSession = true;
    for (SettingsTab tab : VideoCore::allCases<SettingsTab>()) {
        open(tab);
        QStringList shown;
        for (auto* label : window_->findChildren<QLabel*>()) shown.append(label->text());
        for (auto* button : window_->findChildren<QPushButton*>()) shown.append(button->text());
        // Kit buttons are checked by both their painted text and their accessible name.
        for (auto* button : window_->findChildren<KitButton*>()) shown << button->face().text << button->accessibleName();
        for (auto* picker : window_->findChildren<QComboBox*>())
            for (int i = 0; i < picker->count(); ++i) shown.append(picker->itemText(i));
        for (auto* row : window_->sidebar()->rows()) shown.append(row->text());
        shown.append(window_->sidebar()->findChild<QLineEdit*>()->placeholderText());
        // Texts are trimmed so padding around a raw key cannot hide it.
        for (const QString& text : shown) EXPECT_FALSE(rawKey.match(text.trimmed()).hasMatch()) << text.toStdString();
    }
}

} // namespace

namespace {

// A screen reader announces every button that shows words by those words; a switch or a picker,
// which shows none, by its row's title.
TEST_F(SettingsWindowTest, EveryControlIsAnnouncedByWhatItShows) {
    const auto announced = [](QWidget* control) {
        // The announced name is the one the accessibility interface reports.
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
    };
    for (SettingsTab tab : VideoCore::allCases<SettingsTab>()) {
        open(tab);
        for (auto* button : window_->activePane()->findChildren<QAbstractButton*>()) {
            // Controls hidden inside the window are skipped.
            if (!button->isVisibleTo(window_.get())) continue;
            const QString shown = button->text();
            if (!shown.isEmpty()) {
                EXPECT_EQ(announced(button), shown) << button->objectName().toStdString();
            } else {
                // A button without visible text, such as a switch, must still have a name to
                // announce.
                EXPECT_FALSE(announced(button).isEmpty()) << button->objectName().toStdString();
            }
        }
    }

    struct Case {
        SettingsTab tab;
        const char* control;
        const char16_t* name;
        const char16_t* rowTitle;
    };
    // Each case gives the key of the expected name and of the row title that should become the
    // description.
    const Case cases[] = {
        {SettingsTab::dropShelf, "settings.test_drop_shelf", u"settings.test_drop_shelf", u"dropzone.header"},
        {SettingsTab::screenAndFolders, "watch.change_btn", u"watch.change_btn", u"screenauto.folder_label"},
        {SettingsTab::screenAndFolders, "watch.choose_btn", u"watch.choose_btn", u"watch.folder_label"},
        {SettingsTab::general, "settings.quit_on_close", u"settings.quit_on_close", u"settings.quit_on_close"},
    };
    for (const Case& c : cases) {
        open(c.tab);
        auto* control = find<QWidget>(QString::fromLatin1(c.control));
        ASSERT_TRUE(control);
        EXPECT_EQ(announced(control), localized(c.name)) << c.control;
        // The description is checked only when the row title is a different key from the name.
        if (c.name != c.rowTitle) {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description),
                      localized(c.rowTitle))
                << c.control;
        }
    }
}

} // namespace

namespace {

TEST_F(SettingsWindowTest, QuitOnCloseSaysWhatClosingDoesOnThisDesktop) {
    struct Case {
        bool tray;
        const char16_t* subtitle;
    };
    // With a tray, the subtitle says closing keeps the app in the tray; without one, it uses the
    // text for no tray.
    const Case cases[] = {{true, u"settings.quit_on_close.sub"}, {false, u"settings.quit_on_close.sub_no_tray"}};
    for (const Case& c : cases) {
        actions_.systemTrayAvailable = c.tray;
        open(SettingsTab::general);
        EXPECT_EQ(find<SettingsRow>(QStringLiteral("settings.quit_on_close.row"))->subtitle(), localized(c.subtitle))
            << c.tray;
    }
}

// Closing a dialog brings its parent forward: a folder asked for from the settings must not bring
// the main window up over them.
TEST_F(SettingsWindowTest, TheFolderDialogBelongsToTheWindowThatAskedForIt) {
    QWidget mainWindow;
    mainWindow.show();
    FileDialogOpenPanel panel;
    panel.setParent(&mainWindow);
    const auto ownerOfTheDialog = [&panel] {
        QPointer<QWidget> owner;
        QTimer poll;
        // Every 10 ms the poll looks for a modal dialog, records its parent and rejects it, so
        // chooseWatchFolder returns with no folder.
        QObject::connect(&poll, &QTimer::timeout, [&owner] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                owner = dialog->parentWidget();
                static_cast<QDialog*>(dialog)->reject();
            }
        });
        poll.start(10);
        EXPECT_FALSE(panel.chooseWatchFolder(QStringLiteral("Watch"), QStringLiteral("Choose a folder"), std::nullopt));
        // QPointer turns to null if the owner is destroyed in the meantime.
        return owner.data();
    };

    open(SettingsTab::screenAndFolders);
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // With the settings window active, the folder dialog must belong to it.
    EXPECT_EQ(ownerOfTheDialog(), window_.get());

    mainWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    // Once the main window is active again, a new dialog belongs to the main window instead.
    EXPECT_EQ(ownerOfTheDialog(), &mainWindow);
}

} // namespace
