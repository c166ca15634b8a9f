// The main window bound to a real state: every control reaches the state's operation, the menu
// shortcuts work from the window, and the keyboard reaches every control.
#include "AppSupport/LocalFileUrl.h"
#include "AppUI/WorkspaceFixture.h"
#include "Fixtures/TemporaryFolder.h"

#include "TamsioMac/Views/GalleryMediaCard.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/MainStage.h"
#include "TamsioMac/Views/MainWindow.h"
#include "TamsioMac/Views/TamsioMacApp.h"

#include <QDropEvent>
#include <QMimeData>
#include <QSlider>
#include <QTest>
#include <QThreadPool>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace TamsioMac;
using Case = CompressionTaskItem::Status::Case;
using namespace TamsioTest;

using TamsioTest::urlOf;

// This SetUp does not call the fixture's SetUp. It repeats the construction itself so that the
// recording open panel and file viewer go into the services before the state is built.
class WorkspaceWiring : public TamsioTest::WorkspaceFixture {
protected:
    void SetUp() override {
        // The app's temporary folder apart from the test's files: sources there get no trash button.
        hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
        oldTemporary = qgetenv("TMPDIR");
        fs::create_directories(root / "tmp");
        fs::create_directories(files);
        // The app's temporary folder is root/tmp, a sibling of files. Sources under files
        // therefore keep their trash button.
        qputenv("TMPDIR", QByteArray::fromStdString((root / "tmp").string()));
        TamsioTest::clearedPreferences();
        auto services = fakes.services();
        services.openPanel = &openPanel;
        services.fileViewer = &fileViewer;
        state = std::make_unique<MacAppState>(services);
        view = std::make_unique<MainWorkspaceView>(*state, [this] { ++settingsOpened; });
        view->resize(880, 580);
        view->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // A job the test let start comes back before the state goes.
        state->cancelQueue();
        // Waits up to 60 s for worker threads. processEvents() then delivers their queued results
        // while the state still exists.
        MacAppState::jobThreads().waitForDone(60'000);
        QApplication::processEvents();
        // The variable is restored, or unset if it was never set.
        if (hadTemporary) qputenv("TMPDIR", oldTemporary);
        else qunsetenv("TMPDIR");
    }

    const CompressionTaskItem& listed(const QUuid& id) const {
        for (const auto& item : state->items())
            if (item.id == id) return item;
        // An unknown id yields a shared default item instead of a dangling reference, so checks
        // fail on its default fields.
        static const CompressionTaskItem none;
        return none;
    }

    // Clicks a control of the item's card; the card is built again after each state change.
    void clickOnCard(const QUuid& id, const QString& control) {
        // Lets the rebuild after the last state change finish before the card is looked up. A
        // failed ASSERT here returns only from this helper, not from the test.
        QApplication::processEvents();
        GalleryMediaCard* card = view->stage()->gallery()->card(id);
        ASSERT_TRUE(card);
        auto* button = card->findChild<QAbstractButton*>(control);
        // Visibility is judged relative to the card, so a button the card hides counts as absent.
        ASSERT_TRUE(button && button->isVisibleTo(card)) << control.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Searches newest first, so repeated events give their latest properties. An empty map comes
    // back when the name never occurred.
    QVariantMap lastEvent(const QString& name) const {
        for (auto it = fakes.analytics.events.crbegin(); it != fakes.analytics.events.crend(); ++it)
            if (it->first == name) return it->second;
        return {};
    }

    TamsioTest::TemporaryFolder root;
    const fs::path files = root / "files";
    bool hadTemporary = false;
    QByteArray oldTemporary;
    RecordingOpenPanel openPanel;
    RecordingFileViewer fileViewer;
};

TEST_F(WorkspaceWiring, CardButtonsAndChipsReachTheResultActions) {
    const fs::path folder = files;
    // The contents make the sizes 12 and 5 bytes, matching the sizes on the item.
    TamsioTest::writeFile(folder / "photo.jpg", "source bytes");
    TamsioTest::writeFile(folder / "photo_vesk.jpg", "small");
    CompressionTaskItem done;
    done.sourceURL = urlOf(folder / "photo.jpg");
    done.fileName = QStringLiteral("photo.jpg");
    done.mediaKind = MediaKind::image;
    done.originalSizeBytes = 12;
    done.status = CompressionTaskItem::Status::completed();
    done.compressedSizeBytes = 5;
    done.outputURL = urlOf(folder / "photo_vesk.jpg");
    state->setItems({done});

    clickOnCard(done.id, QStringLiteral("copyButton"));
    EXPECT_TRUE(listed(done.id).copiedToClipboard);
    EXPECT_EQ(lastEvent(QStringLiteral("result_action_used")).value("action"), QStringLiteral("copy"));

    clickOnCard(done.id, QStringLiteral("revealButton"));
    EXPECT_EQ(fileViewer.revealed, QList<QUrl>{*done.outputURL});

    clickOnCard(done.id, QStringLiteral("trashButton"));
    // Trash removes only the source. The compressed output stays beside it.
    EXPECT_FALSE(fs::exists(folder / "photo.jpg"));
    EXPECT_TRUE(fs::exists(folder / "photo_vesk.jpg"));
    EXPECT_TRUE(listed(done.id).originalMovedToTrash);
    QApplication::processEvents();
    EXPECT_FALSE(view->stage()->gallery()->card(done.id)->findChild<QAbstractButton*>(QStringLiteral("trashButton")))
        << "the trash button leaves once the source is gone";

    const QuickReprocessAction png = QuickReprocessAction::imageFormat(VideoCore::ImageOutputFormat::png);
    // The chip's object name is "chip_" followed by the action's id. The click requeues the
    // finished item with that override and starts the queue.
    clickOnCard(done.id, QStringLiteral("chip_") + png.id());
    EXPECT_EQ(listed(done.id).status.statusCase(), Case::queued);
    EXPECT_EQ(listed(done.id).overrideQuickAction, png);
    EXPECT_EQ(lastEvent(QStringLiteral("format_bar_clicked")).value("source"), QStringLiteral("main_card"));
    EXPECT_TRUE(state->isProcessingQueue());
}

TEST_F(WorkspaceWiring, DropsAndQueueControlsReachTheIntakeAndTheQueue) {
    for (const char* name : {"a.png", "b.pdf"}) TamsioTest::writeFile(files / name, "not really media");
    QMimeData data;
    // Two local files and one https URL. Only the local ones become items, even though neither is
    // real media.
    data.setUrls({urlOf(files / "a.png"), urlOf(files / "b.pdf"), QUrl(QStringLiteral("https://example.com/c.png"))});
    // The drag enter goes first, as in a real drag, before the drop is sent to the canvas.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->stage()->canvas(), &enter);
    QDropEvent drop(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->stage()->canvas(), &drop);
    ASSERT_EQ(state->items().size(), 2);
    EXPECT_TRUE(state->isProcessingQueue());

    QApplication::processEvents();
    // The queue toolbar is built after a state change, so events are processed before its buttons
    // are looked up.
    QTest::mouseClick(find(QStringLiteral("stopButton")), Qt::LeftButton);
    EXPECT_FALSE(state->isProcessingQueue());

    QTest::mouseClick(find(QStringLiteral("rerunAllButton")), Qt::LeftButton);
    EXPECT_TRUE(state->isProcessingQueue());
    for (const auto& item : state->items())
        EXPECT_TRUE(item.status.statusCase() == Case::queued || item.status.statusCase() == Case::running);
    QTest::mouseClick(find(QStringLiteral("stopButton")), Qt::LeftButton);

    QTest::mouseClick(find(QStringLiteral("addMoreButton")), Qt::LeftButton);
    EXPECT_EQ(openPanel.fileRequests, 1);
    QTest::mouseClick(find(QStringLiteral("addFolderButton")), Qt::LeftButton);
    EXPECT_EQ(openPanel.folderRequests, 1);

    CompressionTaskItem done = state->items().front();
    // The list is replaced by one completed item, so clearing completed work empties it.
    done.status = CompressionTaskItem::Status::completed();
    state->setItems({done});
    QApplication::processEvents();
    QTest::mouseClick(find(QStringLiteral("clearCompletedButton")), Qt::LeftButton);
    EXPECT_TRUE(state->items().isEmpty());
    // With no items the empty canvas comes back, and its own choose buttons ask the open panel
    // again.
    EXPECT_TRUE(view->stage()->canvas()->isVisible());
    QTest::mouseClick(find(QStringLiteral("chooseFilesButton")), Qt::LeftButton);
    EXPECT_EQ(openPanel.fileRequests, 2);
    QTest::mouseClick(find(QStringLiteral("chooseFolderButton")), Qt::LeftButton);
    EXPECT_EQ(openPanel.folderRequests, 2);
    // The folder button must not have asked for files too.
    EXPECT_EQ(openPanel.fileRequests, 2);
}

// Tab walks through every control of the window, Shift+Tab back; each has a name to be read out.
TEST_F(WorkspaceWiring, TabReachesEveryControl) {
    // Custom target mode, a finished card and a banner make the custom slider, the card's buttons
    // and the banner's controls part of the tab chain.
    state->setUniversalMode(UniversalVeskMode::targetMB);
    state->setTargetMBPick(MacTargetMBQuickPick::custom);
    CompressionTaskItem done;
    done.sourceURL = QUrl::fromLocalFile(QStringLiteral("/m/a.mov"));
    done.fileName = QStringLiteral("a.mov");
    done.status = CompressionTaskItem::Status::completed();
    done.originalSizeBytes = 100;
    done.compressedSizeBytes = 10;
    done.outputURL = QUrl::fromLocalFile(QStringLiteral("/m/a_vesk.mp4"));
    state->setItems({done});
    state->setBannerNotice(QStringLiteral("Something happened."));
    QApplication::processEvents();
    view->activateWindow();
    // Keyboard focus only moves inside the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));

    QList<QWidget*> controls;
    for (QWidget* widget : view->findChildren<QWidget*>())
        if (widget->isVisibleTo(view.get()) && (widget->focusPolicy() & Qt::TabFocus)) controls.append(widget);
    // More than 20 keeps the check from passing on a nearly empty window.
    ASSERT_GT(controls.size(), 20);
    EXPECT_TRUE(controls.contains(find<QSlider>(QStringLiteral("customTargetSlider"))));

    QSet<QWidget*> reached;
    controls.first()->setFocus(Qt::TabFocusReason);
    // Twice as many Tab presses as controls leaves room for a complete round of the focus chain.
    for (int step = 0; step < 2 * controls.size(); ++step) {
        // Focus is recorded before each press, so the starting control is counted as reached.
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget* control : controls) {
        EXPECT_TRUE(reached.contains(control)) << qPrintable(control->objectName());
        EXPECT_FALSE(control->accessibleName().isEmpty()) << qPrintable(control->objectName());
    }
}

// The menu commands' shortcuts work while the main window has the keyboard, wherever its focus is.
TEST(MainWindowShortcuts, CommandsWorkFromTheMainWindow) {
    TamsioTest::clearedPreferences();
    TamsioTest::FakeServices fakes;
    TamsioTest::ManualScheduler clock;
    RecordingOpenPanel openPanel;
    // The shelf only records whether it has been shown.
    struct Shelf final : DropShelfControl {
        void configure(DropHandler) override {}
        bool isVisible() const override { return visible; }
        void show(const QString&) override { visible = true; }
        void hide() override { visible = false; }
        bool visible = false;
    } shelf;
    auto services = fakes.services();
    services.openPanel = &openPanel;
    services.dropShelf = &shelf;
    // The services are moved in. The shelf, panel and fakes are declared before the app, so they
    // outlive it.
    TamsioMacApp app(std::move(services), clock);
    CompressionTaskItem done;
    done.fileName = QStringLiteral("a.png");
    done.status = CompressionTaskItem::Status::completed();
    // A completed item gives Ctrl+K something to clear.
    app.state().setItems({done});
    app.showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.mainWindow()));
    QWidget* focus = app.mainWindow()->findChild<QWidget*>(QStringLiteral("addMoreButton"));
    ASSERT_TRUE(focus);
    focus->setFocus();

    // The shortcuts are sent to a button inside the window, not to the window, so they must work
    // wherever the focus is.
    QTest::keySequence(focus, QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(openPanel.fileRequests, 1);
    QTest::keySequence(focus, QKeySequence(QStringLiteral("Ctrl+Alt+D")));
    EXPECT_TRUE(shelf.visible);
    QTest::keySequence(focus, QKeySequence(QStringLiteral("Ctrl+K")));
    EXPECT_TRUE(app.state().items().isEmpty());
    // On macOS, Qt maps Ctrl in a key sequence to the Command key.
    QTest::keySequence(app.mainWindow(), QKeySequence(QStringLiteral("Ctrl+,")));
    EXPECT_TRUE(app.settingsWindow()->isVisible());
}

} // namespace
