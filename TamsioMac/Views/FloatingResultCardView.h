#pragma once

#include "TamsioMac/Services/FloatingHUDController.h"
#include "TamsioMac/Views/FloatingPanel.h"

#include <QPoint>
#include <QWidget>

class QBoxLayout;

namespace TamsioMac {

// The result card: the sizes before and after with the share saved, the item's picture behind
// them, the quick-action chips, and buttons to copy, show in the folder and close. Dragging the
// card drags the output file.
class FloatingResultCardView final : public QWidget {
    Q_OBJECT
public:
    FloatingResultCardView(const ResultCardModel& card, ResultCardCallbacks callbacks, QWidget* parent = nullptr);

    // The height the card's rows need at the card's width.
    static int neededHeight(const ResultCardModel& card);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void build();

    ResultCardModel card_;
    ResultCardCallbacks callbacks_;
    QWidget* bottomBar_ = nullptr;
    QPoint pressPosition_;
    bool pressed_ = false;
};

// The floating panel that shows one result card at a time.
class ResultCardPanel final : public FloatingPanel<ResultCardSurface> {
public:
    ResultCardPanel();
    QSize fittedCardSize(const ResultCardModel& card) const override;
    void setCard(const ResultCardModel& card, ResultCardCallbacks callbacks) override;
};

} // namespace TamsioMac
