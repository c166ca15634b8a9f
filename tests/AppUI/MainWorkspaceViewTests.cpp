/*
 * Drives the fixture's main workspace view with synthetic drags, clicks, key presses and
 * accessibility calls, then reads back the shared state object and the visibility and text of its
 * children. Tests swap entries of view->actions() for lambdas that record their arguments, so the
 * operations the view would start are observed instead of run. Widgets are looked up by object
 * name, so those names are part of what these tests pin down. Some tests build CompressionTaskItem
 * lists and push them with setItems to move the view between its empty, listed and processing
 * layouts.
 */
#include "AppUI/WorkspaceFixture.h"
#include "AppSupport/AccessiblePress.h"

#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Views/GalleryMediaCard.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/MainStage.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>

#include <limits>

namespace {

using namespace TamsioMac;
using TamsioTest::WorkspaceFixture;

// This empty subclass gives these tests their own suite name over the shared WorkspaceFixture.
class MainWorkspace : public WorkspaceFixture {};

TEST_F(MainWorkspace, DropOfFilesAndAFolderMakesOneIntakeCall) {
    QList<QList<QUrl>> intakeCalls;
    // Each call's URL list is kept whole, so the test can count calls and compare what one call
    // carried.
    view->actions().enqueueDroppedURLs = [&](const QList<QUrl>& urls) { intakeCalls.append(urls); };
    const QList<QUrl> local{QUrl::fromLocalFile("/m/a.mov"), QUrl::fromLocalFile("/m/b.png"),
                            QUrl::fromLocalFile("/m/c.pdf"), QUrl::fromLocalFile("/m/folder")};
    QMimeData data;
    // The web address is appended after the four local URLs. The expectation below compares
    // against local alone, so it must be left out while the rest keep their order.
    data.setUrls(local + QList<QUrl>{QUrl(QStringLiteral("https://example.com/d.mov"))});

    // Dropped on the canvas deep inside the window, the drop still reaches the window's target.
    QWidget* target = view->stage()->canvas();
    // The events go to the canvas, not the view, to show that an enter on an inner child also
    // marks the view itself as targeted.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(view->isDropTargeted());
    EXPECT_TRUE(view->stage()->canvas()->isDropTargeted());

    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Files and the folder arrive together in a single call, not one call per dropped URL.
    ASSERT_EQ(intakeCalls.size(), 1);
    EXPECT_EQ(intakeCalls[0], local);
    // After the drop, both the view's targeted flag and the canvas's are expected to clear again.
    EXPECT_FALSE(view->isDropTargeted());
    EXPECT_FALSE(view->stage()->canvas()->isDropTargeted());
}

TEST_F(MainWorkspace, DropWithoutLocalFilesTakesNothingIn) {
    int intakeCalls = 0;
    view->actions().enqueueDroppedURLs = [&](const QList<QUrl>&) { ++intakeCalls; };
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://example.com/d.mov"))});
    // With no local file among the URLs, the enter is refused and the view never shows as
    // targeted.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &enter);
    EXPECT_FALSE(view->isDropTargeted());
    QDropEvent drop(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &drop);
    EXPECT_EQ(intakeCalls, 0);
    // A drop with nothing usable does not even raise a banner notice.
    EXPECT_FALSE(state->bannerNotice());
}

TEST_F(MainWorkspace, ModePickerTargetChipsAndSliderChangeTheState) {
    auto* picker = find<QWidget>(QStringLiteral("modePicker"));
    ASSERT_TRUE(picker);
    auto segments = picker->findChildren<KitButton*>();
    // There are exactly three segments. The expectations below tie index 1 to targetMB and index 2
    // to highQualityArchive.
    ASSERT_EQ(segments.size(), 3);
    QTest::mouseClick(segments[1], Qt::LeftButton);
    EXPECT_EQ(state->universalMode(), UniversalVeskMode::targetMB);
    QTest::mouseClick(segments[2], Qt::LeftButton);
    EXPECT_EQ(state->universalMode(), UniversalVeskMode::highQualityArchive);
    // Returns to targetMB before the chips and slider are exercised.
    QTest::mouseClick(segments[1], Qt::LeftButton);

    auto* slider = find<QSlider>(QStringLiteral("customTargetSlider"));
    ASSERT_TRUE(slider);
    // The slider stays hidden until the custom pick is chosen.
    EXPECT_FALSE(slider->isVisible());
    QTest::mouseClick(find(QStringLiteral("targetChip_email25")), Qt::LeftButton);
    EXPECT_EQ(state->targetMBPick(), MacTargetMBQuickPick::email25);

    auto* custom = find<KitButton>(QStringLiteral("targetChip_custom"));
    EXPECT_EQ(custom->text(), label(MacTargetMBQuickPick::custom));
    QTest::mouseClick(custom, Qt::LeftButton);
    EXPECT_EQ(state->targetMBPick(), MacTargetMBQuickPick::custom);
    EXPECT_TRUE(slider->isVisible());
    // With custom picked, the chip shows the state's custom size in place of its label: 10 at this
    // point, and 57 after the next setValue.
    EXPECT_EQ(custom->text(), QStringLiteral("10 MB"));

    EXPECT_EQ(slider->minimum(), 2);
    EXPECT_EQ(slider->maximum(), 200);
    slider->setValue(57);
    EXPECT_DOUBLE_EQ(state->customTargetMB(), 57);
    EXPECT_EQ(custom->text(), QStringLiteral("57 MB"));
    // QSlider clamps setValue to its range, so 500 lands at the maximum 200 and 0 at the minimum
    // 2. The state follows the clamped value.
    slider->setValue(500);
    EXPECT_DOUBLE_EQ(state->customTargetMB(), 200);
    slider->setValue(0);
    EXPECT_DOUBLE_EQ(state->customTargetMB(), 2);

    // The value stays when another pick is chosen, and shows again with the custom pick.
    QTest::mouseClick(find(QStringLiteral("targetChip_slack50")), Qt::LeftButton);
    EXPECT_FALSE(slider->isVisible());
    // The 2 left by the last clamp survives switching to another chip.
    EXPECT_DOUBLE_EQ(state->customTargetMB(), 2);
}

TEST_F(MainWorkspace, TargetChipsPickTheSameByMouseAndByAssistiveTechnology) {
    // The state is put in targetMB before any chip is pressed.
    state->setUniversalMode(UniversalVeskMode::targetMB);
    using TamsioTest::PressBy;
    struct Case {
        const char* chip;
        MacTargetMBQuickPick pick;
    };
    const Case cases[] = {{"targetChip_email25", MacTargetMBQuickPick::email25},
                          {"targetChip_slack50", MacTargetMBQuickPick::slack50},
                          // Pressing the chosen chip keeps it chosen.
                          {"targetChip_slack50", MacTargetMBQuickPick::slack50}};
    // Each way of pressing starts from githubDiscord10, so email25 is a real change. The third
    // case presses the already checked chip and expects it to stay checked, not toggle off.
    for (PressBy way : {PressBy::mouse, PressBy::assistiveTechnology}) {
        state->setTargetMBPick(MacTargetMBQuickPick::githubDiscord10);
        for (const Case& c : cases) {
            ASSERT_TRUE(TamsioTest::press(find(QString::fromLatin1(c.chip)), way));
            EXPECT_EQ(state->targetMBPick(), c.pick) << c.chip << " by " << nameOf(way);
            // After each press, every chip named targetChip_… is checked exactly when it is the
            // one just pressed, including the custom chip. So the chips act as an exclusive group.
            for (auto* chip : view->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^targetChip_"))))
                EXPECT_EQ(chip->isChecked(), chip->objectName() == QLatin1String(c.chip))
                    << chip->objectName().toStdString() << " by " << nameOf(way);
        }
    }
}

// A screen reader hands the slider any number; it must land at the nearer end of the range, not
// wherever an integer conversion wraps it to.
TEST_F(MainWorkspace, SliderValueFromAnAccessibilityClientIsHeldToTheRange) {
    auto* slider = find<QSlider>(QStringLiteral("customTargetSlider"));
    ASSERT_TRUE(slider);
    // The slider is reached through Qt's accessibility interface, the route a screen reader's
    // value changes take.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(slider);
    ASSERT_TRUE(accessible);
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->minimumValue().toInt(), 2);
    EXPECT_EQ(value->maximumValue().toInt(), 200);

    // Each case sets a value through the interface, then checks both the state and the value the
    // interface reads back.
    const struct {
        const char* name;
        QVariant set;
        double expected; // the state's custom target afterwards
    } cases[] = {
        {"three billion", 3e9, 200},
        {"a quintillion", 1e18, 200},
        {"just above the maximum", 201, 200},
        {"the maximum", 200, 200},
        {"inside", 57, 57},
        {"a fraction rounds", 57.6, 58},
        {"the minimum", 2, 2},
        {"just below the minimum", 1, 2},
        {"minus three billion", -3e9, 2},
        {"infinity", std::numeric_limits<double>::infinity(), 200},
        {"minus infinity", -std::numeric_limits<double>::infinity(), 2},
        {"not a number changes nothing", std::numeric_limits<double>::quiet_NaN(), 2},
        {"a number as text", QStringLiteral("3e9"), 200},
        {"text that is no number changes nothing", QStringLiteral("lots"), 200},
    };
    // Cases run in order on one slider, and two depend on their predecessor. NaN expects 2 because
    // minus infinity left it there, and "lots" expects 200 because "3e9" left that. Reordering the
    // list changes what those two check.
    for (const auto& c : cases) {
        value->setCurrentValue(c.set);
        EXPECT_DOUBLE_EQ(state->customTargetMB(), c.expected) << c.name;
        // The read-back is the integer of the expected value, for example 58 after 57.6 was
        // rounded.
        EXPECT_EQ(value->currentValue().toInt(), static_cast<int>(c.expected)) << c.name;
    }
}

TEST_F(MainWorkspace, PinSettingsAndStatusPills) {
    auto* pin = find<KitButton>(QStringLiteral("pinButton"));
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_TRUE(state->isPinnedOnTop());
    EXPECT_EQ(pin->face().symbol, QStringLiteral("pin.fill"));
    // The first click is expected to record one request, true, with the fake window service.
    EXPECT_EQ(fakes.windows.requests, QList<bool>{true});
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_FALSE(state->isPinnedOnTop());
    EXPECT_EQ(pin->face().symbol, QStringLiteral("pin"));

    state->setSelectedSettingsTab(SettingsTab::audio);
    QTest::mouseClick(find(QStringLiteral("settingsButton")), Qt::LeftButton);
    // The settings button selects General even though Audio was selected beforehand.
    EXPECT_EQ(state->selectedSettingsTab(), SettingsTab::general);
    QTest::mouseClick(find(QStringLiteral("clipboardPill")), Qt::LeftButton);
    EXPECT_EQ(state->selectedSettingsTab(), SettingsTab::clipboard);
    QTest::mouseClick(find(QStringLiteral("mcpPill")), Qt::LeftButton);
    EXPECT_EQ(state->selectedSettingsTab(), SettingsTab::mcpAndCLI);
    QTest::mouseClick(find(QStringLiteral("screenPill")), Qt::LeftButton);
    EXPECT_EQ(state->selectedSettingsTab(), SettingsTab::screenAndFolders);
    // settingsOpened counts four openings: the settings button and the three pills.
    EXPECT_EQ(settingsOpened, 4);
}

TEST_F(MainWorkspace, LifetimePillAndStageFollowTheState) {
    // The lifetime pill is hidden until something is saved. Then 12,300,000 bytes shows as "-12.3
    // MB", that is, 12.3 × 1,000,000.
    EXPECT_FALSE(find<QWidget>(QStringLiteral("lifetimePill"))->isVisible());
    CumulativeStats stats;
    stats.totalBytesSaved = 12'300'000;
    state->setStats(stats);
    auto* pill = find<KitPill>(QStringLiteral("lifetimePill"));
    EXPECT_TRUE(pill->isVisible());
    EXPECT_EQ(pill->text(), QStringLiteral("-12.3 MB"));

    EXPECT_TRUE(view->stage()->canvas()->isVisible());
    EXPECT_FALSE(find(QStringLiteral("rerunAllButton"))->isVisible());
    // The notice banner appears next to the still visible empty canvas, and its close button
    // clears the state's notice.
    state->setBannerNotice(QStringLiteral("Nothing to do."));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("noticeBanner"))->isVisible());
    EXPECT_TRUE(view->stage()->canvas()->isVisible());
    QTest::mouseClick(find(QStringLiteral("noticeCloseButton")), Qt::LeftButton);
    EXPECT_FALSE(state->bannerNotice());

    CompressionTaskItem item;
    item.sourceURL = QUrl::fromLocalFile("/m/a.mov");
    item.fileName = QStringLiteral("a.mov");
    state->setItems({item});
    // One item replaces the canvas with the list controls. Stop shows only once the queue is
    // processing, and clear-completed stays hidden for this item.
    EXPECT_FALSE(view->stage()->canvas()->isVisible());
    EXPECT_TRUE(find(QStringLiteral("rerunAllButton"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("addMoreButton"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("stopButton"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("clearCompletedButton"))->isVisible());
    state->setIsProcessingQueue(true);
    EXPECT_TRUE(find(QStringLiteral("stopButton"))->isVisible());
}

TEST_F(MainWorkspace, ControlsCallTheirOperations) {
    QStringList called;
    WorkspaceActions& actions = view->actions();
    actions.pickFiles = [&] { called << "pick"; };
    actions.runSampleVideo = [&] { called << "video"; };
    actions.runSampleScreenshot = [&] { called << "screenshot"; };
    actions.runSamplePDF = [&] { called << "pdf"; };
    actions.recompressAll = [&] { called << "rerun"; };
    actions.cancelQueue = [&] { called << "stop"; };
    actions.clearCompleted = [&] { called << "clear"; };
    QTest::mouseClick(find(QStringLiteral("chooseFilesButton")), Qt::LeftButton);
    QTest::mouseClick(find(QStringLiteral("sampleLink_MOV")), Qt::LeftButton);
    QTest::mouseClick(find(QStringLiteral("sampleLink_RetinaPNG")), Qt::LeftButton);
    QTest::mouseClick(find(QStringLiteral("sampleLink_PDF")), Qt::LeftButton);
    // While a sample is generating, the PDF link does not call its action, which is why "pdf"
    // appears once in the expected list.
    state->setIsGeneratingSample(true);
    QTest::mouseClick(find(QStringLiteral("sampleLink_PDF")), Qt::LeftButton);
    EXPECT_EQ(called, (QStringList{"pick", "video", "screenshot", "pdf"}));

    CompressionTaskItem done;
    done.status = CompressionTaskItem::Status::completed();
    state->setItems({done});
    // A completed item plus a processing queue is the state in which each of the four clicks below
    // is expected to reach its action, in click order.
    state->setIsProcessingQueue(true);
    called.clear();
    QTest::mouseClick(find(QStringLiteral("rerunAllButton")), Qt::LeftButton);
    QTest::mouseClick(find(QStringLiteral("stopButton")), Qt::LeftButton);
    QTest::mouseClick(find(QStringLiteral("clearCompletedButton")), Qt::LeftButton);
    QTest::mouseClick(find(QStringLiteral("addMoreButton")), Qt::LeftButton);
    EXPECT_EQ(called, (QStringList{"rerun", "stop", "clear", "pick"}));
}

TEST_F(MainWorkspace, EveryControlHasANameAndTakesTheKeyboard) {
    CompressionTaskItem done;
    done.sourceURL = QUrl::fromLocalFile("/m/a.mov");
    done.status = CompressionTaskItem::Status::completed();
    done.compressedSizeBytes = 10;
    done.originalSizeBytes = 100;
    done.outputURL = QUrl::fromLocalFile("/m/a_out.mp4");
    state->setItems({done});
    // Only buttons visible within the view are checked. Each must carry an accessible name and
    // accept Tab focus.
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(view.get())) continue;
        EXPECT_FALSE(button->accessibleName().isEmpty()) << qPrintable(button->objectName());
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << qPrintable(button->objectName());
    }

    QString picked;
    // The reprocess action is handed the chip's QuickReprocessAction, and its label shows which
    // chip fired.
    view->actions().reprocessItem = [&](const CompressionTaskItem&, const QuickReprocessAction& action) {
        picked = action.label();
    };
    auto* chip = view->findChild<QAbstractButton*>(QStringLiteral("chip_HEVC"));
    ASSERT_TRUE(chip);
    chip->setFocus(Qt::TabFocusReason);
    // Space and Return should both press the focused chip. picked is cleared in between so the
    // second press is seen on its own.
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_EQ(picked, QStringLiteral("HEVC"));
    picked.clear();
    QTest::keyClick(chip, Qt::Key_Return);
    // Return animates the click and releases it on a timer, which a loaded machine delays.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picked.isEmpty(); }, 10000));
    EXPECT_EQ(picked, QStringLiteral("HEVC"));
}

TEST_F(MainWorkspace, SheetClosesWithEscapeAndClearsTheState) {
    view->show();
    view->activateWindow();
    // Setting an active sheet makes the view open a window-modal dialog. Escape closes it, clears
    // the state's sheet, and leaves view->sheet() null.
    state->setActiveSheet(ActiveMacSheet::mcpSetup());
    QDialog* sheet = view->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(state->activeSheet());
    EXPECT_FALSE(view->sheet());

    // A sheet replaced by the state closes without clearing the new one.
    state->setActiveSheet(ActiveMacSheet::mcpSetup());
    ActiveMacSheet::ComparePreview preview;
    preview.previewURL = QUrl::fromLocalFile("/tmp/a.mp4");
    // Replacing the sheet must not let the old dialog's close clear the new one. The compare
    // sheet's id is "compare-" followed by the preview path.
    state->setActiveSheet(ActiveMacSheet::comparePreview(preview));
    // Pending events are run so any deferred close of the replaced dialog happens before the
    // checks.
    QApplication::processEvents();
    ASSERT_TRUE(state->activeSheet());
    EXPECT_EQ(state->activeSheet()->id(), QStringLiteral("compare-/tmp/a.mp4"));
    ASSERT_TRUE(view->sheet());
    // Clearing the state with nullopt removes the view's dialog once events are run.
    state->setActiveSheet(std::nullopt);
    QApplication::processEvents();
    EXPECT_FALSE(view->sheet());
}

} // namespace
