/*
 * Builds a result card from a finished job's content and shows it in one reused floating panel at
 * the bottom right of the main screen. ResultCardRules works out the texts and sizes. show fills a
 * ResultCardModel, lets the panel enlarge it, wires the card's controls through a QPointer, fades
 * the panel in and arms a dismissal. Dismissals carry serial numbers. Each show, hover change or
 * dismiss replaces or clears the armed serial, so a stale scheduled callback finds a different
 * serial and does nothing.
 */
#include "TamsioMac/Services/FloatingHUDController.h"

#include "TamsioMac/Models/ByteCountFormat.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace TamsioMac {

namespace ResultCardRules {

int savedPercent(std::int64_t beforeBytes, std::int64_t afterBytes) {
    if (beforeBytes <= 0) return 0;
    // Example: 1000 bytes before and 750 after gives 25. 1000 before and 1200 after gives -20,
    // which the next line raises to 0.
    const double percent = (double(beforeBytes) - double(afterBytes)) * 100.0 / double(beforeBytes);
    return std::max(0, int(std::round(percent)));
}

QString sizeText(std::int64_t bytes) { return formatFileByteCount(std::max<std::int64_t>(0, bytes)); }

QSize cardSize(bool hasThumbnail, bool hasChips) {
    constexpr int withThumbnail = 186;
    constexpr int withoutThumbnail = 102;
    constexpr int chipRow = 36;
    // Example: with a thumbnail and chips the card is 296 by 186 + 36 = 222; with neither it is
    // 296 by 102.
    return {cardWidth, (hasThumbnail ? withThumbnail : withoutThumbnail) + (hasChips ? chipRow : 0)};
}

// Example: a 296 by 222 card gives a 308 by 234 panel.
QSize panelSize(const QSize& cardSize) { return cardSize + QSize(2 * panelPadding, 2 * panelPadding); }

QRect panelFrame(const QRect& available, const QSize& panelSize) {
    const int right = available.x() + available.width();
    const int bottom = available.y() + available.height();
    // Example: a free area at 0,0 of 1920 by 1050 and a 308 by 234 panel give x 1920 - 308 - 20 =
    // 1592 and y 1050 - 24 - 234 = 792.
    return {right - panelSize.width() - rightMargin, bottom - bottomMargin - panelSize.height(), panelSize.width(),
            panelSize.height()};
}

} // namespace ResultCardRules

FloatingHUDController::FloatingHUDController(PanelFactory makePanel, DelayScheduler& scheduler,
                                             const ScreenLocating& screens, FileRevealing& fileViewer, QObject* parent)
    : QObject(parent), makePanel_(std::move(makePanel)), scheduler_(scheduler), screens_(screens),
      fileViewer_(fileViewer) {}

FloatingHUDController::~FloatingHUDController() = default;

void FloatingHUDController::show(const ResultCardContent& content) {
    // The previous card's pending dismissal is dropped before anything else.
    cancelDismissal();

    ResultCardModel card;
    card.title = content.title;
    card.beforeText = ResultCardRules::sizeText(content.beforeBytes);
    card.afterText = ResultCardRules::sizeText(content.afterBytes);
    card.detailText = content.detailText;
    card.savedPct = ResultCardRules::savedPercent(content.beforeBytes, content.afterBytes);
    card.copiedToClipboard = content.copiedToClipboard;
    card.outputURL = content.outputURL;
    card.thumbnail = content.thumbnail;
    card.formatActions = content.formatActions;
    card.activeAction = content.activeAction;
    card.cardSize = ResultCardRules::cardSize(!content.thumbnail.isNull(), !content.formatActions.isEmpty());
    if (!panel_) {
        panel_ = makePanel_();
        motion_ = std::make_unique<PanelMotion>(*panel_, scheduler_, this);
    }
    // The panel may enlarge the ruled size; this needs the panel, so it comes after the panel is
    // made.
    card.cardSize = panel_->fittedCardSize(card);

    const QPointer<FloatingHUDController> controller(this);
    ResultCardCallbacks callbacks;
    callbacks.onHoverChange = [controller](bool inside) {
        if (controller) controller->hoverChanged(inside);
    };
    // The content's own callbacks are copied into the lambdas, so they outlive `content`. An empty
    // one makes its button do nothing.
    callbacks.onQuickAction = [onQuickAction = content.onQuickAction](const QuickReprocessAction& action) {
        if (onQuickAction) onQuickAction(action);
    };
    callbacks.onCopy = [onCopyAgain = content.onCopyAgain] {
        if (onCopyAgain) onCopyAgain();
    };
    // With no output file, the reveal button only dismisses.
    callbacks.onReveal = [controller, outputURL = content.outputURL] {
        if (!controller) return;
        if (outputURL) controller->fileViewer_.reveal(*outputURL);
        controller->dismiss();
    };
    callbacks.onDismiss = [controller] {
        if (controller) controller->dismiss();
    };

    panel_->setCard(card, std::move(callbacks));
    const QSize size = ResultCardRules::panelSize(card.cardSize);
    // With no screen, the panel keeps its current top left and takes the new size.
    if (const auto screen = screens_.mainScreen())
        panel_->setFrame(ResultCardRules::panelFrame(screen->available, size));
    else
        panel_->setFrame(QRect(panel_->frame().topLeft(), size));
    panel_->setOpacity(0);
    panel_->orderFront();
    // Only opacity moves, from the 0 just set; the frame stays where it was placed.
    motion_->animate(panel_->frame(), 1.0, fadeInDuration, PanelCurve::standard());
    scheduleAutoDismiss(shownFor);
}

void FloatingHUDController::scheduleAutoDismiss(std::chrono::milliseconds after) {
    // Example: show arms serial 1, then leaving the card arms serial 2. When serial 1's six-second
    // timer fires, it finds 2 armed and returns.
    const std::uint64_t serial = ++dismissalSerial_;
    armedDismissal_ = serial;
    scheduler_.schedule(after, this, [this, serial] {
        if (armedDismissal_ != serial) return;
        armedDismissal_.reset();
        // A timer that fires while the pointer rests on the card only disarms; leaving the card
        // later arms a new one.
        if (!isHovered_) dismiss();
    });
}

void FloatingHUDController::hoverChanged(bool inside) {
    isHovered_ = inside;
    // Entering the card holds it open. Leaving it gives 3.2 seconds before it fades.
    if (inside)
        cancelDismissal();
    else
        scheduleAutoDismiss(keptAfterHover);
}

void FloatingHUDController::dismiss() {
    cancelDismissal();
    // Hover is reset so the next card's timer is not blocked by this card's hover state.
    isHovered_ = false;
    if (!panel_) return;
    motion_->animate(panel_->frame(), 0.0, fadeOutDuration, PanelCurve::standard(), [this] { panel_->orderOut(); });
}

} // namespace TamsioMac
