/*
 * Test doubles for the floating panels and for screen lookup. FakePanel keeps frame, opacity and
 * ordered-in state in plain fields, so whatever a controller asked for can be read back. The
 * result-card and shelf panels also keep the last card or callbacks they were handed. FakeScreens
 * answers pointer and screen queries from fields the test sets directly.
 */
#pragma once

#include "TamsioMac/Services/FloatingDropZoneController.h"
#include "TamsioMac/Services/FloatingHUDController.h"

#include <QList>
#include <QUrl>

namespace TamsioTest {

// A panel window that only remembers what was done to it.
template <class Surface>
class FakePanel : public Surface {
public:
    QRect frame() const override { return frame_; }
    void setFrame(const QRect& frame) override { frame_ = frame; }
    double opacity() const override { return opacity_; }
    void setOpacity(double opacity) override { opacity_ = opacity; }
    // Ordering only flips a flag; a new panel starts ordered out with an opacity of 1.
    void orderFront() override { orderedIn_ = true; }
    void orderOut() override { orderedIn_ = false; }
    bool isOrderedIn() const override { return orderedIn_; }

private:
    QRect frame_;
    double opacity_ = 1.0;
    bool orderedIn_ = false;
};

class FakeResultCardPanel final : public FakePanel<TamsioMac::ResultCardSurface> {
public:
    // Only the latest card and callbacks are kept. The counter rises on every call, even when the
    // same card is set again, so a test can tell how often a card was shown.
    void setCard(const TamsioMac::ResultCardModel& card, TamsioMac::ResultCardCallbacks callbacks) override {
        this->card = card;
        this->callbacks = std::move(callbacks);
        ++cardsShown;
    }
    TamsioMac::ResultCardModel card;
    TamsioMac::ResultCardCallbacks callbacks;
    int cardsShown = 0;
};

class FakeDropShelfPanel final : public FakePanel<TamsioMac::DropShelfSurface> {
public:
    void setShelf(TamsioMac::DropShelfCallbacks callbacks) override { this->callbacks = std::move(callbacks); }
    TamsioMac::DropShelfCallbacks callbacks;
};

// One screen, or none, and a pointer the test puts anywhere.
class FakeScreens final : public TamsioMac::ScreenLocating {
public:
    QPoint pointer() const override { return pointerAt; }
    std::optional<TamsioMac::ScreenArea> mainScreen() const override { return screen; }
    // Empty when there is no screen or the pointer is outside its frame; (1440, 0) is already
    // outside, because a 1440-wide QRect ends at x = 1439.
    std::optional<TamsioMac::ScreenArea> screenWithPointer() const override {
        if (screen && screen->frame.contains(pointerAt)) return screen;
        return std::nullopt;
    }

    // Defaults to (0, 0), which lies inside the default screen.
    QPoint pointerAt;
    // 1440 × 900 with a 32-pixel bar along the top.
    std::optional<TamsioMac::ScreenArea> screen = TamsioMac::ScreenArea{{0, 0, 1440, 900}, {0, 32, 1440, 868}};
};

} // namespace TamsioTest
