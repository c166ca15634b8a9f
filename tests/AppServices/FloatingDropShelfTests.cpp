// The drop shelf's rules on a driven clock: the top-edge hot zone, Alt pressed twice, what opens
// and closes the shelf, and what a drop hands on.

#include "AppSupport/FakeFloatingPanels.h"
#include "AppSupport/FakeServices.h"

#include <gtest/gtest.h>

using namespace TamsioMac;
using namespace TamsioTest;
using namespace std::chrono_literals;

namespace {

// For the 1440-wide screen the centre is 720, so x runs from 400 to 1040 and y from 0 to 34, both
// ends included. Offsets are measured from each screen's own centre and top, so the second screen
// at x 1440 centres on 1760, and 1441 is 319 left of it. With an odd width of 1441 the centre is
// 720.5: 1040, at 319.5 right, is inside, while 1041 and 400, each 320.5 away, are outside.
TEST(DropShelfRules, TheHotZoneIsTheTop34PointsWithin320OfTheCentre) {
    struct Case {
        const char* name;
        QRect screen;
        QPoint pointer;
        bool inside;
    };
    const QRect wide(0, 0, 1440, 900);
    const QRect wider(0, 0, 2080, 1170);
    const Case cases[] = {
        {"280 right of the centre, 20 down", wide, {1000, 20}, true},
        {"321 right of the centre", wide, {1041, 20}, false},
        {"exactly 320 right", wide, {1040, 20}, true},
        {"exactly 320 left", wide, {400, 0}, true},
        {"321 left", wide, {399, 0}, false},
        {"on the top row", wide, {720, 0}, true},
        {"exactly 34 down", wide, {720, 34}, true},
        {"35 down", wide, {720, 35}, false},
        {"2080 wide: 40 left of the centre", wider, {1000, 10}, true},
        {"2080 wide: 1 right of the centre", wider, {1041, 10}, true},
        {"2080 wide: exactly 320 right", wider, {1360, 10}, true},
        {"2080 wide: 321 right", wider, {1361, 10}, false},
        {"2080 wide: 321 left", wider, {719, 10}, false},
        {"second screen right of the first", QRect(1440, 0, 640, 480), {1441, 5}, true},
        {"second screen, 20 down at its centre", QRect(1440, 0, 640, 480), {1760, 20}, true},
        {"screen left of the origin: 320 left", QRect(-1440, 0, 1440, 900), {-1040, 3}, true},
        {"screen left of the origin: 321 left", QRect(-1440, 0, 1440, 900), {-1041, 3}, false},
        {"screen below another: 34 below its top", QRect(0, 900, 1440, 900), {720, 934}, true},
        {"screen below another: 35 below its top", QRect(0, 900, 1440, 900), {720, 935}, false},
        {"odd width: 319.5 right", QRect(0, 0, 1441, 900), {1040, 0}, true},
        {"odd width: 320.5 right", QRect(0, 0, 1441, 900), {1041, 0}, false},
        {"odd width: 320.5 left", QRect(0, 0, 1441, 900), {400, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropShelfRules::isInTopEdgeHotZone(c.pointer, c.screen), c.inside) << c.name;
    // The same zone as a rectangle: width 641 covers 400 through 1040 and height 35 covers rows 0
    // through 34.
    EXPECT_EQ(DropShelfRules::topEdgeHotZone(wide), QRect(400, 0, 641, 35));
}

// Each event: the modifiers held after a change, the server time in milliseconds, and whether the
// keys went to another program (not one of the app's own windows).
TEST(DropShelfRules, AltAloneTwiceWithinTheGapToggles) {
    // Events default to another program, the case that counts.
    struct Event {
        ModifierKeys held;
        std::uint32_t timeMs;
        bool toOtherProgram = true;
    };
    const ModifierKeys none = 0;
    // A press and release of Alt with `also` held throughout, at `at`.
    const auto tap = [](std::uint32_t at, ModifierKeys also = 0) {
        // Alt goes down at `at` and comes up 50 ms later, leaving only `also` held.
        return std::vector<Event>{{ModifierKeys(altKey | also), at}, {also, at + 50}};
    };
    // Concatenates taps into one stream fed to a single detector.
    const auto join = [](std::initializer_list<std::vector<Event>> parts) {
        std::vector<Event> events;
        for (const auto& part : parts) events.insert(events.end(), part.begin(), part.end());
        return events;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        int toggles;
    };
    // Taps toggle when less than 360 ms apart; exactly 360 does not. A pair is used up once it
    // toggles, so three quick taps give one toggle and four give two. A tap counts only when Alt
    // goes down alone and comes up with nothing left held, into another program. Num Lock is
    // ignored, but Caps Lock, held or on, spoils it, while Shift coming and going during a held
    // Alt does not. Across the wrap, 0xFFFFFF00 to 0x10 is 272 ms modulo 2^32, so it toggles.
    const Case cases[] = {
        {"two taps 0.3 s apart", join({tap(1000), tap(1300)}), 1},
        {"two taps 0.359 s apart", join({tap(1000), tap(1359)}), 1},
        {"two taps exactly 0.36 s apart", join({tap(1000), tap(1360)}), 0},
        {"two taps 0.4 s apart", join({tap(1000), tap(1400)}), 0},
        {"0.4 s, then a quick third: the second starts the pair", join({tap(1000), tap(1400), tap(1600)}), 1},
        {"three quick taps", join({tap(1000), tap(1100), tap(1200)}), 1},
        {"four quick taps", join({tap(1000), tap(1100), tap(1200), tap(1300)}), 2},
        {"Shift held", join({tap(1000, shiftKey), tap(1200, shiftKey)}), 0},
        {"Control held", join({tap(1000, controlKey), tap(1200, controlKey)}), 0},
        {"Super held", join({tap(1000, superKey), tap(1200, superKey)}), 0},
        {"AltGr held", join({tap(1000, otherModifierKey), tap(1200, otherModifierKey)}), 0},
        {"Num Lock held", join({tap(1000, numLockKey), tap(1200, numLockKey)}), 1},
        {"Caps Lock held", join({tap(1000, capsLockKey), tap(1200, capsLockKey)}), 0},
        {"Caps Lock on", join({tap(1000, lockOn), tap(1200, lockOn)}), 0},
        {"Caps Lock on for the second press only", join({tap(1000), tap(1200, lockOn)}), 0},
        {"into the app's own window",
         {{altKey, 1000, false}, {none, 1050, false}, {altKey, 1200, false}, {none, 1250, false}},
         0},
        {"the first press into the app's own window, the second elsewhere",
         {{altKey, 1000, false}, {none, 1050, false}, {altKey, 1200}, {none, 1250}},
         0},
        {"Alt let go but Shift still held",
         {{altKey, 1000}, {altKey | shiftKey, 1050}, {shiftKey, 1100}, {altKey | shiftKey, 1150}, {altKey, 1200},
          {none, 1250}},
         0},
        {"Shift then Alt, Shift let go first, twice",
         {{shiftKey, 1000}, {altKey | shiftKey, 1050}, {altKey, 1100}, {none, 1150},
          {shiftKey, 1200}, {altKey | shiftKey, 1250}, {altKey, 1300}, {none, 1350}},
         0},
        {"Alt held while Shift comes and goes, then a tap",
         {{altKey, 1000}, {altKey | shiftKey, 1050}, {altKey, 1100}, {none, 1150}, {altKey, 1200}, {none, 1250}},
         1},
        {"a repeated report of the held Alt is no press", {{altKey, 1000}, {altKey, 1100}, {none, 1150}}, 0},
        {"across the clock's wrap", join({tap(0xFFFF'FF00u), tap(0x0000'0010u)}), 1},
    };
    for (const Case& c : cases) {
        // A new detector per case, so no earlier tap can pair with this case's first.
        DropShelfRules::DoubleAltDetector detector;
        int toggles = 0;
        for (const Event& event : c.events)
            toggles += detector.modifiersChanged(event.held, event.timeMs, event.toOtherProgram);
        EXPECT_EQ(toggles, c.toggles) << c.name;
    }
}

class DropShelfTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A pointer position well below the top-edge hot zone.
        screens.pointerAt = {700, 400};
        // Every drop the shelf hands on is recorded together with its zone.
        shelf.configure([this](const QList<QUrl>& urls, DropPresetZone zone) { drops.append({urls, zone}); });
    }

    // The most recent panel from the factory; only valid once one has been made.
    FakeDropShelfPanel& panel() { return *made.last(); }
    // Checks made first so a test may ask before any panel exists.
    bool shown() { return !made.isEmpty() && panel().isOrderedIn(); }
    // Reads the trigger property of the last analytics event.
    QString lastTrigger() const { return analytics.events.last().second.value(QStringLiteral("trigger")).toString(); }
    void doubleAlt(std::uint32_t at) {
        // Two taps 200 ms apart, each released after 50 ms, well inside the double-tap gap.
        for (std::uint32_t time : {at, at + 200}) {
            shelf.modifiersChanged(altKey, time);
            shelf.modifiersChanged(0, time + 50);
        }
    }

    ManualScheduler clock;
    FakeScreens screens;
    RecordingAnalytics analytics;
    int installs = 0;
    QList<FakeDropShelfPanel*> made;
    QList<QPair<QList<QUrl>, DropPresetZone>> drops;
    // Declared after clock, screens, analytics and made, so they are already built when its
    // initializer uses them. The factory records every panel it makes, and the last argument
    // counts installs.
    FloatingDropZoneController shelf{[this] {
                                         auto panel = std::make_unique<FakeDropShelfPanel>();
                                         made.append(panel.get());
                                         return panel;
                                     },
                                     clock, screens, analytics, [this](FloatingDropZoneController&) { ++installs; }};
};

TEST_F(DropShelfTest, SlidesDownToEightBelowTheTopOfTheFreeAreaAndFadesOut) {
    // SetUp already configured the shelf once; configuring again must not install the triggers a
    // second time.
    shelf.configure({});
    EXPECT_EQ(installs, 1) << "the triggers are installed once";

    shelf.show(QStringLiteral("button_or_shortcut"));
    EXPECT_EQ(analytics.count(QStringLiteral("drop_shelf_opened")), 1);
    EXPECT_EQ(lastTrigger(), QStringLiteral("button_or_shortcut"));
    EXPECT_TRUE(shelf.isVisible());
    EXPECT_TRUE(shown());
    EXPECT_EQ(panel().opacity(), 0.0);
    // x is 720 minus half of 564; y is 32 + 8 - 22 = 18, so the slide starts 22 above its resting
    // top of 40.
    EXPECT_EQ(panel().frame(), QRect(720 - 282, 32 + 8 - 22, 564, 126));
    clock.advance(FloatingDropZoneController::slideInDuration / 2);
    // Halfway down would be 29.
    EXPECT_GT(panel().frame().y(), 32 + 8 - 22 + 11) << "eases out: more than half the way at half the time";
    clock.advance(FloatingDropZoneController::slideInDuration / 2);
    EXPECT_EQ(panel().frame(), QRect(438, 40, 564, 126));
    EXPECT_EQ(panel().opacity(), 1.0);

    shelf.hide();
    // isVisible turns false when the fade starts, while the panel stays ordered in until the fade
    // has run.
    EXPECT_FALSE(shelf.isVisible()) << "at the start of the fade";
    EXPECT_TRUE(shown());
    clock.advance(FloatingDropZoneController::fadeOutDuration);
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel().frame(), QRect(438, 40, 564, 126)) << "the fade does not move it";

    shelf.show(QStringLiteral("button_or_shortcut"));
    EXPECT_EQ(made.size(), 1) << "one panel, reused";
}

// The shelf shown again while it fades out stays up, and says so.
TEST_F(DropShelfTest, AShelfShownDuringItsFadeOutStays) {
    shelf.show(QStringLiteral("button_or_shortcut"));
    clock.advance(300ms);
    shelf.hide();
    clock.advance(FloatingDropZoneController::fadeOutDuration / 2);
    // A different trigger this time, shown halfway through the fade.
    shelf.show(QStringLiteral("double_option"));
    clock.advance(1s);
    EXPECT_TRUE(shelf.isVisible());
    EXPECT_TRUE(shown());
    // Back to full opacity, so the interrupted fade did not win.
    EXPECT_EQ(panel().opacity(), 1.0);
}

TEST_F(DropShelfTest, WithoutAScreenTheEventIsSentAndNothingShows) {
    screens.screen.reset();
    shelf.show(QStringLiteral("button_or_shortcut"));
    // The opened event is counted even though no panel can be placed.
    EXPECT_EQ(analytics.count(QStringLiteral("drop_shelf_opened")), 1);
    EXPECT_FALSE(shelf.isVisible());
    EXPECT_FALSE(shown());
}

TEST_F(DropShelfTest, DoubleAltTogglesAndAFileDragToTheTopOpensOnce) {
    doubleAlt(1000);
    EXPECT_TRUE(shelf.isVisible());
    EXPECT_EQ(lastTrigger(), QStringLiteral("double_option"));
    // Taps at 3000 and 3200 come 1800 ms after the last pair, so they form a pair of their own and
    // close the shelf.
    doubleAlt(3000);
    EXPECT_FALSE(shelf.isVisible());

    shelf.fileDragReachedTopEdge();
    EXPECT_TRUE(shelf.isVisible());
    EXPECT_EQ(lastTrigger(), QStringLiteral("top_edge_drag"));
    shelf.fileDragReachedTopEdge();
    // Two opens: the first double Alt and the first drag. The closing double Alt and the second
    // drag do not count.
    EXPECT_EQ(analytics.count(QStringLiteral("drop_shelf_opened")), 2) << "an open shelf is not opened again";
}

TEST_F(DropShelfTest, ReleasingTheButtonOutsideTheOpenShelfClosesIt) {
    shelf.show(QStringLiteral("button_or_shortcut"));
    clock.advance(1s);
    // After a second the slide has ended and the frame is at rest.
    screens.pointerAt = panel().frame().center();
    shelf.leftButtonReleased();
    EXPECT_TRUE(shelf.isVisible()) << "released over the shelf";
    screens.pointerAt = panel().frame().bottomRight() + QPoint(1, 1);
    // true marks the release as being over another of the app's windows.
    shelf.leftButtonReleased(true);
    EXPECT_TRUE(shelf.isVisible()) << "released over another of the app's windows, as on its own shelf button";
    shelf.leftButtonReleased();
    EXPECT_FALSE(shelf.isVisible());
    // A release with the shelf already closed changes nothing, and after its fade the panel is
    // gone.
    shelf.leftButtonReleased();
    clock.advance(1s);
    EXPECT_FALSE(shown());
}

TEST_F(DropShelfTest, ADropHandsOnItsLocalFilesInOneCallAndCloses) {
    shelf.show(QStringLiteral("button_or_shortcut"));
    clock.advance(1s);
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/clips/a.mov")),
                            QUrl::fromLocalFile(QStringLiteral("/clips/b.mov")),
                            QUrl::fromLocalFile(QStringLiteral("/clips/c.mov"))};
    // The remote URL is dropped from the list before the callback sees it.
    panel().callbacks.onDrop(files + QList{QUrl(QStringLiteral("https://example.com/d.mov"))}, DropPresetZone::movToMP4);
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops[0].first, files);
    EXPECT_EQ(drops[0].second, DropPresetZone::movToMP4);
    // A drop that hands files on also closes the shelf.
    EXPECT_FALSE(shelf.isVisible());

    shelf.show(QStringLiteral("button_or_shortcut"));
    panel().callbacks.onDrop({QUrl(QStringLiteral("https://example.com/e.mov"))}, DropPresetZone::fit10MB);
    // An empty drop behaves like a remote-only one.
    panel().callbacks.onDrop({}, DropPresetZone::fit10MB);
    EXPECT_EQ(drops.size(), 1) << "nothing local: nothing queued";
    EXPECT_TRUE(shelf.isVisible()) << "and the shelf stays open";

    // The panel's close callback hides the shelf too.
    panel().callbacks.onClose();
    EXPECT_FALSE(shelf.isVisible());
}

} // namespace
