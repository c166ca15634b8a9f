/*
 * Builds the drop shelf: a header with a close button over one bucket per preset zone, each bucket
 * a drop target painted by hand. A bucket accepts a drag only when the drag carries local file
 * URLs. It then reports being targeted through targetChanged and hands over the files through
 * dropped. The shelf view keeps a single hovered zone, tells every bucket whether it is that one,
 * and passes drops and close clicks to the callbacks it was given. DropShelfPanel hosts the view
 * in a floating panel and measures the height it needs by laying out a throwaway view.
 */
#include "TamsioMac/Views/FloatingDropShelfView.h"

#include "TamsioMac/App/DropCollection.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/RawValueText.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/Kit/KitIcons.h"
#include "TamsioMac/Views/Kit/KitPainting.h"
#include "TamsioMac/Views/Kit/KitPalette.h"

#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace TamsioMac {

namespace {

// Used both for the painted shelf card and as the panel's content radius, so the panel's mask or
// shadow follows the card's corners.
constexpr double shelfRadius = 20;
constexpr double bucketRadius = 13;
// The panel's margin round the shelf view on every side; fittedHeight counts it twice, once above
// and once below.
constexpr int shelfPadding = 6;
// A targeted bucket is drawn this much larger about its centre; growthRoom is the margin the grown
// shape draws into.
constexpr double targetedScale = 1.04;

// What a bucket shows: the symbol name for kitSymbol, the title line and the accent used for its
// outline, icon and targeted fill.
struct BucketLook {
    const char* symbol;
    QString title;
    QColor accent;
};

// The fit10MB and downscale50 accents come from the current palette; the other two are fixed
// colours. downscale50 breaks out to the shared return below, so any value not listed also gets
// that look.
BucketLook lookOf(DropPresetZone zone) {
    switch (zone) {
    case DropPresetZone::fit10MB: return {"target", QStringLiteral("≤ 10 MB"), KitPalette::current().emerald};
    case DropPresetZone::movToMP4:
        return {"arrow.triangle.2.circlepath", QStringLiteral("MOV → MP4"), QColor::fromRgbF(0.24f, 0.78f, 0.98f)};
    case DropPresetZone::smartShrink:
        return {"sparkles", localized(u"dropzone.smart"), QColor::fromRgbF(0.44f, 0.92f, 0.68f)};
    case DropPresetZone::downscale50: break;
    }
    return {"arrow.down.right.and.arrow.up.left", QStringLiteral("50% ↓"), KitPalette::current().amber};
}

// Both fonts are used by sizeHint and by paintEvent, so the measured height and the painted rows
// agree.
QFont titleFont() { return kitFont(12, Weight::heavy); }
QFont subtitleFont() { return kitFont(9.5, Weight::medium); }

constexpr double iconSize = 16;
constexpr double rowSpacing = 4;
// The panel is 564 x 126. With the header, the card padded 12 and a bucket padded 11 above and
// below, the shelf would need about 136; padded 10 and 6 instead, it fits the panel.
constexpr QMarginsF bucketPadding(6, 6, 6, 6);
constexpr int shelfVerticalPadding = 10;
// Room round a bucket's resting shape for the shape it grows to while targeted.
constexpr QMarginsF growthRoom(3, 2, 3, 2);

} // namespace

// The accent is cached once; the title goes into the accessible name, and the "bucket:" object
// name carries the zone's raw value. The policy is expanding in width and fixed in height, so the
// four buckets share the row and take their height from sizeHint.
PresetDropBucket::PresetDropBucket(DropPresetZone zone, QWidget* parent)
    : QWidget(parent), zone_(zone), accent_(lookOf(zone).accent) {
    setObjectName(QStringLiteral("bucket:") + rawValueText(zone));
    setAccessibleName(lookOf(zone).title);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Returns early when nothing changes, since the shelf calls this on every bucket at each change
// and only a real change needs a repaint.
void PresetDropBucket::setTargeted(bool targeted) {
    if (targeted_ == targeted) return;
    targeted_ = targeted;
    update();
}

// Adds up the rows paintEvent draws from top to bottom, rounding each text height up just as paint
// advances y. The fixed parts are 2 + 6 + 16 + 4 + 4 + 6 + 2 = 40, plus the two text heights.
// minimumSizeHint returns the same size, so 80 is also the least width.
QSize PresetDropBucket::sizeHint() const {
    const double height = growthRoom.top() + bucketPadding.top() + iconSize + rowSpacing +
                          std::ceil(QFontMetricsF(titleFont()).height()) + rowSpacing +
                          std::ceil(QFontMetricsF(subtitleFont()).height()) + bucketPadding.bottom() +
                          growthRoom.bottom();
    return {80, int(std::ceil(height))};
}

void PresetDropBucket::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape at rest; the margin outside it stays free for the targeted growth.
    const QRectF resting = QRectF(rect()).marginsRemoved(growthRoom);
    // Translating to the centre, scaling and translating back makes the bucket grow evenly on
    // every side instead of away from its top-left corner.
    if (targeted_) {
        painter.translate(resting.center());
        painter.scale(targetedScale, targetedScale);
        painter.translate(-resting.center());
    }
    const KitPalette& palette = KitPalette::current();
    const BucketLook look = lookOf(zone_);
    // Targeted: a solid accent fill with a 2-wide outline. At rest: a faint white fill with a
    // dashed outline in the accent at 32 per cent.
    if (targeted_) {
        painter.fillPath(roundedRectPath(resting, bucketRadius), accent_);
        strokeRoundedRectInside(painter, resting, bucketRadius, accent_, 2);
    } else {
        painter.fillPath(roundedRectPath(resting, bucketRadius), withOpacity(Qt::white, 0.055));
        strokeDashedRoundedRectInside(painter, resting, bucketRadius, withOpacity(accent_, 0.32), 1, 4, 3);
    }

    const QRectF content = resting.marginsRemoved(bucketPadding);
    double y = content.top();
    // On the solid accent fill the icon and texts turn black; at rest the icon takes the accent.
    const QColor iconColour = targeted_ ? QColor(Qt::black) : accent_;
    const QPixmap icon = kitSymbol(QString::fromLatin1(look.symbol), iconColour, int(iconSize), devicePixelRatioF());
    // The icon is centred horizontally at the top of the padded content.
    painter.drawPixmap(QPointF(content.center().x() - iconSize / 2, y), icon);
    y += iconSize + rowSpacing;

    const QFontMetricsF titleMetrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(targeted_ ? QColor(Qt::black) : palette.textPrimary);
    // The title is elided at the right to the content width, so a long localized title stays on
    // one line.
    painter.drawText(QRectF(content.left(), y, content.width(), titleMetrics.height()), Qt::AlignCenter,
                     titleMetrics.elidedText(look.title, Qt::ElideRight, content.width()));
    // Advances by the rounded-up height, matching the sum in sizeHint.
    y += std::ceil(titleMetrics.height()) + rowSpacing;

    const QFontMetricsF subtitleMetrics(subtitleFont());
    painter.setFont(subtitleFont());
    painter.setPen(targeted_ ? withOpacity(Qt::black, 0.75) : palette.textSecondary);
    painter.drawText(QRectF(content.left(), y, content.width(), subtitleMetrics.height()), Qt::AlignCenter,
                     subtitleMetrics.elidedText(subtitle(zone_), Qt::ElideRight, content.width()));
}

// Returning without accepting leaves the event ignored, so this drag gets no highlight and no drop
// here.
void PresetDropBucket::dragEnterEvent(QDragEnterEvent* event) {
    // Only local files are taken, as on every drop target of the app; a web address passes by.
    if (droppedFileURLs(*event->mimeData()).isEmpty()) return;
    event->acceptProposedAction();
    emit targetChanged(true);
}

// The shelf clears its hovered zone only if this bucket is still the hovered one.
void PresetDropBucket::dragLeaveEvent(QDragLeaveEvent*) { emit targetChanged(false); }

// Clears the highlight first, whatever the drop holds, then reads the URLs again and accepts only
// when there are files.
void PresetDropBucket::dropEvent(QDropEvent* event) {
    emit targetChanged(false);
    const QList<QUrl> urls = droppedFileURLs(*event->mimeData());
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    emit dropped(urls);
}

// The callbacks may be empty, as in the probe built by fittedHeight, so each one is checked before
// it is called.
FloatingDropShelfView::FloatingDropShelfView(DropShelfCallbacks callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("dropShelf"));
    const KitPalette& palette = KitPalette::current();

    auto* column = new QVBoxLayout(this);
    // 14 at the sides and shelfVerticalPadding above and below, the figure the panel-height note
    // above is based on.
    column->setContentsMargins(14, shelfVerticalPadding, 14, shelfVerticalPadding);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    header->setSpacing(8);
    KitFace title = KitFace::label(localized(u"dropzone.header"), kitFont(11, Weight::bold), palette.textPrimary);
    title.symbol = QStringLiteral("arrow.down.right.and.arrow.up.left");
    title.symbolSize = 10.5;
    title.symbolColour = palette.emerald;
    title.spacing = 6;
    header->addWidget(new KitPill(title, this));
    header->addStretch(1);
    // The hint is marked shrinkable, unlike the title pill and the close button beside it.
    auto* hint = new KitPill(KitFace::label(localized(u"dropzone.hint"), kitFont(10), palette.textSecondary), this);
    hint->setShrinkable(true);
    header->addWidget(hint);
    KitFace closeFace = KitFace::glyph(QStringLiteral("xmark"), 9.5, palette.textSecondary);
    closeFace.shape = FaceShape::circle;
    closeFace.fill = withOpacity(Qt::white, 0.08);
    closeFace.fixedSize = QSizeF(20, 20);
    auto* close = new KitButton(closeFace, this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setHelp(localized(u"action.close"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (callbacks_.onClose) callbacks_.onClose();
    });
    header->addWidget(close);
    column->addLayout(header);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The order of this list is the buckets' order from left to right.
    for (DropPresetZone zone : {DropPresetZone::fit10MB, DropPresetZone::movToMP4, DropPresetZone::smartShrink,
                                DropPresetZone::downscale50}) {
        auto* bucket = new PresetDropBucket(zone, this);
        connect(bucket, &PresetDropBucket::targetChanged, this,
                [this, bucket](bool targeted) { targetChanged(bucket, targeted); });
        // zone is captured by value, so each bucket's drop reports its own preset to onDrop.
        connect(bucket, &PresetDropBucket::dropped, this, [this, zone](const QList<QUrl>& urls) {
            if (callbacks_.onDrop) callbacks_.onDrop(urls, zone);
        });
        buckets_.append(bucket);
        // Equal stretch gives every bucket the same share of the row's width.
        row->addWidget(bucket, 1);
    }
    column->addLayout(row);
}

// A late leave of the bucket a drag just left must not clear the next one's highlight.
void FloatingDropShelfView::targetChanged(PresetDropBucket* bucket, bool targeted) {
    // Example: a drag moves from fit10MB onto movToMP4 and the enter of movToMP4 arrives first.
    // The hovered zone becomes movToMP4, and the later leave of fit10MB no longer matches, so it
    // changes nothing.
    if (targeted)
        hoveredZone_ = bucket->zone();
    else if (hoveredZone_ == bucket->zone())
        hoveredZone_.reset();
    // Every bucket is set from the single hovered zone, so at most one bucket is targeted at a
    // time.
    for (PresetDropBucket* each : buckets_) each->setTargeted(hoveredZone_ == each->zone());
}

// Draws the shelf card: the canvas colour at 92 per cent, with a 1.2-wide border that runs from
// white at 24 per cent to emerald at 45 per cent.
void FloatingDropShelfView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const KitPalette& palette = KitPalette::current();
    paintGradientBorderCard(painter, rect(), shelfRadius, withOpacity(palette.canvas, 0.92), withOpacity(Qt::white, 0.24),
                            withOpacity(palette.emerald, 0.45), 1.2);
}

// Built with the shelf's radius and padding, so the window's shadow or mask fits the painted card.
DropShelfPanel::DropShelfPanel() : FloatingPanel<DropShelfSurface>(shelfRadius, shelfPadding) {
    setObjectName(QStringLiteral("dropShelfPanel"));
    setWindowTitle(QStringLiteral("Tamsio drop shelf"));
}

// Lays out a probe view with no callbacks and no parent, and adds the panel padding above and
// below to its layout's minimum height. The result is never less than panelHeight. Example: a
// layout minimum of 100 gives 100 + 12 = 112, and the larger of 112 and panelHeight is returned.
int DropShelfPanel::fittedHeight() const {
    FloatingDropShelfView probe({});
    return std::max(DropShelfRules::panelHeight, probe.layout()->minimumSize().height() + 2 * shelfPadding);
}

// setContent swaps in the new view and lets the old one go later.
void DropShelfPanel::setShelf(DropShelfCallbacks callbacks) { setContent(new FloatingDropShelfView(std::move(callbacks))); }

} // namespace TamsioMac
