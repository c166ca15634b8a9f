// The result card's rules on a driven clock: its sizes, the share saved, when it goes away, and a
// card shown again while the last one fades.

#include "AppSupport/FakeFloatingPanels.h"
#include "AppSupport/FakeServices.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace TamsioMac;
using namespace TamsioTest;
using namespace std::chrono_literals;

namespace {

// Defaults of 1'000'000 before and 400'000 after give 60 per cent saved.
ResultCardContent content(std::int64_t before = 1'000'000, std::int64_t after = 400'000) {
    ResultCardContent card;
    card.title = QStringLiteral("clip.mov");
    card.beforeBytes = before;
    card.afterBytes = after;
    card.detailText = QStringLiteral("HEVC · MP4");
    card.outputURL = QUrl::fromLocalFile(QStringLiteral("/videos/clip_vesk.mp4"));
    return card;
}

class ResultCardTest : public ::testing::Test {
protected:
    FloatingHUDController controller{[this] {
                                         auto panel = std::make_unique<FakeResultCardPanel>();
                                         made.append(panel.get());
                                         return panel;
                                     },
                                     clock, screens, revealer};

    // The latest panel made; tests call it only after a show.
    FakeResultCardPanel& panel() { return *made.last(); }
    bool shown() { return !made.isEmpty() && panel().isOrderedIn(); }

    ManualScheduler clock;
    FakeScreens screens;
    RecordingFileViewer revealer;
    QList<FakeResultCardPanel*> made;
};

// The saved share is (before - after) / before as a percentage, rounded half away from zero: 1000
// to 995 is 0.5 and gives 1, 1000 to 975 is 2.5 and gives 3, while 99'501 of 100'000 is 0.499 and
// gives 0. Growth, and a before of zero or less, give 0, but a negative after is not capped: 1000
// to -5 is 100.5 and gives 101. The 40'000'000'000 case needs 64-bit sizes.
TEST(ResultCardRules, SharesSavedRoundHalvesAwayFromZeroAndNeverGoNegative) {
    struct Case {
        const char* name;
        std::int64_t before;
        std::int64_t after;
        int percent;
    };
    const Case cases[] = {
        {"sixty per cent", 1'000'000, 400'000, 60},
        {"growth", 1'000'000, 1'200'000, 0},
        {"same size", 5000, 5000, 0},
        {"nothing before", 0, 400, 0},
        {"negative before", -10, 0, 0},
        {"0.4 per cent", 1000, 996, 0},
        {"just under half a per cent", 100'000, 99'501, 0},
        {"exactly half a per cent", 1000, 995, 1},
        {"2.5 rounds up", 1000, 975, 3},
        {"everything saved", 1000, 0, 100},
        {"negative after", 1000, -5, 101},
        {"large files", 40'000'000'000, 10'000'000'000, 75},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultCardRules::savedPercent(c.before, c.after), c.percent) << c.name;
}

TEST(ResultCardRules, SizesReadAsFileSizesAndNegativeCountsAsZero) {
    // A negative size reads the same as zero.
    EXPECT_EQ(ResultCardRules::sizeText(-400), ResultCardRules::sizeText(0));
    // Units are decimal, 1'000'000 bytes being 1 MB.
    EXPECT_EQ(ResultCardRules::sizeText(1'000'000), QStringLiteral("1 MB"));
    EXPECT_EQ(ResultCardRules::sizeText(400'000), QStringLiteral("400 KB"));
}

TEST_F(ResultCardTest, CardAndPanelSizesFollowThePictureAndTheChips) {
    struct Case {
        const char* name;
        bool thumbnail;
        int chips;
        QSize card;
        QSize panel;
    };
    // The card is 296 wide at every size. Its height starts at 102, a picture adds 84 and chips
    // add 36, whether two or three. The panel is 12 larger each way.
    const Case cases[] = {
        {"picture and three chips", true, 3, {296, 222}, {308, 234}},
        {"picture only", true, 0, {296, 186}, {308, 198}},
        {"chips only", false, 2, {296, 138}, {308, 150}},
        {"neither", false, 0, {296, 102}, {308, 114}},
    };
    for (const Case& c : cases) {
        ResultCardContent card = content();
        // A 40 by 30 picture is enough to bring in the picture row.
        if (c.thumbnail) card.thumbnail = QImage(40, 30, QImage::Format_RGB32);
        // Chips for 10, 11 and 12 MB targets when three are asked for.
        for (int chip = 0; chip < c.chips; ++chip) card.formatActions.append(QuickReprocessAction::videoTargetMB(10 + chip));
        controller.show(card);
        EXPECT_EQ(panel().card.cardSize, c.card) << c.name;
        // The panel holds the card with 6 of margin on every side: nothing of it is cut off.
        EXPECT_EQ(panel().frame().size(), c.panel) << c.name;
        // 20 from the right and 24 above the bottom of the free area.
        EXPECT_EQ(panel().frame().right() + 1, 1440 - 20) << c.name;
        EXPECT_EQ(panel().frame().bottom() + 1, 900 - 24) << c.name;
    }
    // Four shows in a row reuse the first panel.
    EXPECT_EQ(made.size(), 1) << "one panel, reused for every card";
}

TEST_F(ResultCardTest, TheCardCarriesItsTextsAndTheShareSaved) {
    controller.show(content(1'000'000, 400'000));
    EXPECT_EQ(panel().card.beforeText, QStringLiteral("1 MB"));
    EXPECT_EQ(panel().card.afterText, QStringLiteral("400 KB"));
    EXPECT_EQ(panel().card.savedPct, 60);
    EXPECT_EQ(panel().card.detailText, QStringLiteral("HEVC · MP4"));

    // Negative sizes give no share saved and read as zero.
    controller.show(content(-3, -7));
    EXPECT_EQ(panel().card.savedPct, 0);
    EXPECT_EQ(panel().card.beforeText, ResultCardRules::sizeText(0));
}

TEST_F(ResultCardTest, FadesInAndGoesSixSecondsAfterItWasShown) {
    controller.show(content());
    EXPECT_TRUE(shown());
    // A card starts fully transparent.
    EXPECT_EQ(panel().opacity(), 0.0);
    clock.advance(FloatingHUDController::fadeInDuration);
    EXPECT_EQ(panel().opacity(), 1.0);

    // One millisecond before six seconds since show, the card is still at full opacity.
    clock.advance(6000ms - FloatingHUDController::fadeInDuration - 1ms);
    EXPECT_TRUE(shown());
    EXPECT_EQ(panel().opacity(), 1.0);
    // One frame past six seconds, the fade has begun.
    clock.advance(1ms + PanelMotion::frameInterval);
    EXPECT_LT(panel().opacity(), 1.0) << "fading from 6 s on";
    EXPECT_TRUE(shown());
    // 6 s plus the fade's length in all, and the panel is gone.
    clock.advance(FloatingHUDController::fadeOutDuration - PanelMotion::frameInterval);
    EXPECT_FALSE(shown());
}

TEST_F(ResultCardTest, ASecondCardReplacesTheFirstAndStaysSixSecondsFromItself) {
    controller.show(content());
    clock.advance(1000ms);
    // The second card comes 1 s after the first, on the same panel.
    controller.show(content(2'000'000, 500'000));
    EXPECT_EQ(made.size(), 1);
    EXPECT_EQ(panel().cardsShown, 2);
    // At 6.5 s from the first show its dismissal time is past, yet the second card stays.
    clock.advance(5500ms);
    EXPECT_TRUE(shown()) << "the first card's dismissal must not take the second";
    // 7 s from the first show is 6 s from the second; after its fade the card is gone.
    clock.advance(500ms + FloatingHUDController::fadeOutDuration);
    EXPECT_FALSE(shown());
}

// Times in milliseconds after `show`; false means the card is gone by then.
TEST_F(ResultCardTest, HoverKeepsTheCardAndLeavingGivesItThreePointTwoSeconds) {
    // Each step has a time counted from show, what the pointer does, and whether the card should
    // be shown after it.
    struct Step {
        std::chrono::milliseconds at;
        enum { enter, leave, check } what;
        bool shownAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Leaving starts 3.2 s: out at 9000 gives 12'200 plus the fade, with 12'199 still up. A card
    // hovered when its six seconds end stays until the pointer leaves. With two exits only the
    // last, at 5000, sets the end at 8200.
    const Case cases[] = {
        {"in at 5 s, out at 9 s",
         {{5000ms, Step::enter, true},
          {9000ms, Step::leave, true},
          {12'199ms, Step::check, true},
          {12'200ms + FloatingHUDController::fadeOutDuration, Step::check, false}}},
        {"inside when the six seconds end",
         {{3000ms, Step::enter, true}, {20'000ms, Step::check, true}, {21'000ms, Step::leave, true},
          {24'199ms, Step::check, true}, {24'200ms + FloatingHUDController::fadeOutDuration, Step::check, false}}},
        {"in and out twice: only the last exit counts",
         {{1000ms, Step::enter, true},
          {2000ms, Step::leave, true},
          {4000ms, Step::enter, true},
          {5000ms, Step::leave, true},
          {8199ms, Step::check, true},
          {8200ms + FloatingHUDController::fadeOutDuration, Step::check, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new scheduler, with any card from the last case dismissed, so
        // step times count from this show.
        clock = ManualScheduler();
        controller.dismiss();
        clock.advance(1000ms);
        controller.show(content());
        std::chrono::milliseconds now{0};
        for (const Step& step : c.steps) {
            // Steps hold times since show, so only the difference from the last step is advanced.
            clock.advance(step.at - now);
            now = step.at;
            if (step.what == Step::enter) panel().callbacks.onHoverChange(true);
            if (step.what == Step::leave) panel().callbacks.onHoverChange(false);
            EXPECT_EQ(shown(), step.shownAfter) << "at " << step.at.count() << " ms";
        }
    }
}

// A card shown while the last one fades out stays: the old fade's end must not order it out.
TEST_F(ResultCardTest, ACardShownDuringAFadeOutStays) {
    controller.show(content());
    clock.advance(500ms);
    // Dismissed at 500 ms; the new card arrives halfway through the fade.
    controller.dismiss();
    clock.advance(FloatingHUDController::fadeOutDuration / 2);
    controller.show(content(3'000'000, 1'000'000));
    // Long enough for the old fade to have ended and the new fade-in to finish.
    clock.advance(FloatingHUDController::fadeOutDuration + FloatingHUDController::fadeInDuration);
    EXPECT_TRUE(shown());
    EXPECT_EQ(panel().opacity(), 1.0);
    // 6 s plus the fade-out and fade-in already passed since its show, so its own fade has
    // finished.
    clock.advance(6000ms);
    EXPECT_FALSE(shown()) << "its own dismissal still comes";
}

TEST_F(ResultCardTest, ChipsAndCopyKeepTheCardRevealAndCloseDismissIt) {
    QList<QuickReprocessAction> chosen;
    int copies = 0;
    ResultCardContent card = content();
    card.onQuickAction = [&](const QuickReprocessAction& action) { chosen.append(action); };
    card.onCopyAgain = [&] { ++copies; };
    controller.show(card);
    clock.advance(1000ms);

    // A chip and a copy go to the caller's callbacks and leave the card up.
    panel().callbacks.onQuickAction(QuickReprocessAction::videoTargetMB(10));
    panel().callbacks.onCopy();
    clock.advance(1000ms);
    EXPECT_EQ(chosen, QList{QuickReprocessAction::videoTargetMB(10)});
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(shown());

    // Reveal hands the output to the file viewer and dismisses the card.
    panel().callbacks.onReveal();
    EXPECT_EQ(revealer.revealed, QList{*card.outputURL});
    clock.advance(FloatingHUDController::fadeOutDuration);
    EXPECT_FALSE(shown());

    // Without an output, or without the caller's callbacks, nothing breaks.
    controller.show(content());
    ResultCardContent bare = content();
    // No output URL and no callbacks: chip and copy do nothing, and reveal hands nothing to the
    // viewer yet still dismisses.
    bare.outputURL.reset();
    controller.show(bare);
    panel().callbacks.onQuickAction(QuickReprocessAction::videoTargetMB(10));
    panel().callbacks.onCopy();
    EXPECT_TRUE(shown());
    panel().callbacks.onReveal();
    // Still only the first reveal.
    EXPECT_EQ(revealer.revealed.size(), 1);
    clock.advance(FloatingHUDController::fadeOutDuration);
    EXPECT_FALSE(shown());

    controller.show(content());
    // The panel's dismiss callback fades the card out as well.
    panel().callbacks.onDismiss();
    clock.advance(FloatingHUDController::fadeOutDuration);
    EXPECT_FALSE(shown());
}

TEST_F(ResultCardTest, DismissingBeforeAnyCardMakesNoPanel) {
    // Dismissing with nothing shown arms no timer and makes no panel.
    controller.dismiss();
    clock.advance(10s);
    EXPECT_TRUE(made.isEmpty());
    EXPECT_FALSE(controller.isDismissalArmed());
}

TEST_F(ResultCardTest, WithoutAScreenTheCardStillShows) {
    screens.screen.reset();
    controller.show(content());
    EXPECT_TRUE(shown());
    // Without a screen, the card has its plain size with neither picture nor chips: 308 by 114.
    EXPECT_EQ(panel().frame().size(), QSize(308, 114));
}

} // namespace
