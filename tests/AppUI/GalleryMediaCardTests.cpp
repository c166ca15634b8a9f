/*
 * Tests how a gallery card in the workspace shows one compression item, and how the gallery lays
 * its cards out. The fixture supplies `state` and `view`. `show` replaces the state's items with a
 * single item, runs the event loop and fetches that item's card from the stage's gallery by id.
 * The static helpers then find the card's parts by object name and check whether each is visible
 * within the card. The tests cover the contents for each status, the saved badge at its edges, the
 * trash rule for temporary sources, the chip and button calls, keyboard focus across a rerun,
 * hover, cards made a few per turn, and the column layout.
 */
#include "AppUI/WorkspaceFixture.h"
#include "AppSupport/AccessiblePress.h"

#include "TamsioMac/App/PathContainment.h"
#include "TamsioMac/Views/GalleryMediaCard.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/Kit/KitControls.h"
#include "TamsioMac/Views/MainStage.h"

#include <QDir>
#include <QTest>

namespace {

using namespace TamsioMac;
using Status = CompressionTaskItem::Status;
using TamsioTest::WorkspaceFixture;

class GalleryCard : public WorkspaceFixture {
protected:
    GalleryMediaCard* show(const CompressionTaskItem& item) {
        // Each call replaces the whole item list with just this item.
        state->setItems({item});
        QApplication::processEvents();
        return view->stage()->gallery()->card(item.id);
    }

    // The gallery's cards once every item has one: they are made over a few turns of the event loop.
    QList<GalleryMediaCard*> allCards() {
        GalleryGrid* gallery = view->stage()->gallery();
        // The loop stops after the item count plus one turns, so a gallery that stops making cards
        // fails the caller's size check instead of spinning forever.
        for (qsizetype turn = 0; turn <= state->items().size() && gallery->cards().size() < state->items().size(); ++turn)
            QCoreApplication::processEvents();
        return gallery->cards();
    }

    // A 1000-byte Clip.mov video in the given status; only finished() gives it an output file and
    // a compressed size.
    static CompressionTaskItem videoItem(Status status) {
        CompressionTaskItem item;
        item.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/someone/Clip.mov"));
        item.fileName = QStringLiteral("Clip.mov");
        item.mediaKind = MediaKind::video;
        item.originalSizeBytes = 1000;
        item.status = std::move(status);
        return item;
    }

    // Marks the item completed, whatever its status was, with `compressed` bytes written to
    // Clip_small.mp4. For example, 1000 down to 620 bytes is a 38% saving.
    static CompressionTaskItem finished(CompressionTaskItem item, std::int64_t compressed) {
        item.status = Status::completed();
        item.compressedSizeBytes = compressed;
        item.outputURL = QUrl::fromLocalFile(QStringLiteral("/home/someone/Clip_small.mp4"));
        return item;
    }

    template <typename T = QWidget>
    static T* part(GalleryMediaCard* card, const QString& name) {
        return card->findChild<T*>(name);
    }

    static bool shown(GalleryMediaCard* card, const QString& name) {
        // A part counts as shown only if it exists and is visible relative to the card, so this
        // works whether or not the card's window is on screen.
        QWidget* widget = part(card, name);
        return widget && widget->isVisibleTo(card);
    }

    static QStringList buttonNames(GalleryMediaCard* card) {
        // Lists the shown result buttons in a fixed order (copy, preview, reveal, trash), so tests
        // can compare whole lists.
        QStringList names;
        for (const char* name : {"copyButton", "previewButton", "revealButton", "trashButton"})
            if (shown(card, QLatin1String(name))) names << QLatin1String(name);
        return names;
    }

    static qsizetype chipCount(GalleryMediaCard* card) {
        qsizetype count = 0;
        for (auto* button : card->findChildren<KitButton*>())
            count += button->objectName().startsWith(QStringLiteral("chip_")) && button->isVisibleTo(card);
        return count;
    }
};

TEST_F(GalleryCard, EachStatusShowsItsTextsRingAndButtons) {
    GalleryMediaCard* queued = show(videoItem(Status::queued()));
    ASSERT_TRUE(queued);
    // A queued card is 222 high, and its format chip shows the 1000-byte source as "1 KB". It
    // shows no results, ring, play button or message.
    EXPECT_EQ(queued->height(), 222);
    EXPECT_EQ(part<KitPill>(queued, "formatChip")->text(), QStringLiteral("MOV · 1 KB"));
    EXPECT_EQ(part<KitPill>(queued, "fileName")->text(), QStringLiteral("Clip.mov"));
    EXPECT_FALSE(shown(queued, "savedBadge"));
    EXPECT_FALSE(shown(queued, "progressRing"));
    EXPECT_FALSE(shown(queued, "playButton"));
    EXPECT_FALSE(shown(queued, "statusMessage"));
    EXPECT_TRUE(buttonNames(queued).isEmpty());

    GalleryMediaCard* running = show(videoItem(Status::running(0.4)));
    ASSERT_TRUE(shown(running, "progressRing"));
    // At 0.4 progress the ring reads 40% and its arc fraction is 0.4. No chips or result buttons
    // appear until the item is done.
    EXPECT_EQ(part<KitProgressRing>(running, "progressRing")->text(), QStringLiteral("40%"));
    EXPECT_DOUBLE_EQ(part<KitProgressRing>(running, "progressRing")->arcFraction(), 0.4);
    EXPECT_FALSE(shown(running, "savedBadge"));
    EXPECT_TRUE(buttonNames(running).isEmpty());
    EXPECT_EQ(chipCount(running), 0);

    GalleryMediaCard* done = show(finished(videoItem(Status::queued()), 620));
    // 1000 down to 620 bytes saves 380, which is 38%, hence "-38%". Both sizes round to "1 KB", so
    // only the strike-out tells the before label from the after.
    EXPECT_EQ(part<KitPill>(done, "savedBadge")->text(), QStringLiteral("-38%"));
    EXPECT_FALSE(shown(done, "progressRing"));
    EXPECT_TRUE(shown(done, "playButton"));
    EXPECT_EQ(part<KitPill>(done, "sizeBefore")->text(), QStringLiteral("1 KB"));
    EXPECT_TRUE(part<KitPill>(done, "sizeBefore")->face().strikeOut);
    EXPECT_EQ(part<KitPill>(done, "sizeAfter")->text(), QStringLiteral("1 KB"));
    // A finished video offers five rerun chips and all four result buttons.
    EXPECT_EQ(chipCount(done), 5);
    EXPECT_EQ(buttonNames(done), (QStringList{"copyButton", "previewButton", "revealButton", "trashButton"}));

    GalleryMediaCard* failed = show(videoItem(Status::failed(QStringLiteral("The file could not be read."))));
    ASSERT_TRUE(shown(failed, "statusMessage"));
    // A failed or skipped item shows its message text, and neither offers any result button.
    EXPECT_EQ(part<KitTextBlock>(failed, "statusMessage")->text(), QStringLiteral("The file could not be read."));
    EXPECT_FALSE(shown(failed, "savedBadge"));
    EXPECT_TRUE(buttonNames(failed).isEmpty());

    GalleryMediaCard* skipped = show(videoItem(Status::skippedAlreadySmall(QStringLiteral("Already small."))));
    EXPECT_EQ(part<KitTextBlock>(skipped, "statusMessage")->text(), QStringLiteral("Already small."));
    EXPECT_TRUE(buttonNames(skipped).isEmpty());
    EXPECT_EQ(chipCount(skipped), 0);
}

TEST_F(GalleryCard, BadgeAtTheOnePercentEdgeAndForAnEmptyOutput) {
    struct Case {
        std::int64_t compressed;
        QString badge;
    };
    // The no-saving text is taken from savedBadgeText itself, so the test does not pin its
    // wording. 995 of 1000 saves 0.5% and shows "-1%"; 996 saves only 0.4% and shows the no-saving
    // text, as does 1005, which grew; an empty output of 0 bytes reads "-100%".
    const QString noSaving = GalleryCardModel::savedBadgeText(1000, 996);
    const Case cases[] = {{995, QStringLiteral("-1%")}, {996, noSaving}, {1005, noSaving}, {0, QStringLiteral("-100%")}};
    for (const Case& c : cases) {
        GalleryMediaCard* card = show(finished(videoItem(Status::queued()), c.compressed));
        EXPECT_EQ(part<KitPill>(card, "savedBadge")->text(), c.badge) << c.compressed;
    }
}

TEST_F(GalleryCard, NoTrashButtonForASourceInTheTemporaryFolder) {
    // A finished image whose source sits in the app's temporary folder gets only copy and reveal;
    // the preview and trash buttons are absent.
    CompressionTaskItem clipboardImage = finished(videoItem(Status::queued()), 10);
    clipboardImage.mediaKind = MediaKind::image;
    clipboardImage.sourceURL = QUrl::fromLocalFile(appTemporaryDirectory() + QStringLiteral("/clipboard_1.png"));
    EXPECT_EQ(buttonNames(show(clipboardImage)), (QStringList{"copyButton", "revealButton"}));
}

TEST_F(GalleryCard, ClickingAChipRerunsTheItemWithItsAction) {
    QList<QPair<QUuid, QString>> reruns;
    view->actions().reprocessItem = [&](const CompressionTaskItem& item, const QuickReprocessAction& action) {
        reruns.append({item.id, action.label()});
    };
    CompressionTaskItem item = finished(videoItem(Status::queued()), 500);
    // The item's applied action is the 10 MB target, so that chip starts out checked.
    item.appliedQuickAction = QuickReprocessAction::videoTargetMB(10);
    GalleryMediaCard* card = show(item);
    auto* highlighted = part<KitButton>(card, QStringLiteral("chip_≤10MB"));
    ASSERT_TRUE(highlighted);
    EXPECT_TRUE(highlighted->isChecked());
    using TamsioTest::PressBy;
    // Each pass presses the M4A chip one way, by mouse or through assistive technology, and
    // expects exactly one rerun carrying this item's id and the "M4A" label.
    for (PressBy way : {PressBy::mouse, PressBy::assistiveTechnology}) {
        reruns.clear();
        auto* chip = part<KitButton>(card, QStringLiteral("chip_M4A"));
        ASSERT_TRUE(TamsioTest::press(chip, way));
        ASSERT_EQ(reruns.size(), 1) << nameOf(way);
        EXPECT_EQ(reruns[0].first, item.id);
        EXPECT_EQ(reruns[0].second, QStringLiteral("M4A"));
        // Until the item itself changes, the chips show what it holds.
        EXPECT_FALSE(chip->isChecked()) << nameOf(way);
        EXPECT_TRUE(highlighted->isChecked()) << nameOf(way);
    }
}

// A chip pressed from the keyboard reruns its item, whose card is made anew as it runs and when it
// is done: the keyboard's place is kept through both, unless the user moved it meanwhile.
TEST_F(GalleryCard, TheKeyboardStaysOnAPressedChipWhileItsItemRunsAgain) {
    // The rerun call does nothing; the test changes the item's status itself to act out a rerun.
    view->actions().reprocessItem = [](const CompressionTaskItem&, const QuickReprocessAction&) {};
    // The window must be active for setFocus and key clicks to move the application's focus
    // widget.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const CompressionTaskItem done = finished(videoItem(Status::queued()), 500);
    // Both passes start from the same finished item. In the first, the focus is left alone during
    // the run; in the second, it is moved elsewhere.
    for (const bool movedAway : {false, true}) {
        GalleryMediaCard* card = show(done);
        auto* chip = part<KitButton>(card, QStringLiteral("chip_M4A"));
        ASSERT_TRUE(chip);
        chip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chip, Qt::Key_Space);

        CompressionTaskItem running = done;
        running.status = Status::running(0.5);
        state->setItems({running});
        QApplication::processEvents();
        // While the item runs its chips are hidden, and the focus is expected to rest on the card
        // itself rather than be lost.
        ASSERT_FALSE(shown(card, QStringLiteral("chip_M4A"))) << "a running item shows no chips";
        EXPECT_EQ(QApplication::focusWidget(), card) << movedAway;
        QWidget* elsewhere = nullptr;
        // Picks the first visible, tab-focusable widget outside the card as the place the user
        // might move to.
        for (QWidget* widget : view->findChildren<QWidget*>())
            if (!elsewhere && widget->isVisibleTo(view.get()) && (widget->focusPolicy() & Qt::TabFocus) &&
                !card->isAncestorOf(widget))
                elsewhere = widget;
        ASSERT_TRUE(elsewhere);
        if (movedAway) elsewhere->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), movedAway ? elsewhere : card);

        // Finishing again with M4A applied brings the chips back. The focus returns to the M4A
        // chip only if it was still on the card.
        CompressionTaskItem again = finished(running, 400);
        again.appliedQuickAction = QuickReprocessAction::videoExtractM4A();
        state->setItems({again});
        QApplication::processEvents();
        QWidget* expected = movedAway ? elsewhere : part(card, QStringLiteral("chip_M4A"));
        EXPECT_EQ(QApplication::focusWidget(), expected) << movedAway;
        // Clearing the items ends the pass, so the next pass shows `done` again in an empty
        // gallery.
        state->setItems({});
        QApplication::processEvents();
    }
}

TEST_F(GalleryCard, ButtonsCallTheResultActions) {
    QStringList called;
    WorkspaceActions& actions = view->actions();
    actions.copyItemToClipboard = [&](const CompressionTaskItem&) { called << "copy"; };
    actions.runFiveSecondPreview = [&](const CompressionTaskItem&) { called << "preview"; };
    actions.revealInFolder = [&](const QUrl& url) { called << "reveal " + url.fileName(); };
    actions.moveOriginalToTrash = [&](const CompressionTaskItem&) { called << "trash"; };
    GalleryMediaCard* card = show(finished(videoItem(Status::queued()), 500));
    // playButton is clicked last and calls the same preview action as previewButton. Reveal is
    // handed the output URL, not the source's.
    for (const char* name : {"copyButton", "previewButton", "revealButton", "trashButton", "playButton"})
        QTest::mouseClick(part<KitButton>(card, QLatin1String(name)), Qt::LeftButton);
    EXPECT_EQ(called, (QStringList{"copy", "preview", "reveal Clip_small.mp4", "trash", "preview"}));
}

TEST_F(GalleryCard, HoverBrightensThePlayButton) {
    GalleryMediaCard* card = show(finished(videoItem(Status::queued()), 500));
    // isHovering follows the Enter and Leave events sent straight to the card.
    EXPECT_FALSE(card->isHovering());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(card, &enter);
    EXPECT_TRUE(card->isHovering());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    EXPECT_FALSE(card->isHovering());
}

// Forty new items at once (one change of the state, as a large drop is) keep the cards already
// shown and get their own cards a few per turn of the event loop, so no turn holds the window
// for the making of forty.
TEST_F(GalleryCard, NewItemsGetTheirCardsAFewPerTurnAndTheShownCardsStay) {
    QList<CompressionTaskItem> shownItems;
    for (int i = 0; i < 3; ++i) shownItems.append(videoItem(Status::queued()));
    state->setItems(shownItems);
    GalleryGrid* gallery = view->stage()->gallery();
    // The three items first get all their cards, so there are cards already shown for the large
    // change to keep.
    const QList<GalleryMediaCard*> shownCards = allCards();
    ASSERT_EQ(shownCards.size(), 3);
    QCoreApplication::processEvents();

    QList<CompressionTaskItem> items;
    // 37 new items placed before the three shown ones make forty, set in a single setItems call.
    for (int i = 0; i < 37; ++i) items.append(videoItem(Status::queued()));
    items += shownItems;
    state->setItems(items);
    // Right after the call, before any turn of the event loop, the three shown cards are still the
    // same objects, and one batch of cardsMadePerTurn new cards already exists.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gallery->card(shownItems[i].id), shownCards[i]) << "kept, not made again";
    qsizetype made = gallery->cards().size();
    EXPECT_EQ(made, 3 + GalleryGrid::cardsMadePerTurn);
    // Each later turn may add at most cardsMadePerTurn cards; the item count bounds the number of
    // turns.
    for (qsizetype turn = 0; turn < items.size() && made < items.size(); ++turn) {
        QCoreApplication::processEvents();
        const qsizetype now = gallery->cards().size();
        EXPECT_LE(now - made, GalleryGrid::cardsMadePerTurn);
        made = now;
    }
    ASSERT_EQ(made, items.size());
    const QList<GalleryMediaCard*> cards = gallery->cards();
    for (qsizetype i = 0; i < items.size(); ++i) EXPECT_EQ(cards[i]->item().id, items[i].id) << "in the items' order";
    // The cards follow the items' order, so the last shown item, now at index 39, keeps its
    // original card.
    EXPECT_EQ(cards[39], shownCards[2]);
}

TEST_F(GalleryCard, ColumnsShareTheGalleryWidth) {
    QList<CompressionTaskItem> items;
    for (int i = 0; i < 6; ++i) items.append(videoItem(Status::queued()));
    state->setItems(items);
    view->resize(1440, 900);
    const QList<GalleryMediaCard*> cards = allCards();
    ASSERT_EQ(cards.size(), 6);
    // 1440 less 2 x 18 of padding fit five columns of at least 248.
    EXPECT_EQ(cards[0]->y(), cards[4]->y());
    EXPECT_EQ(cards[5]->y(), cards[0]->y() + 222 + 14);
    // Each card is between 248 and 340 wide, with a 14-pixel gap between neighbours.
    EXPECT_LE(cards[0]->width(), 340);
    EXPECT_GE(cards[0]->width(), 248);
    EXPECT_EQ(cards[1]->x() - cards[0]->x() - cards[0]->width(), 14);
    // Whole pixels, one width for all: cards of one size share their pictures.
    for (const GalleryMediaCard* card : cards) EXPECT_EQ(card->width(), cards[0]->width());
}

} // namespace
