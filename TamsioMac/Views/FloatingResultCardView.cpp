/*
 * Builds and paints the result card. The top row holds the badges and a close button, the middle
 * shows the before and after sizes with an optional detail line, optional format chips follow, and
 * a bottom bar holds a drag hint with copy and reveal buttons. Each button forwards to its entry
 * in ResultCardCallbacks only when that entry is set. The card paints its thumbnail, or a dark
 * fill, under a shade clipped to rounded corners, and a left-button drag carries the output file.
 * ResultCardPanel hosts the card and uses neededHeight, which lays out a throwaway card, to learn
 * how tall the layout must be.
 */
#include "TamsioMac/Views/FloatingResultCardView.h"

#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/Kit/KitPainting.h"
#include "TamsioMac/Views/Kit/KitPalette.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace TamsioMac {

namespace {

// Shared with the panel window, so the panel's mask or shadow follows the card's corners.
constexpr double cornerRadius = 18;
constexpr double borderWidth = 1.2;

QColor white(double opacity) { return withOpacity(Qt::white, opacity); }

// The sizes' "before" red.
QColor beforeRed() { return QColor::fromRgbF(1.0f, 0.45f, 0.42f); }

KitPill* pill(const KitFace& face, QWidget* parent) { return new KitPill(face, parent); }

// Shown only when the model says the output was copied; black text on an emerald capsule.
KitFace clipboardBadge() {
    KitFace face;
    face.symbol = QStringLiteral("doc.on.clipboard.fill");
    face.symbolSize = 9.5;
    face.text = localized(u"⌘V READY");
    face.font = kitFont(9.5, Weight::heavy, true);
    face.textColour = Qt::black;
    face.spacing = 4;
    face.padding = QMarginsF(8, 3.5, 8, 3.5);
    face.shape = FaceShape::capsule;
    face.fill = KitPalette::current().emerald;
    return face;
}

// The share is written as "-%1%", so 42 becomes "-42%". build asks for this badge only when
// savedPct is above 0.
KitFace savedBadge(int percent) {
    KitFace face;
    face.text = QStringLiteral("-%1%").arg(percent);
    face.font = kitFont(10, Weight::heavy, true);
    face.textColour = KitPalette::current().emerald;
    face.padding = QMarginsF(7, 3.5, 7, 3.5);
    face.shape = FaceShape::capsule;
    // Without a blur behind it the see-through material lets a bright picture wash the emerald
    // out; nearly opaque, it keeps the share readable over a white one.
    QColor backing = KitPalette::overlayMaterial();
    backing.setAlphaF(0.9f);
    face.fill = backing;
    return face;
}

// A 22 by 22 circle on the overlay material, so the close button stays visible over any thumbnail.
KitFace closeFace() {
    KitFace face = KitFace::glyph(QStringLiteral("xmark"), 10, white(0.85));
    face.shape = FaceShape::circle;
    face.fill = KitPalette::overlayMaterial();
    face.fixedSize = QSizeF(22, 22);
    return face;
}

// Copy and reveal share this fixed 26 by 24 face and differ only in their symbol.
KitFace barButtonFace(const QString& symbol) {
    KitFace face = KitFace::glyph(symbol, 11, Qt::white);
    face.shape = FaceShape::roundedRect;
    face.radius = 6;
    face.fill = white(0.16);
    face.fixedSize = QSizeF(26, 24);
    return face;
}

// The active chip is inverted, with black text on white; the others have light text on a faint
// white fill.
KitFace chipFace(const QuickReprocessAction& action, bool active) {
    KitFace face;
    face.text = action.label();
    face.font = kitFont(10, Weight::bold, true);
    face.textColour = active ? QColor(Qt::black) : white(0.92);
    face.padding = QMarginsF(7, 4, 7, 4);
    face.shape = FaceShape::capsule;
    face.fill = active ? QColor(Qt::white) : white(0.12);
    return face;
}

KitFace dragHint() {
    KitFace face;
    face.symbol = QStringLiteral("hand.draw.fill");
    face.symbolSize = 9.5;
    face.symbolColour = white(0.65);
    face.text = localized(u"hud.drag_hint");
    face.font = kitFont(10, Weight::medium);
    face.textColour = white(0.78);
    face.spacing = 4;
    face.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return face;
}

} // namespace

// The size is fixed to the model's cardSize, so the layout never grows the widget. build runs
// last, after card_ and callbacks_ are set, because its buttons read them.
FloatingResultCardView::FloatingResultCardView(const ResultCardModel& card, ResultCardCallbacks callbacks,
                                               QWidget* parent)
    : QWidget(parent), card_(card), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("resultCard"));
    setAccessibleName(card.title);
    setFixedSize(card.cardSize);
    setAttribute(Qt::WA_Hover);
    build();
}

void FloatingResultCardView::build() {
    auto* column = new QVBoxLayout(this);
    // No outer margins, so the bottom bar spans the full width and the darkening painted over its
    // geometry reaches both edges.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(11, 10, 11, 0);
    top->setSpacing(6);
    if (card_.copiedToClipboard) {
        auto* copied = pill(clipboardBadge(), this);
        copied->setObjectName(QStringLiteral("clipboardBadge"));
        top->addWidget(copied);
    }
    // With nothing saved there is no badge, and below the before size is not struck out.
    if (card_.savedPct > 0) {
        auto* saved = pill(savedBadge(card_.savedPct), this);
        saved->setObjectName(QStringLiteral("savedBadge"));
        top->addWidget(saved);
    }
    // The stretch pushes the close button to the right end of the row.
    top->addStretch(1);
    auto* close = new KitButton(closeFace(), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setHelp(localized(u"action.close"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (callbacks_.onDismiss) callbacks_.onDismiss();
    });
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);
    // This stretch keeps the top row at the top and pushes the sizes, chips and bar to the bottom.
    // It adds nothing to the layout's minimum height, which neededHeight relies on.
    column->addStretch(1);

    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(6);
    sizes->addStretch(1);
    KitFace before = KitFace::label(card_.beforeText, kitFont(16, Weight::heavy), beforeRed());
    before.strikeOut = card_.savedPct > 0;
    auto* beforeLabel = pill(before, this);
    beforeLabel->setObjectName(QStringLiteral("beforeText"));
    sizes->addWidget(beforeLabel);
    sizes->addWidget(pill(KitFace::glyph(QStringLiteral("arrow.right"), 12, white(0.82)), this));
    auto* afterLabel =
        pill(KitFace::label(card_.afterText, kitFont(18, Weight::black), KitPalette::current().emerald), this);
    afterLabel->setObjectName(QStringLiteral("afterText"));
    sizes->addWidget(afterLabel);
    sizes->addStretch(1);
    auto* sizesBlock = new QVBoxLayout;
    sizesBlock->setContentsMargins(0, 0, 0, 8);
    sizesBlock->setSpacing(3);
    sizesBlock->addLayout(sizes);
    // The detail line is added only when the model has one, centred and marked shrinkable.
    if (card_.detailText) {
        auto* detail = pill(KitFace::label(*card_.detailText, kitFont(10.5, Weight::medium, true), white(0.78)), this);
        detail->setObjectName(QStringLiteral("detailText"));
        detail->setShrinkable(true);
        sizesBlock->addWidget(detail, 0, Qt::AlignHCenter);
    }
    column->addLayout(sizesBlock);

    // With no format actions there is no chip row at all, and the bar follows the sizes directly.
    if (!card_.formatActions.isEmpty()) {
        auto* chips = new QHBoxLayout;
        chips->setContentsMargins(10, 0, 10, 7);
        chips->setSpacing(4);
        for (const QuickReprocessAction& action : card_.formatActions) {
            // A chip is drawn active when its action equals the model's activeAction.
            auto* chip = new KitButton(chipFace(action, card_.activeAction == action), this);
            chip->setObjectName(QStringLiteral("chip:") + action.id());
            chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // action is captured by value, so each chip reports its own action to onQuickAction.
            connect(chip, &QAbstractButton::clicked, this, [this, action] {
                if (callbacks_.onQuickAction) callbacks_.onQuickAction(action);
            });
            chips->addWidget(chip, 1);
        }
        column->addLayout(chips);
    }

    // Kept as a member so paintEvent can darken exactly the area the bar takes.
    bottomBar_ = new QWidget(this);
    bottomBar_->setObjectName(QStringLiteral("bottomBar"));
    auto* bar = new QHBoxLayout(bottomBar_);
    bar->setContentsMargins(11, 8, 11, 8);
    bar->setSpacing(6);
    auto* hint = pill(dragHint(), bottomBar_);
    hint->setShrinkable(true);
    bar->addWidget(hint, 1);
    auto* copy = new KitButton(barButtonFace(QStringLiteral("doc.on.clipboard")), bottomBar_);
    copy->setObjectName(QStringLiteral("copyButton"));
    copy->setHelp(localized(u"Copy (⌘V)"));
    connect(copy, &QAbstractButton::clicked, this, [this] {
        if (callbacks_.onCopy) callbacks_.onCopy();
    });
    bar->addWidget(copy);
    auto* reveal = new KitButton(barButtonFace(QStringLiteral("folder.fill")), bottomBar_);
    reveal->setObjectName(QStringLiteral("revealButton"));
    reveal->setHelp(localized(u"Reveal in Finder"));
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        if (callbacks_.onReveal) callbacks_.onReveal();
    });
    bar->addWidget(reveal);
    column->addWidget(bottomBar_);
}

// Copies the model, sets its size to cardWidth by 1 and lays out a card with no callbacks. The
// layout's minimum height is then the least height that fits every row present in this model,
// independent of the model's own height.
int FloatingResultCardView::neededHeight(const ResultCardModel& card) {
    ResultCardModel probe = card;
    probe.cardSize = QSize(ResultCardRules::cardWidth, 1);
    FloatingResultCardView view(probe, {});
    return view.layout()->minimumSize().height();
}

void FloatingResultCardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    const QPainterPath shape = roundedRectPath(bounds, cornerRadius);
    // Clipping keeps the thumbnail, the shade and the bar's darkening inside the rounded corners.
    painter.setClipPath(shape);

    if (!card_.thumbnail.isNull()) {
        // The thumbnail is scaled to cover the card and centred, and the clip crops the overflow.
        // Example: a 400 by 300 image on a 300 by 200 card scales by 0.75 to 300 by 225, losing
        // 12.5 at the top and at the bottom.
        const QSizeF filled = QSizeF(card_.thumbnail.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(bounds.center().x() - filled.width() / 2, bounds.center().y() - filled.height() / 2,
                            filled.width(), filled.height());
        painter.drawImage(target, card_.thumbnail);
        // The shade is 32 per cent black at the top, 10 per cent at one third, 84 per cent at two
        // thirds and 96 per cent at the bottom, so the picture shows most in the upper middle and
        // the white texts below sit on near black.
        QLinearGradient shade(bounds.topLeft(), bounds.bottomLeft());
        shade.setColorAt(0.0, QColor(0, 0, 0, qRound(0.32 * 255)));
        shade.setColorAt(1.0 / 3, QColor(0, 0, 0, qRound(0.1 * 255)));
        shade.setColorAt(2.0 / 3, QColor(0, 0, 0, qRound(0.84 * 255)));
        shade.setColorAt(1.0, QColor(0, 0, 0, qRound(0.96 * 255)));
        painter.fillRect(bounds, shade);
    } else {
        // The card's texts are white in both appearances, so it keeps the dark surface.
        painter.fillRect(bounds, withOpacity(KitPalette::of(ThemeAppearance::dark).surface, 0.96));
    }
    // The bar is a child widget, so its geometry is in the card's coordinates; it gets a further
    // 50 per cent black over the background.
    if (bottomBar_) painter.fillRect(bottomBar_->geometry(), QColor(0, 0, 0, qRound(0.5 * 255)));

    // The border is drawn unclipped, inset by half the pen width so the 1.2 stroke lies wholly
    // inside the bounds. The radius is reduced by the same 0.6 so the stroke keeps the same curve
    // as the clipped edge.
    painter.setClipping(false);
    QLinearGradient edge(bounds.topLeft(), bounds.bottomRight());
    edge.setColorAt(0, white(0.28));
    edge.setColorAt(1, withOpacity(KitPalette::current().emerald, 0.48));
    const double inset = borderWidth / 2;
    painter.setPen(QPen(QBrush(edge), borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRectPath(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius - inset));
}

// Hover is forwarded in both directions, and enter and leave events come whether or not a callback
// is set.
void FloatingResultCardView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (callbacks_.onHoverChange) callbacks_.onHoverChange(true);
}

void FloatingResultCardView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (callbacks_.onHoverChange) callbacks_.onHoverChange(false);
}

// Only a left press arms a drag; the position is kept to measure how far the mouse moves.
void FloatingResultCardView::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    pressPosition_ = event->position().toPoint();
}

// The output leaves the card as a file, as a file manager's would.
void FloatingResultCardView::mouseMoveEvent(QMouseEvent* event) {
    // A drag starts only after a left press on the card itself and a move of at least the
    // platform's start distance. pressed_ is cleared first, so one press gives at most one drag.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance()) return;
    pressed_ = false;
    auto* mime = new QMimeData;
    if (card_.outputURL) mime->setUrls({*card_.outputURL});
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Only a copy is offered, so a drop target copies the output rather than moving it. exec
    // returns once the drag ends.
    drag->exec(Qt::CopyAction);
}

// Uses the card's corner radius and the rules' padding, so the window's shadow or mask fits the
// painted card.
ResultCardPanel::ResultCardPanel() : FloatingPanel<ResultCardSurface>(cornerRadius, ResultCardRules::panelPadding) {
    setObjectName(QStringLiteral("resultCardPanel"));
    setWindowTitle(QStringLiteral("Tamsio result"));
}

// Keeps the model's width and takes the larger of the two heights. Example: with cardSize 300 by
// 180, a needed 210 gives 300 by 210, and a needed 150 leaves 300 by 180.
QSize ResultCardPanel::fittedCardSize(const ResultCardModel& card) const {
    return card.cardSize.expandedTo(QSize(card.cardSize.width(), FloatingResultCardView::neededHeight(card)));
}

// setContent replaces any card already shown, and the old one is deleted once the event loop is
// back.
void ResultCardPanel::setCard(const ResultCardModel& card, ResultCardCallbacks callbacks) {
    setContent(new FloatingResultCardView(card, std::move(callbacks)));
}

} // namespace TamsioMac
