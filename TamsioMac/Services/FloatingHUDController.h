#pragma once

#include "TamsioMac/App/DelayScheduler.h"
#include "TamsioMac/App/FileRevealing.h"
#include "TamsioMac/App/ResultCardPresenting.h"
#include "TamsioMac/Services/FloatingPanelSurface.h"
#include "TamsioMac/Services/PanelMotion.h"

#include <QObject>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace TamsioMac {

// The result card's sizes and texts, worked out before anything is drawn.
namespace ResultCardRules {

constexpr int cardWidth = 296;
// Transparent room around the card for its shadow.
constexpr int panelPadding = 6;
constexpr int rightMargin = 20;
constexpr int bottomMargin = 24;

// Whole per cent saved, halves rounded away from zero; 0 for a growth, a saving under half a
// per cent, or no size before.
int savedPercent(std::int64_t beforeBytes, std::int64_t afterBytes);
// A size as the card shows it; a negative count reads as nothing.
QString sizeText(std::int64_t bytes);
QSize cardSize(bool hasThumbnail, bool hasChips);
// The card with its padding all round.
QSize panelSize(const QSize& cardSize);
// Bottom right of the free area, `rightMargin` from its right edge and `bottomMargin` above its bottom.
QRect panelFrame(const QRect& available, const QSize& panelSize);

} // namespace ResultCardRules

// What one card shows, ready to draw.
struct ResultCardModel {
    QString title;
    QString beforeText;
    QString afterText;
    std::optional<QString> detailText;
    int savedPct = 0;
    bool copiedToClipboard = false;
    std::optional<QUrl> outputURL;
    QImage thumbnail;
    QList<QuickReprocessAction> formatActions;
    std::optional<QuickReprocessAction> activeAction;
    QSize cardSize;
};

// What the card's controls call.
struct ResultCardCallbacks {
    std::function<void(bool inside)> onHoverChange;
    std::function<void(const QuickReprocessAction&)> onQuickAction;
    std::function<void()> onCopy;
    std::function<void()> onReveal;
    std::function<void()> onDismiss;
};

// The panel that hosts the card; its content is replaced by every card.
class ResultCardSurface : public FloatingPanelSurface {
public:
    // The card as drawn: at least its ruled size, taller when its texts need the room (a detail
    // line on a card without a picture), so nothing of it is cut off.
    virtual QSize fittedCardSize(const ResultCardModel& card) const { return card.cardSize; }
    virtual void setCard(const ResultCardModel& card, ResultCardCallbacks callbacks) = 0;
};

// The one floating card of the app: shown bottom right after a completion or a copy, faded away
// six seconds later unless the pointer rests on it. GUI thread only.
class FloatingHUDController final : public QObject, public ResultCardPresenting {
    Q_OBJECT
public:
    using PanelFactory = std::function<std::unique_ptr<ResultCardSurface>()>;

    FloatingHUDController(PanelFactory makePanel, DelayScheduler& scheduler, const ScreenLocating& screens,
                          FileRevealing& fileViewer, QObject* parent = nullptr);
    ~FloatingHUDController() override;

    void show(const ResultCardContent& content) override;
    void dismiss() override;

    // The panel, once the first card made it.
    ResultCardSurface* panel() const { return panel_.get(); }
    bool isHovered() const { return isHovered_; }
    bool isDismissalArmed() const { return armedDismissal_.has_value(); }

    static constexpr std::chrono::milliseconds shownFor{6000};
    static constexpr std::chrono::milliseconds keptAfterHover{3200};
    static constexpr std::chrono::milliseconds fadeInDuration{220};
    static constexpr std::chrono::milliseconds fadeOutDuration{180};

private:
    void scheduleAutoDismiss(std::chrono::milliseconds after);
    void cancelDismissal() { armedDismissal_.reset(); }
    void hoverChanged(bool inside);

    PanelFactory makePanel_;
    DelayScheduler& scheduler_;
    const ScreenLocating& screens_;
    FileRevealing& fileViewer_;
    std::unique_ptr<ResultCardSurface> panel_;
    std::unique_ptr<PanelMotion> motion_;
    // The serial of the armed dismissal: a scheduled one whose serial is no longer armed was
    // cancelled or replaced and does nothing when its time comes.
    std::optional<std::uint64_t> armedDismissal_;
    std::uint64_t dismissalSerial_ = 0;
    bool isHovered_ = false;
};

} // namespace TamsioMac
