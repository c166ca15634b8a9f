/*
 * Builds and paints one gallery tile. setItem turns an item into a GalleryCardModel, and rebuild
 * pushes that model into the child widgets, making the chips and buttons anew while carrying
 * keyboard focus across by object name; a change of appearance reruns rebuild too. Painting draws
 * either a face scaled on facePainters and handed back to the GUI thread through a queued call, or
 * a cached placeholder, and then the panel's shade and a cached edge. The shadow and the shared
 * pictures are made once per size and reused by every card. A left-button drag hands the model's
 * drag URL to a QDrag.
 */
#include "TamsioMac/Views/GalleryMediaCard.h"

#include "TamsioMac/App/BackgroundWork.h"
#include "TamsioMac/Views/Kit/KitControls.h"
#include "TamsioMac/Views/Kit/KitIcons.h"
#include "TamsioMac/Views/Kit/KitPalette.h"

#include <QApplication>
#include <QCache>
#include <QDrag>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>

namespace TamsioMac {

namespace {

// The card's clip, its face, the placeholder, the edge and the shadow all share this radius, so
// they line up.
constexpr double cardCornerRadius = 16;
// The colour of the size before compression, whether it is struck out or not.
const QColor struckOutRed = QColor::fromRgbF(1.0f, 0.48f, 0.45f);

QColor translucentWhite(double opacity) { return withOpacity(Qt::white, opacity); }
QColor black(double opacity) { return withOpacity(Qt::black, opacity); }

// These names are also what giveBackHeldFocus matches on, so each kind needs a distinct name that
// stays the same. A value outside the enum gets an empty name.
QString objectNameOf(GalleryCardModel::Button button) {
    switch (button) {
    case GalleryCardModel::Button::copy: return QStringLiteral("copyButton");
    case GalleryCardModel::Button::preview: return QStringLiteral("previewButton");
    case GalleryCardModel::Button::reveal: return QStringLiteral("revealButton");
    case GalleryCardModel::Button::trash: return QStringLiteral("trashButton");
    }
    return {};
}

// The accent face is a black glyph on emerald, and the others are white on faint white. Every
// button is a fixed 24 by 22 tile, so the row keeps its width when a symbol changes.
KitFace cardButtonFace(const QString& symbol, bool accent) {
    KitFace face = KitFace::glyph(symbol, 10.5, accent ? QColor(Qt::black) : QColor(Qt::white));
    face.fixedSize = QSizeF(24, 22);
    face.shape = FaceShape::roundedRect;
    face.radius = 6;
    face.fill = accent ? KitPalette::current().emeraldBright : translucentWhite(0.18);
    return face;
}

// A highlighted chip turns to black text on white, matching the checked state that
// bindCheckedState keeps.
KitFace chipFace(const QString& label, bool highlighted) {
    KitFace face = KitFace::label(label, kitFont(9.5, Weight::bold, true), highlighted ? QColor(Qt::black) : translucentWhite(0.92));
    face.padding = QMarginsF(6, 3, 6, 3);
    face.shape = FaceShape::capsule;
    face.fill = highlighted ? QColor(Qt::white) : translucentWhite(0.15);
    return face;
}

// Takes the old buttons off the card. A click on one of them may be what changed the item and
// rebuilt the card, and that button is still inside its click: it goes once the event is done.
void retire(QList<KitButton*>& buttons, QLayout* layout) {
    // Each button is hidden at once so it is not drawn beside its replacement before deletion. Its
    // name is cleared so a search of the card's children by name finds only the new ones.
    for (KitButton* button : buttons) {
        button->hide();
        button->setObjectName(QString());
        layout->removeWidget(button);
        button->deleteLater();
    }
    // Afterwards the list is empty, and the rebuild appends the new controls to it.
    buttons.clear();
}

// The shade over a card's picture: darker at the top for the chips, darkest at the bottom for the
// texts.
void paintShade(QPainter& painter, const QRectF& area) {
    // The stops run from top to bottom: 0.32 at the top, nearly clear at a third, then 0.68 and
    // 0.92. The middle of the picture shows through almost untouched.
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0, black(0.32));
    shade.setColorAt(1.0 / 3, black(0.05));
    shade.setColorAt(2.0 / 3, black(0.68));
    shade.setColorAt(1, black(0.92));
    painter.fillRect(area, shade);
}

// Pictures that every card of one size shares: made once on the GUI thread, drawn at once after.
// Resizing the window goes through many sizes; only the last few are kept.
QCache<QString, QPixmap>& sharedPictures() {
    // Each insertion costs 1 against a maximum of 24, so up to 24 pictures are kept and the least
    // recently used goes first.
    static QCache<QString, QPixmap> pictures(24);
    return pictures;
}

// Returns the cached picture for `key`, or paints one at `size` logical pixels and `ratio`, then
// caches it. The key must cover everything `paint` draws.
QPixmap sharedPicture(const QString& key, QSize size, qreal ratio, const std::function<void(QPainter&)>& paint) {
    if (const QPixmap* kept = sharedPictures().object(key)) return *kept;
    auto* made = new QPixmap(size * ratio);
    made->setDevicePixelRatio(ratio);
    made->fill(Qt::transparent);
    {
        QPainter painter(made);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
    }
    // The picture is copied before insertion, since the cache owns `made` from then on and may
    // delete it when it evicts.
    const QPixmap picture = *made;
    sharedPictures().insert(key, made);
    return picture;
}

// Example: keyOf("edge", QSize(300, 222), 2, c) gives "edge 300x222@2 " followed by c's rgba in
// hex. Callers append whatever else differs, such as the symbol or the edge width.
QString keyOf(const char* what, QSize size, qreal ratio, const QColor& colour) {
    return QStringLiteral("%1 %2x%3@%4 %5")
        .arg(QLatin1String(what))
        .arg(size.width())
        .arg(size.height())
        .arg(ratio)
        .arg(colour.rgba(), 0, 16);
}

} // namespace

// Worked numbers: corner = 24 + (16 + 20 + 4) = 64, so the small card is 2 × 40 + 2 = 82 pixels
// square and the picture is 82 + 2 × 24 = 130. The 2 pixels between the 64-pixel corners are what
// gets stretched.
GalleryMediaCard::Shadow GalleryMediaCard::shadow(qreal devicePixelRatio) {
    // The shadow of the card's shape alone, through the drop shadow effect, with the shape cut out
    // again: an effect on each card would draw the card and blur it anew for every change of any
    // card, a tenth of a second for a full gallery. Along a straight edge the shadow is the same
    // everywhere, so one small card's shadow, its middle stretched, serves every size.
    const int corner = shadowMargin + static_cast<int>(cardCornerRadius + shadowBlurRadius + shadowOffset.y());
    const QMargins corners(corner, corner, corner, corner);
    const QRectF area(0, 0, 2 * (corner - shadowMargin) + 2, 2 * (corner - shadowMargin) + 2);
    const QPainterPath shape = roundedRectPath(area, cardCornerRadius);
    QGraphicsScene scene;
    // The scene owns the path item, and the item owns the effect once it is set, so both go with
    // the scene on return.
    auto* card = scene.addPath(shape, Qt::NoPen, QBrush(Qt::black));
    auto* effect = new QGraphicsDropShadowEffect;
    effect->setColor(black(0.18));
    effect->setBlurRadius(shadowBlurRadius);
    effect->setOffset(shadowOffset);
    card->setGraphicsEffect(effect);

    // `bounds` starts at -shadowMargin, so the image's origin is the shadow's outer corner.
    const QRectF bounds = area.adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin);
    QImage image((bounds.size() * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Renders the `bounds` region of the scene into the whole image, the shadow and the black
        // shape together.
        scene.render(&painter, QRectF(QPointF(0, 0), bounds.size()), bounds);
        // The card paints its own face; under a see-through face no shadow shows.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        // The shape is in `area`'s coordinates while the image begins at the corner of `bounds`,
        // hence the shift by shadowMargin.
        painter.translate(shadowMargin, shadowMargin);
        painter.fillPath(shape, Qt::black);
    }
    return {QPixmap::fromImage(std::move(image)), corners};
}

// Lays out a top row with the format chip and saved badge, then a stretch, then the bottom panel
// with the message, size line, chips and the name row with its buttons. The ring and play button
// stay outside the layouts and are centred by placeOverlay. Chips and buttons are not made here;
// rebuild makes them.
GalleryMediaCard::GalleryMediaCard(const WorkspaceActions& actions, QWidget* parent)
    : QWidget(parent), actions_(actions) {
    setObjectName(QStringLiteral("galleryCard"));
    // placeOverlay centres the overlay against this fixed cardHeight rather than the current
    // height.
    setFixedHeight(cardHeight);
    setAttribute(Qt::WA_Hover);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(10, 10, 10, 10);
    top->setSpacing(6);
    formatChip_ = new KitPill(this);
    formatChip_->setObjectName(QStringLiteral("formatChip"));
    savedBadge_ = new KitPill(this);
    savedBadge_->setObjectName(QStringLiteral("savedBadge"));
    top->addWidget(formatChip_);
    top->addStretch(1);
    top->addWidget(savedBadge_);
    column->addLayout(top);
    column->addStretch(1);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("bottomPanel"));
    auto* panelColumn = new QVBoxLayout(panel_);
    panelColumn->setContentsMargins(11, 9, 11, 9);
    panelColumn->setSpacing(6);

    message_ = new KitTextBlock(panel_);
    message_->setObjectName(QStringLiteral("statusMessage"));
    panelColumn->addWidget(message_);

    sizeLine_ = new QWidget(panel_);
    auto* sizeRow = new QHBoxLayout(sizeLine_);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(5);
    sizeBefore_ = new KitPill(sizeLine_);
    sizeBefore_->setObjectName(QStringLiteral("sizeBefore"));
    sizeArrow_ = new KitPill(KitFace::glyph(QStringLiteral("arrow.right"), 10, translucentWhite(0.75)), sizeLine_);
    sizeAfter_ = new KitPill(sizeLine_);
    sizeAfter_->setObjectName(QStringLiteral("sizeAfter"));
    sizeRow->addWidget(sizeBefore_);
    sizeRow->addWidget(sizeArrow_);
    sizeRow->addWidget(sizeAfter_);
    sizeRow->addStretch(1);
    panelColumn->addWidget(sizeLine_);

    chipsRow_ = new QWidget(panel_);
    chipsLayout_ = new QHBoxLayout(chipsRow_);
    chipsLayout_->setContentsMargins(0, 0, 0, 0);
    chipsLayout_->setSpacing(4);
    // This stretch stays last, because rebuildChips inserts the chips ahead of it so they sit at
    // the left.
    chipsLayout_->addStretch(1);
    panelColumn->addWidget(chipsRow_);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    fileName_ = new KitPill(panel_);
    fileName_->setObjectName(QStringLiteral("fileName"));
    // Shrinkable, so a long name gives way to the buttons instead of widening the card.
    fileName_->setShrinkable(true);
    nameRow->addWidget(fileName_, 1);
    nameRow->addSpacing(4);
    buttonsLayout_ = new QHBoxLayout;
    buttonsLayout_->setSpacing(6);
    nameRow->addLayout(buttonsLayout_);
    panelColumn->addLayout(nameRow);
    column->addWidget(panel_);

    ring_ = new KitProgressRing(this);
    ring_->setObjectName(QStringLiteral("progressRing"));
    playButton_ = new KitButton(this);
    playButton_->setObjectName(QStringLiteral("playButton"));
    // The lambda reads item_ when clicked, so the preview always runs on the item as it is at that
    // moment.
    connect(playButton_, &QAbstractButton::clicked, this, [this] { perform(actions_.runFiveSecondPreview, item_); });
    // A change of appearance reruns rebuild so every face picks up the new palette.
    connect(&KitAppearance::instance(), &KitAppearance::changed, this, &GalleryMediaCard::rebuild);
}

void GalleryMediaCard::setItem(const CompressionTaskItem& item, const QImage& thumbnail,
                               const QString& temporaryDirectory) {
    // Passing the same image again leaves cacheKey unchanged, so it causes no repaint.
    if (thumbnail.cacheKey() != thumbnail_.cacheKey()) {
        thumbnail_ = thumbnail;
        update();
    }
    // The texts and controls come from the item alone: a picture that arrives leaves them be.
    if (item == item_ && built_) return;
    // built_ makes the first call build even when `item` equals the default item_.
    built_ = true;
    item_ = item;
    model_ = GalleryCardModel::of(item, temporaryDirectory);
    rebuild();
}

void GalleryMediaCard::rebuild() {
    const KitPalette& palette = KitPalette::current();
    setAccessibleName(item_.fileName);

    KitFace chip = KitFace::label(model_.formatChip, kitFont(10.5, Weight::bold, true), Qt::white);
    chip.padding = QMarginsF(8, 4, 8, 4);
    chip.shape = FaceShape::capsule;
    chip.fill = KitPalette::overlayMaterial();
    formatChip_->setFace(chip);

    // The badge face is set even when hidden, with an empty label, so it is current whenever it
    // shows.
    savedBadge_->setVisible(model_.savedBadge.has_value());
    KitFace badge = KitFace::label(model_.savedBadge.value_or(QString()), kitFont(11, Weight::heavy, true), Qt::black);
    badge.padding = QMarginsF(8, 4, 8, 4);
    badge.shape = FaceShape::capsule;
    badge.fill = palette.emeraldBright;
    savedBadge_->setFace(badge);

    // The ring's value changes only while the model has a ring; while hidden, the ring keeps its
    // old value.
    ring_->setVisible(model_.ring.has_value());
    if (model_.ring) ring_->setValue(model_.ring->arcFraction, model_.ring->text);

    playButton_->setVisible(model_.showsPlayButton);
    KitFace play = KitFace::glyph(QStringLiteral("play.fill"), 16, Qt::white);
    play.symbolOffset = QPointF(1.5, 0);
    play.shape = FaceShape::circle;
    play.fill = KitPalette::overlayMaterial();
    play.borderColour = translucentWhite(0.35);
    play.borderWidth = 1;
    play.fixedSize = QSizeF(44, 44);
    playButton_->setFace(play);
    playButton_->setHelp(GalleryCardModel::helpOf(GalleryCardModel::Button::preview));
    // Keeps the play button's opacity in step with hovering_, as setHovering does.
    playButton_->setContentOpacity(hovering_ ? 1.0 : 0.8);

    message_->setVisible(model_.message.has_value());
    if (model_.message) {
        // Failures show in coral and any other tone in amber, wrapped to at most two lines.
        const QColor tone = model_.message->tone == GalleryCardModel::MessageTone::failure ? palette.coral : palette.amber;
        message_->setContent(model_.message->text, kitFont(10.5), tone, 2);
    }

    sizeLine_->setVisible(model_.sizeLine.has_value());
    if (model_.sizeLine) {
        KitFace before = KitFace::label(model_.sizeLine->before, kitFont(12, Weight::bold), struckOutRed);
        before.strikeOut = model_.sizeLine->strikesBefore;
        sizeBefore_->setFace(before);
        sizeAfter_->setFace(KitFace::label(model_.sizeLine->after, kitFont(14, Weight::black), palette.emeraldBright));
    }

    fileName_->setFace(KitFace::label(model_.fileName, kitFont(11, Weight::semibold), translucentWhite(0.92)));
    // Focus is held before the chips and buttons are retired and given back once both are rebuilt.
    // placeOverlay runs after them because the ring's and play button's size hints may have
    // changed with their faces.
    holdFocusOverRebuild();
    rebuildChips();
    rebuildButtons();
    giveBackHeldFocus();
    placeOverlay();
    update();
}

// A chip pressed from the keyboard reruns its item, and the card's controls are made anew as the
// item runs and again when it is done. The keyboard's place must survive that: the control that
// has the focus hands it to the card, which gives it to the control of that name once there is
// one again. Had the control kept it, Qt would have moved it out of the card when it was hidden.
void GalleryMediaCard::holdFocusOverRebuild() {
    QWidget* focused = QApplication::focusWidget();
    // Only focus on one of the rebuilt chips or buttons is held. Focus on the play button or
    // outside the card is left alone.
    if (focused && (chips_.contains(focused) || buttons_.contains(focused))) {
        focusReturnsTo_ = focused->objectName();
        setFocus(Qt::OtherFocusReason);
    } else if (!hasFocus()) {
        // The focus went elsewhere meanwhile: it stays where the user put it.
        focusReturnsTo_.clear();
    }
}

void GalleryMediaCard::giveBackHeldFocus() {
    // Nothing moves if the card has lost focus or holds it without a name. If no control of that
    // name exists yet, the card keeps both the focus and the name for a later rebuild.
    if (focusReturnsTo_.isEmpty() || !hasFocus()) return;
    // Only the new controls are searched, because retire emptied both lists of the old ones.
    for (KitButton* control : chips_ + buttons_) {
        if (control->objectName() != focusReturnsTo_) continue;
        control->setFocus(Qt::OtherFocusReason);
        focusReturnsTo_.clear();
        return;
    }
}

void GalleryMediaCard::rebuildChips() {
    retire(chips_, chipsLayout_);
    chipsRow_->setVisible(!model_.chips.isEmpty());
    for (qsizetype i = 0; i < model_.chips.size(); ++i) {
        const QuickReprocessAction action = model_.chips[i];
        // A chip's face is highlighted when its index equals model_.highlightedChip.
        auto* chip = new KitButton(chipFace(action.label(), model_.highlightedChip == i), chipsRow_);
        // Focus returns to this name across rebuilds, so the same action must keep giving the same
        // id.
        chip->setObjectName(QStringLiteral("chip_") + action.id());
        chip->setCheckable(true);
        // The checked state follows model_.highlightedChip, read through the captured index at
        // each toggle. A toggle that disagrees runs the reprocess action on item_ and then snaps
        // the chip back to the model.
        bindCheckedState(
            chip, [this, i] { return model_.highlightedChip == i; },
            [this, action](bool) { perform(actions_.reprocessItem, item_, action); });
        // Inserting at `i` keeps the chips in model order, ahead of the stretch.
        chipsLayout_->insertWidget(static_cast<int>(i), chip);
        chips_.append(chip);
    }
}

void GalleryMediaCard::rebuildButtons() {
    retire(buttons_, buttonsLayout_);
    for (GalleryCardModel::Button kind : model_.buttons) {
        // Only copy gets the accent face, and its symbol also depends on model_.copied.
        const bool accent = kind == GalleryCardModel::Button::copy;
        auto* button = new KitButton(cardButtonFace(GalleryCardModel::symbolOf(kind, model_.copied), accent), panel_);
        button->setObjectName(objectNameOf(kind));
        button->setHelp(GalleryCardModel::helpOf(kind));
        connect(button, &QAbstractButton::clicked, this, [this, kind] {
            switch (kind) {
            case GalleryCardModel::Button::copy: perform(actions_.copyItemToClipboard, item_); break;
            case GalleryCardModel::Button::preview: perform(actions_.runFiveSecondPreview, item_); break;
            case GalleryCardModel::Button::reveal:
                // Reveal does nothing for an item without an output URL.
                if (item_.outputURL) perform(actions_.revealInFolder, *item_.outputURL);
                break;
            case GalleryCardModel::Button::trash: perform(actions_.moveOriginalToTrash, item_); break;
            }
        });
        buttonsLayout_->addWidget(button);
        buttons_.append(button);
    }
}

void GalleryMediaCard::placeOverlay() {
    // Example: on a card 300 wide, a 60 by 60 ring goes to (120, 81), centred on cardHeight. raise
    // keeps both widgets above the panel and the other children.
    const auto centre = [this](QWidget* widget) {
        const QSize size = widget->sizeHint();
        widget->setGeometry((width() - size.width()) / 2, (cardHeight - size.height()) / 2, size.width(), size.height());
        widget->raise();
    };
    centre(ring_);
    centre(playButton_);
}

// A change of width moves the centred overlay, so it is placed again after every resize.
void GalleryMediaCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlay();
}

QImage GalleryMediaCard::face(const QImage& thumbnail, QSize pixelSize, qreal devicePixelRatio) {
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    // KeepAspectRatioByExpanding covers pixelSize on both axes and overflows on one of them.
    const QImage filled = thumbnail.scaled(pixelSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRectF area(QPointF(0, 0), QSizeF(pixelSize) / devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(roundedRectPath(area, cardCornerRadius));
    // Example: a 400 by 300 thumbnail for a 600 by 444 face scales by the larger factor, 1.5, to
    // 600 by 450. The middle 600 by 444 is then taken from offset (0, 3); the clip and the shade
    // work in logical units, pixelSize divided by the ratio.
    const QPoint centred((filled.width() - pixelSize.width()) / 2, (filled.height() - pixelSize.height()) / 2);
    painter.drawImage(area, filled, QRect(centred, pixelSize));
    paintShade(painter, area);
    return image;
}

// At most two faces are scaled at once. The post routine waits for running jobs before the
// application is torn down, and the static initialiser makes this setup run once.
QThreadPool& GalleryMediaCard::facePainters() {
    static QThreadPool pool;
    static const bool prepared = [] {
        pool.setMaxThreadCount(2);
        qAddPostRoutine([] { pool.waitForDone(); });
        return true;
    }();
    Q_UNUSED(prepared);
    return pool;
}

// Returns null when no face exists yet or the kept one came from another thumbnail, and the card
// then paints its placeholder.
const QImage* GalleryMediaCard::currentFace(qreal devicePixelRatio) {
    // The face depends on the thumbnail and on the card's size in device pixels, so a change to
    // either makes a new face due.
    const FaceKey wanted{thumbnail_.cacheKey(), (QSizeF(size()) * devicePixelRatio).toSize()};
    if (!face_.isNull() && faceKey_ == wanted) return &face_;
    // faceDue_ stops repeated paints from queueing the same job again. A different wanted key
    // starts a new job, and the older job's result is dropped on arrival.
    if (faceDue_ != wanted) {
        faceDue_ = wanted;
        const QPointer<GalleryMediaCard> card(this);
        // The job captures the thumbnail, the key and the ratio by value. It reaches the card only
        // through the QPointer, which is read back on the GUI thread.
        startBehindTheWindow(facePainters(), [card, wanted, thumbnail = thumbnail_, devicePixelRatio] {
            QImage made = face(thumbnail, wanted.pixels, devicePixelRatio);
            // Queued to qApp so the result is stored and the card repainted on the GUI thread.
            QMetaObject::invokeMethod(
                qApp,
                [card, wanted, made = std::move(made)]() mutable {
                    // A card gone, or changed again since it asked, has no use for this face.
                    if (!card || card->faceDue_ != wanted) return;
                    card->face_ = std::move(made);
                    card->faceKey_ = wanted;
                    card->faceDue_.reset();
                    card->update();
                },
                Qt::QueuedConnection);
        });
    }
    // The face of another size stands in, stretched, for the frames a resize takes.
    return face_.isNull() || faceKey_.thumbnail != wanted.thumbnail ? nullptr : &face_;
}

void GalleryMediaCard::paintEvent(QPaintEvent*) {
    const KitPalette& palette = KitPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const qreal ratio = devicePixelRatioF();

    // A null thumbnail, or no usable face yet, falls through to the placeholder.
    if (const QImage* picture = thumbnail_.isNull() ? nullptr : currentFace(ratio)) {
        // Drawing into `area` stretches a face of another size while a resize is under way.
        painter.drawImage(area, *picture);
    } else {
        // Until its picture is there, a card shows its kind.
        const QString symbol = GalleryCardModel::symbolOf(item_.mediaKind);
        const QColor tone = withOpacity(palette.emeraldBright, 0.45);
        painter.drawPixmap(
            area.topLeft(),
            sharedPicture(keyOf("placeholder", size(), ratio, tone) + symbol, size(), ratio, [&](QPainter& shared) {
                shared.fillPath(roundedRectPath(area, cardCornerRadius), black(0.82));
                shared.drawPixmap(QPointF(area.center().x() - 16, area.center().y() - 16),
                                  kitSymbol(symbol, tone, 32, ratio));
                // The dark fill above is already a rounded path, and the shade gets the same shape
                // through the clip.
                shared.setClipPath(roundedRectPath(area, cardCornerRadius));
                paintShade(shared, area);
            }));
    }

    // The panel's shade, cut to the card's rounded corners below it.
    painter.save();
    // Clipping to the panel's rectangle while filling the card's rounded path rounds only the
    // panel's bottom corners.
    painter.setClipRect(panel_->geometry());
    painter.fillPath(roundedRectPath(area, cardCornerRadius), black(0.35));
    painter.restore();

    // Hovering tints and thickens the edge, and each pair of colour and width is cached
    // separately.
    const QColor edge = hovering_ ? withOpacity(palette.emerald, 0.9) : palette.border;
    const double edgeWidth = hovering_ ? 1.6 : 0.8;
    painter.drawPixmap(area.topLeft(),
                       sharedPicture(keyOf("edge", size(), ratio, edge) + QString::number(edgeWidth), size(), ratio,
                                     [&](QPainter& shared) {
                                         strokeRoundedRectInside(shared, area, cardCornerRadius, edge, edgeWidth);
                                     }));
}

void GalleryMediaCard::setHovering(bool hovering) {
    // An unchanged hover state causes no repaint.
    if (hovering == hovering_) return;
    hovering_ = hovering;
    playButton_->setContentOpacity(hovering ? 1.0 : 0.8);
    update();
}

void GalleryMediaCard::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QWidget::enterEvent(event);
}

void GalleryMediaCard::leaveEvent(QEvent* event) {
    setHovering(false);
    QWidget::leaveEvent(event);
}

void GalleryMediaCard::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms a drag, and the press position is where the drag distance is measured
    // from.
    pressed_ = event->button() == Qt::LeftButton;
    pressPosition_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void GalleryMediaCard::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    // Example: with a start distance of 10, a move of 6 right and 5 down, Manhattan length 11,
    // starts the drag.
    if ((event->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance()) return;
    // Disarmed before exec, so one press starts at most one drag.
    pressed_ = false;
    auto* mime = new QMimeData;
    mime->setUrls({model_.dragURL});
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The drag image is the card as drawn, scaled to 120 pixels wide.
    drag->setPixmap(grab().scaledToWidth(120, Qt::SmoothTransformation));
    // exec runs the drag to its end before returning, and only copying is offered.
    drag->exec(Qt::CopyAction);
}

} // namespace TamsioMac
