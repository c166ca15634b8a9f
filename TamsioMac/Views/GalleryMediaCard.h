#pragma once

#include "TamsioMac/App/GalleryCardModel.h"
#include "TamsioMac/Views/WorkspaceActions.h"

#include <QImage>
#include <QMargins>
#include <QPixmap>
#include <QThreadPool>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace TamsioMac {

class KitButton;
class KitPill;
class KitProgressRing;
class KitTextBlock;

// The gallery's tile for one item: its picture or kind symbol, format and size, progress ring,
// sizes and saving once done, the failure or skip message, and the one-click actions of a
// finished item. What it shows comes from GalleryCardModel; what its controls do goes to the
// state's operations. Dragging it out offers the output file, or the source while there is none.
class GalleryMediaCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardHeight = 222;
    // The soft shadow a card casts: its grid paints it under the card, from `shadow`.
    static constexpr qreal shadowBlurRadius = 20;
    static constexpr QPointF shadowOffset{0, 4};
    // How far the shadow reaches past the card on each side.
    static constexpr int shadowMargin = 24;

    // The shadow of a card as a nine-part picture: its corners drawn as they are, its edges and
    // middle stretched to the card's size (qDrawBorderPixmap), shadowMargin past the card on each
    // side, the card's own shape left clear. GUI thread only.
    struct Shadow {
        QPixmap picture;
        QMargins corners;
    };
    static Shadow shadow(qreal devicePixelRatio);

    // The card's picture at `pixelSize`: `thumbnail` scaled to fill the card's shape, cut to it,
    // under the shade that keeps the texts readable. Scaling a photo takes longer than a frame, so
    // it is made on `facePainters`, never while painting. Any thread.
    static QImage face(const QImage& thumbnail, QSize pixelSize, qreal devicePixelRatio);
    static QThreadPool& facePainters();

    explicit GalleryMediaCard(const WorkspaceActions& actions, QWidget* parent = nullptr);

    void setItem(const CompressionTaskItem& item, const QImage& thumbnail, const QString& temporaryDirectory);
    const CompressionTaskItem& item() const { return item_; }
    const GalleryCardModel& model() const { return model_; }
    bool isHovering() const { return hovering_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // What a face was made from: the thumbnail and the card's size in device pixels.
    struct FaceKey {
        qint64 thumbnail = 0;
        QSize pixels;
        bool operator==(const FaceKey&) const = default;
    };

    // The face for the card as it is now, asked for if it is not made yet; until it comes, the one
    // made before (for another size) or none.
    const QImage* currentFace(qreal devicePixelRatio);
    void rebuild();
    void rebuildChips();
    void rebuildButtons();
    void holdFocusOverRebuild();
    void giveBackHeldFocus();
    void placeOverlay();
    void setHovering(bool hovering);

    const WorkspaceActions& actions_;
    CompressionTaskItem item_;
    GalleryCardModel model_;
    bool built_ = false; // made from an item at least once
    QImage thumbnail_;
    QImage face_;
    FaceKey faceKey_;
    std::optional<FaceKey> faceDue_;
    bool hovering_ = false;
    QPoint pressPosition_;
    bool pressed_ = false;

    KitPill* formatChip_;
    KitPill* savedBadge_;
    KitProgressRing* ring_;
    KitButton* playButton_;
    QWidget* panel_;
    KitTextBlock* message_;
    QWidget* sizeLine_;
    KitPill* sizeBefore_;
    KitPill* sizeArrow_;
    KitPill* sizeAfter_;
    QWidget* chipsRow_;
    QHBoxLayout* chipsLayout_;
    KitPill* fileName_;
    QHBoxLayout* buttonsLayout_;
    QList<KitButton*> chips_;
    QList<KitButton*> buttons_;
    // The name of the control the card holds the focus for while its controls are made anew.
    QString focusReturnsTo_;
};

} // namespace TamsioMac
