// The result card and the drop shelf as drawn: every row inside its panel, the badges and chips,
// the buttons' calls, and the buckets' highlight and drops.

#include "TamsioMac/Views/FloatingDropShelfView.h"
#include "TamsioMac/Views/FloatingResultCardView.h"
#include "TamsioMac/Views/Kit/KitButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

namespace {

using namespace TamsioMac;

ResultCardModel model(bool thumbnail, int chips, bool detail) {
    ResultCardModel card;
    card.title = QStringLiteral("clip.mov");
    card.beforeText = QStringLiteral("1 MB");
    card.afterText = QStringLiteral("400 KB");
    card.savedPct = 60;
    card.copiedToClipboard = true;
    if (detail) card.detailText = QStringLiteral("HEVC · MP4");
    if (thumbnail) {
        card.thumbnail = QImage(160, 90, QImage::Format_RGB32);
        card.thumbnail.fill(Qt::darkCyan);
    }
    const QList<QuickReprocessAction> actions{QuickReprocessAction::videoTargetMB(10),
                                              QuickReprocessAction::videoCodec(VideoCore::VideoCodecChoice::h264),
                                              QuickReprocessAction::videoLosslessMP4()};
    // mid(0, chips) keeps the first `chips` actions: 0 gives no chips, 2 gives the 10 MB target
    // and H.264, and 3 gives all three.
    card.formatActions = actions.mid(0, chips);
    card.cardSize = ResultCardRules::cardSize(thumbnail, chips > 0);
    return card;
}

// Every visible control lies wholly inside `outer`.
void expectInside(QWidget* outer, const char* name) {
    // findChildren walks every descendant, not just direct children, so rows nested inside layouts
    // are checked too. Each position is mapped into `outer`, so every rectangle is compared in the
    // card's own coordinates.
    for (QWidget* child : outer->findChildren<QWidget*>()) {
        // Hidden parts are skipped, since a row left out for this card shape may have any
        // geometry.
        if (!child->isVisibleTo(outer)) continue;
        const QRect at(child->mapTo(outer, QPoint(0, 0)), child->size());
        EXPECT_TRUE(outer->rect().contains(at))
            << name << ": " << child->objectName().toStdString() << " at " << at.y() << "+" << at.height()
            << " in a card " << outer->height() << " high";
    }
}

TEST(ResultCardView, EveryRowFitsTheCardWithAndWithoutPictureChipsAndDetail) {
    struct Case {
        const char* name;
        bool thumbnail;
        int chips;
        bool detail;
    };
    const Case cases[] = {
        {"picture, three chips, detail", true, 3, true}, {"picture, detail", true, 0, true},
        {"no picture, detail", false, 0, true},          {"no picture, no detail", false, 0, false},
        {"no picture, chips, detail", false, 2, true},
    };
    for (const Case& c : cases) {
        ResultCardPanel panel;
        ResultCardModel card = model(c.thumbnail, c.chips, c.detail);
        // The fitted size replaces the base size from model(). The checks expect the width to stay
        // fixed at 296 and the height never to fall below the base, so extra content can only make
        // the card taller.
        card.cardSize = panel.fittedCardSize(card);
        EXPECT_EQ(card.cardSize.width(), 296) << c.name;
        EXPECT_GE(card.cardSize.height(), ResultCardRules::cardSize(c.thumbnail, c.chips > 0).height()) << c.name;
        panel.setCard(card, {});
        // The panel gets exactly the frame that panelSize derives from the card. The view is then
        // expected at (6, 6) with the card's own size.
        panel.setFrame(QRect(QPoint(0, 0), ResultCardRules::panelSize(card.cardSize)));
        // Events are processed so the new frame and the layout are applied before any geometry is
        // read.
        QApplication::processEvents();
        auto* view = panel.findChild<FloatingResultCardView*>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->geometry(), QRect(QPoint(6, 6), card.cardSize)) << c.name;
        expectInside(view, c.name);
    }
}

TEST(ResultCardView, BadgesFollowTheShareSavedAndTheClipboard) {
    ResultCardModel card = model(false, 0, true);
    FloatingResultCardView saved(card, {});
    auto* badge = saved.findChild<KitPill*>(QStringLiteral("savedBadge"));
    ASSERT_NE(badge, nullptr);
    // With savedPct at 60 the badge reads "-60%" and the old size is struck through; the clipboard
    // badge is there because copiedToClipboard is set.
    EXPECT_EQ(badge->text(), QStringLiteral("-60%"));
    EXPECT_TRUE(saved.findChild<KitPill*>(QStringLiteral("beforeText"))->face().strikeOut);
    EXPECT_EQ(saved.findChild<KitPill*>(QStringLiteral("clipboardBadge"))->text(), QStringLiteral("CTRL+V READY"));

    // With nothing saved and nothing copied, findChild returns null for both badges, so they are
    // not created at all rather than hidden. The old size also loses its strike-out.
    card.savedPct = 0;
    card.copiedToClipboard = false;
    FloatingResultCardView grown(card, {});
    EXPECT_EQ(grown.findChild<KitPill*>(QStringLiteral("savedBadge")), nullptr);
    EXPECT_EQ(grown.findChild<KitPill*>(QStringLiteral("clipboardBadge")), nullptr);
    EXPECT_FALSE(grown.findChild<KitPill*>(QStringLiteral("beforeText"))->face().strikeOut);
}

TEST(ResultCardView, ControlsCallTheirCallbacksAndTheActiveChipIsWhite) {
    ResultCardModel card = model(true, 3, true);
    // The first chip's action is made active, so it alone should get a white fill with black text,
    // while the second chip keeps a fill under 20% opacity.
    card.activeAction = QuickReprocessAction::videoTargetMB(10);
    QStringList calls;
    ResultCardCallbacks callbacks;
    callbacks.onQuickAction = [&](const QuickReprocessAction& action) { calls << action.label(); };
    callbacks.onCopy = [&] { calls << QStringLiteral("copy"); };
    callbacks.onReveal = [&] { calls << QStringLiteral("reveal"); };
    callbacks.onDismiss = [&] { calls << QStringLiteral("close"); };
    callbacks.onHoverChange = [&](bool inside) { calls << (inside ? QStringLiteral("in") : QStringLiteral("out")); };
    FloatingResultCardView view(card, callbacks);
    view.show();

    const QString activeName = QStringLiteral("chip:") + card.activeAction->id();
    auto* active = view.findChild<KitButton*>(activeName);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->face().fill, QColor(Qt::white));
    EXPECT_EQ(active->face().textColour, QColor(Qt::black));
    const QString otherName = QStringLiteral("chip:") + card.formatActions[1].id();
    EXPECT_LT(view.findChild<KitButton*>(otherName)->face().fill.alphaF(), 0.2);

    // Each control is pressed once in a fixed order, followed by an enter and a leave. Every
    // callback appends to `calls`, so the expected list also checks that each fires exactly once,
    // in press order, and that the unpressed active chip fires nothing.
    QTest::mouseClick(view.findChild<KitButton*>(otherName), Qt::LeftButton);
    for (const char* name : {"copyButton", "revealButton", "closeButton"})
        QTest::mouseClick(view.findChild<KitButton*>(QLatin1String(name)), Qt::LeftButton);
    // The enter goes straight to the view, so onHoverChange gets true; the plain Leave event that
    // follows gives false.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&view, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(calls, (QStringList{card.formatActions[1].label(), QStringLiteral("copy"), QStringLiteral("reveal"),
                                  QStringLiteral("close"), QStringLiteral("in"), QStringLiteral("out")}));
    // The copy, reveal and close buttons must each carry an accessible name for assistive
    // technology.
    for (const char* name : {"copyButton", "revealButton", "closeButton"})
        EXPECT_FALSE(view.findChild<KitButton*>(QLatin1String(name))->accessibleName().isEmpty()) << name;
}

TEST(ResultCardView, ThePanelIsAFramelessNonFocusingOverrideRedirectWindow) {
    ResultCardPanel panel;
    const Qt::WindowFlags flags = panel.windowFlags();
    // Each flag is tested on its own, so a failure names the missing one by its integer value.
    // Together they ask for a borderless, always-on-top window that takes no focus and bypasses
    // the X11 window manager.
    for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus,
                                Qt::X11BypassWindowManagerHint})
        EXPECT_TRUE(flags.testFlag(flag)) << int(flag);
    EXPECT_EQ(panel.windowType(), Qt::Tool);
    // WA_ShowWithoutActivating keeps the act of showing the panel from activating it.
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
}

void dragOver(QWidget* target, QMimeData& data) {
    // Only an enter event is sent, at (10, 10) with a copy action. No move or leave follows, so
    // the bucket stays targeted until leave() or a drop.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
}

// A leave sent by hand goes to whichever widget Qt last saw entered, so the bucket reports it
// itself, as a real drag's leave makes it do.
void leave(PresetDropBucket* bucket) { emit bucket->targetChanged(false); }

TEST(DropShelfView, FourBucketsInOrderAndALateLeaveKeepsTheNextHighlighted) {
    FloatingDropShelfView shelf({});
    const auto buckets = shelf.findChildren<PresetDropBucket*>();
    // The titles check pins the order findChildren returns: ≤ 10 MB, MOV → MP4, Smart Shrink, then
    // 50% ↓.
    ASSERT_EQ(buckets.size(), 4);
    QStringList titles;
    for (PresetDropBucket* bucket : buckets) titles << bucket->accessibleName();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("≤ 10 MB"), QStringLiteral("MOV → MP4"), QStringLiteral("Smart Shrink"),
                                   QStringLiteral("50% ↓")}));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/clips/a.mov"))});
    dragOver(buckets[0], data);
    EXPECT_EQ(shelf.hoveredZone(), DropPresetZone::fit10MB);
    // Entering the second bucket moves the hover to it, with no leave sent to the first.
    dragOver(buckets[1], data);
    EXPECT_EQ(shelf.hoveredZone(), DropPresetZone::movToMP4);
    // This leave from the first bucket arrives after the second was entered. The shelf must not
    // let it clear the hover: movToMP4 stays, and only the first bucket loses its highlight.
    leave(buckets[0]);
    EXPECT_EQ(shelf.hoveredZone(), DropPresetZone::movToMP4);
    EXPECT_TRUE(buckets[1]->isTargeted());
    EXPECT_FALSE(buckets[0]->isTargeted());
    // Leaving the bucket that holds the hover clears the hovered zone to nullopt.
    leave(buckets[1]);
    EXPECT_EQ(shelf.hoveredZone(), std::nullopt);
}

TEST(DropShelfView, ADropHandsAllItsURLsWithTheZoneAndTheCloseButtonCloses) {
    QList<QPair<QList<QUrl>, DropPresetZone>> drops;
    int closes = 0;
    // The callbacks are filled in by position: the drop handler first, then the close handler.
    FloatingDropShelfView shelf(
        {[&](const QList<QUrl>& urls, DropPresetZone zone) { drops.append({urls, zone}); }, [&] { ++closes; }});
    PresetDropBucket* smart = shelf.findChild<PresetDropBucket*>(QStringLiteral("bucket:smartShrink"));
    ASSERT_NE(smart, nullptr);
    QMimeData data;
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/a.png")), QUrl::fromLocalFile(QStringLiteral("/b.png"))};
    // A web address in the same drag is left out; the local files still arrive in one call.
    data.setUrls(urls + QList<QUrl>{QUrl(QStringLiteral("https://example.com/c.png"))});
    // The drag is entered first so the bucket can accept it before the drop arrives.
    dragOver(smart, data);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(smart, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(drops.size(), 1);
    // There is exactly one call, carrying the two local file URLs in their original order,
    // together with this bucket's zone.
    EXPECT_EQ(drops[0].first, urls);
    EXPECT_EQ(drops[0].second, DropPresetZone::smartShrink);
    // A drop alone clears the bucket's highlight, with no leave sent.
    EXPECT_FALSE(smart->isTargeted());

    shelf.show();
    QTest::mouseClick(shelf.findChild<KitButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
}

TEST(DropShelfView, ThePanelHoldsTheWholeShelf) {
    DropShelfPanel panel;
    panel.setShelf({});
    const int height = panel.fittedHeight();
    // The default shelf is expected to fit a height of 126.
    EXPECT_EQ(height, 126);
    panel.setFrame(QRect(0, 0, 564, height));
    panel.show();
    QApplication::processEvents();
    auto* shelf = panel.findChild<FloatingDropShelfView*>();
    ASSERT_NE(shelf, nullptr);
    // The shelf is expected 6 in from every side: 564 - 12 = 552 wide and 126 - 12 = 114 high.
    EXPECT_EQ(shelf->geometry(), QRect(6, 6, 552, height - 12));
    expectInside(shelf, "shelf");
    // Every bucket gets at least the height of its size hint, so none is squeezed.
    for (PresetDropBucket* bucket : shelf->findChildren<PresetDropBucket*>())
        EXPECT_GE(bucket->height(), bucket->sizeHint().height());
}

} // namespace
