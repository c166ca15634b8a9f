/*
 * Builds the main window's centre and its status bar: a notice banner, a stack that shows either
 * an empty drop canvas or the queue page, and a row of automation pills. The queue page is a queue
 * bar above a scrolling gallery of cards. Each view reads MacAppState and rebuilds its KitFace
 * faces in refresh(), which runs from its constructor, from state signals and from
 * KitAppearance::changed, because faces hold colours taken from the palette at build time.
 * GalleryGrid keeps one card per item id, makes new cards a few per event-loop turn, places them
 * by hand in centred columns and paints their shadows itself beneath them. After start, a timer
 * draws the queue page and sample cards out of sight.
 */
#include "TamsioMac/Views/MainStage.h"

#include "TamsioMac/App/BackgroundWork.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/PathContainment.h"
#include "TamsioMac/App/WorkspacePresentation.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Views/GalleryMediaCard.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/Kit/KitPalette.h"

#include <QEasingCurve>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <qdrawutil.h>

#include <cmath>

namespace TamsioMac {

namespace {

// The horizontal margin shared by the banner, the queue bar and the gallery, so their edges line
// up. The grid takes it off both sides before asking for columns.
constexpr int sidePadding = 18;

// Straight-line interpolation of each channel, alpha included: t = 0 gives `from`, t = 1 gives
// `to`, and 0.5 the midpoint.
QColor blend(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t),
                            static_cast<float>(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// A white semibold label on an emerald capsule, with a "plus" symbol unless another is given. The
// fill is read from the current palette at call time, so callers rebuild it on an appearance
// change.
KitFace capsuleButtonFace(const QString& text, double fontSize, const QMarginsF& padding,
                          const QString& symbol = QStringLiteral("plus")) {
    KitFace face = KitFace::label(text, kitFont(fontSize, Weight::semibold), Qt::white);
    face.symbol = symbol;
    face.padding = padding;
    face.shape = FaceShape::capsule;
    face.fill = KitPalette::current().emerald;
    return face;
}

// A compact rounded-rect face with no fill set, used for text-only links and actions.
KitFace plainTextButtonFace(const QString& text, const QFont& font, const QColor& colour) {
    KitFace face = KitFace::label(text, font, colour);
    face.padding = QMarginsF(4, 3, 4, 3);
    face.shape = FaceShape::roundedRect;
    face.radius = 5;
    return face;
}

void followAppearance(QWidget* widget, const std::function<void()>& refresh) {
    // With `widget` as the context, Qt drops the connection when the widget is destroyed, so
    // `refresh` never runs on a deleted view.
    QObject::connect(&KitAppearance::instance(), &KitAppearance::changed, widget, refresh);
}

} // namespace

// ---- Banner

NoticeBanner::NoticeBanner(MacAppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("noticeBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    symbol_ = new KitPill(this);
    text_ = new KitPill(this);
    text_->setObjectName(QStringLiteral("noticeText"));
    text_->setShrinkable(true);
    close_ = new KitButton(this);
    close_->setObjectName(QStringLiteral("noticeCloseButton"));
    close_->setHelp(tr("Close"));
    row->addWidget(symbol_);
    row->addWidget(text_, 1);
    row->addWidget(close_);
    // Clearing the notice emits bannerNoticeChanged: this banner refreshes, and MainStage hides
    // the box that holds it.
    connect(close_, &QAbstractButton::clicked, this, [this] { state_.setBannerNotice(std::nullopt); });
    connect(&state_, &MacAppState::bannerNoticeChanged, this, &NoticeBanner::refresh);
    followAppearance(this, [this] { refresh(); });
    // The first faces are built here, before any signal has fired.
    refresh();
}

void NoticeBanner::refresh() {
    const KitPalette& palette = KitPalette::current();
    symbol_->setFace(KitFace::glyph(QStringLiteral("info.circle.fill"), 13, palette.emerald));
    // With no notice the text is empty, and MainStage keeps the banner hidden then.
    text_->setFace(KitFace::label(state_.bannerNotice().value_or(QString()), kitFont(12), palette.textPrimary));
    KitFace close = KitFace::glyph(QStringLiteral("xmark"), 10, palette.textSecondary);
    close.padding = QMarginsF(3, 3, 3, 3);
    close.shape = FaceShape::roundedRect;
    close.radius = 4;
    close_->setFace(close);
}

void NoticeBanner::paintEvent(QPaintEvent*) {
    const KitPalette& palette = KitPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill and the inside stroke share radius 10, so the one-pixel border lies on the fill's
    // edge.
    painter.fillPath(roundedRectPath(rect(), 10), palette.cardFill);
    strokeRoundedRectInside(painter, rect(), 10, withOpacity(palette.emerald, 0.35), 1);
}

// ---- Empty canvas

EmptyDropCanvas::EmptyDropCanvas(MacAppState& state, const WorkspaceActions& actions, QWidget* parent)
    : QWidget(parent), state_(state), actions_(actions) {
    setObjectName(QStringLiteral("emptyDropCanvas"));
    // The animation eases targetedness_ between 0 and 1 over 160 ms. Each step rebuilds the faces
    // and repaints the frame.
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(160);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        targetedness_ = value.toDouble();
        refresh();
        update();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);
    column->addStretch(1);

    badge_ = new KitPill(this);
    column->addWidget(badge_, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    title_ = new KitPill(this);
    subtitle_ = new KitPill(this);
    subtitle_->setShrinkable(true);
    texts->addWidget(title_, 0, Qt::AlignHCenter);
    texts->addWidget(subtitle_, 0, Qt::AlignHCenter);
    column->addLayout(texts);

    // One file dialog cannot pick files and folders at once: a button for each.
    auto* choose = new QHBoxLayout;
    choose->setSpacing(10);
    choose->addStretch(1);
    chooseButton_ = new KitButton(this);
    chooseButton_->setObjectName(QStringLiteral("chooseFilesButton"));
    connect(chooseButton_, &QAbstractButton::clicked, this, [this] { perform(actions_.pickFiles); });
    choose->addWidget(chooseButton_);
    chooseFolderButton_ = new KitButton(this);
    chooseFolderButton_->setObjectName(QStringLiteral("chooseFolderButton"));
    connect(chooseFolderButton_, &QAbstractButton::clicked, this, [this] { perform(actions_.pickFolder); });
    choose->addWidget(chooseFolderButton_);
    choose->addStretch(1);
    column->addLayout(choose);

    auto* samples = new QHBoxLayout;
    samples->setSpacing(12);
    samples->setContentsMargins(0, 2, 0, 0);
    samples->addStretch(1);
    tryPrefix_ = new KitPill(this);
    samples->addWidget(tryPrefix_);
    // Pointers to members, read through actions_ at click time, so a click runs whatever that
    // member of actions_ holds when clicked.
    const std::pair<const char*, std::function<void()> WorkspaceActions::*> links[] = {
        {"MOV", &WorkspaceActions::runSampleVideo},
        {"Retina PNG", &WorkspaceActions::runSampleScreenshot},
        {"PDF", &WorkspaceActions::runSamplePDF},
    };
    for (const auto& [title, action] : links) {
        // A dot goes before every link but the first: three links give two separators, as in MOV ·
        // Retina PNG · PDF.
        if (!sampleLinks_.isEmpty()) {
            auto* separator = new KitPill(this);
            separators_.append(separator);
            samples->addWidget(separator);
        }
        auto* link = new KitButton(this);
        // Spaces are dropped from the name, e.g. "sampleLink_RetinaPNG".
        link->setObjectName(QStringLiteral("sampleLink_") + QString::fromLatin1(title).remove(u' '));
        link->setText(QString::fromLatin1(title));
        connect(link, &QAbstractButton::clicked, this, [this, action] { perform(actions_.*action); });
        sampleLinks_.append(link);
        samples->addWidget(link);
    }
    samples->addStretch(1);
    column->addLayout(samples);
    column->addStretch(1);

    connect(&state_, &MacAppState::isGeneratingSampleChanged, this, &EmptyDropCanvas::refresh);
    followAppearance(this, [this] { refresh(); });
    refresh();
}

void EmptyDropCanvas::setDropTargeted(bool targeted) {
    // A repeated call with the same state leaves a running animation alone.
    if (targeted == targeted_) return;
    targeted_ = targeted;
    setProperty("dropTargeted", targeted);
    // Starting from the current value lets a reversal continue from where it is. For example,
    // leaving at 0.4 animates from 0.4 down to 0, not from 1.
    animation_->stop();
    animation_->setStartValue(targetedness_);
    animation_->setEndValue(targeted ? 1.0 : 0.0);
    animation_->start();
}

void EmptyDropCanvas::refresh() {
    const KitPalette& palette = KitPalette::current();
    // The symbol and the border style switch once, at the animation's midpoint, while the fill and
    // badge tint change gradually.
    const bool targetedLook = targetedness_ >= 0.5;

    KitFace badge = KitFace::glyph(targetedLook ? QStringLiteral("arrow.down.circle.fill")
                                                : QStringLiteral("square.and.arrow.down.on.square"),
                                   32, palette.emerald);
    badge.shape = FaceShape::circle;
    // The badge tint goes from 0.11 alpha at rest to 0.22 when fully targeted.
    badge.fill = withOpacity(palette.emerald, 0.11 + 0.11 * targetedness_);
    badge.fixedSize = QSizeF(82, 82);
    badge_->setFace(badge);

    title_->setFace(KitFace::label(localized(u"drop.title"), kitFont(20, Weight::semibold), palette.textPrimary));
    subtitle_->setFace(KitFace::label(localized(u"drop.subtitle_v2"), kitFont(13), palette.textSecondary));
    chooseButton_->setFace(capsuleButtonFace(localized(u"drop.choose_files"), 13, QMarginsF(20, 9, 20, 9)));
    chooseFolderButton_->setFace(capsuleButtonFace(localized(u"drop.choose_folder"), 13, QMarginsF(20, 9, 20, 9),
                                                   QStringLiteral("folder.fill")));
    tryPrefix_->setFace(KitFace::label(localized(u"sample.try_prefix"), kitFont(11.5), palette.textSecondary));
    for (KitPill* separator : separators_)
        separator->setFace(KitFace::label(QStringLiteral("·"), kitFont(13), withOpacity(palette.textSecondary, 0.5)));
    // Sample links are disabled while a sample is being generated. This method runs again on
    // isGeneratingSampleChanged, so they come back afterwards.
    const bool generating = state_.isGeneratingSample();
    for (KitButton* link : sampleLinks_) {
        // Each link's text, set once in the constructor, supplies its label.
        link->setFace(plainTextButtonFace(link->text(), kitFont(11.5, Weight::semibold), palette.emerald));
        link->setEnabled(!generating);
    }
}

void EmptyDropCanvas::paintEvent(QPaintEvent*) {
    const KitPalette& palette = KitPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 20-pixel inset matches the layout's margins, so the drawn frame surrounds the content.
    const QRectF area = QRectF(rect()).adjusted(20, 20, -20, -20);
    constexpr double radius = 18;
    painter.fillPath(roundedRectPath(area, radius),
                     blend(palette.cardFill, withOpacity(palette.emerald, 0.07), targetedness_));
    // Past the midpoint, a solid 2-pixel emerald border fades in with targetedness_. Below it, the
    // dashed 1-pixel border uses 6-pixel dashes and 5-pixel gaps.
    if (targetedness_ >= 0.5) {
        strokeRoundedRectInside(painter, area, radius, withOpacity(palette.emerald, targetedness_), 2);
    } else {
        strokeDashedRoundedRectInside(painter, area, radius, palette.borderStrong, 1, 6, 5);
    }
}

// ---- Gallery

namespace {

// After start, the window shows before the cards are rehearsed.
constexpr std::chrono::milliseconds rehearsalDelay{250};

// Draws `widget` into a picture that is thrown away: what it loads on its first drawing (fonts,
// symbols, shared pictures) is then ready for its first showing.
void drawUnseen(QWidget& widget) {
    const qreal ratio = widget.devicePixelRatioF();
    // The image is made at the widget's device pixel ratio, so the drawing loads pictures at the
    // resolution the screen will use.
    QImage canvas(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    widget.render(&canvas);
}

// A card of each kind of file in each state that draws differently: waiting, running with its
// ring, finished with its sizes, chips and buttons, and a failure's message.
QList<CompressionTaskItem> rehearsalItems() {
    // Four kinds times three states gives twelve items, plus one failure, for thirteen in all.
    QList<CompressionTaskItem> items;
    const QString folder = QDir::tempPath();
    const struct {
        MediaKind kind;
        const char* name;
        const char* output;
    } kinds[] = {{MediaKind::image, "photo.jpg", "photo_vesk.jpg"},
                 {MediaKind::video, "recording.mov", "recording_vesk.mp4"},
                 {MediaKind::pdf, "document.pdf", "document_vesk.pdf"},
                 {MediaKind::audio, "voice.wav", "voice_vesk.m4a"}};
    for (const auto& [kind, name, output] : kinds) {
        CompressionTaskItem running;
        running.mediaKind = kind;
        running.fileName = QString::fromLatin1(name);
        running.sourceURL = QUrl::fromLocalFile(folder + QLatin1Char('/') + running.fileName);
        running.originalSizeBytes = 12'345'678;
        running.status = CompressionTaskItem::Status::running(0.5);
        CompressionTaskItem queued = running;
        queued.status = CompressionTaskItem::Status::queued();
        CompressionTaskItem finished = running;
        finished.status = CompressionTaskItem::Status::completed();
        finished.outputURL = QUrl::fromLocalFile(folder + QLatin1Char('/') + QLatin1String(output));
        finished.compressedSizeBytes = 3'456'789;
        items << queued << running << finished;
    }
    // The failure is a copy of the first item, the waiting image.
    CompressionTaskItem failed = items.first();
    failed.status = CompressionTaskItem::Status::failed(QStringLiteral("failure.unreadable"));
    items << failed;
    return items;
}

} // namespace

GalleryGrid::GalleryGrid(MacAppState& state, const WorkspaceActions& actions, QWidget* parent)
    : QWidget(parent), state_(state), actions_(actions) {
    setObjectName(QStringLiteral("galleryGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&state_, &MacAppState::itemsChanged, this, &GalleryGrid::refresh);
    connect(&state_, &MacAppState::thumbnailsChanged, this, &GalleryGrid::refresh);
    refresh();
}

void GalleryGrid::rehearseCard(qsizetype sample) {
    // Built once and kept for the whole chain of calls.
    static const QList<CompressionTaskItem> samples = rehearsalItems();
    // Each sample at the width of the cards with the gallery's scroll bar and without it.
    if (sample >= 2 * samples.size()) return;
    const qreal ratio = devicePixelRatioF();
    // The shadow is rebuilt when none exists yet or the device pixel ratio has changed, for
    // instance after the window moves to a screen of another scale.
    if (cardShadow_.picture.isNull() || cardShadow_.picture.devicePixelRatio() != ratio)
        cardShadow_ = GalleryMediaCard::shadow(ratio);
    {
        // The card lives only in this block, so one rehearsal card exists at a time and it is gone
        // before the next is scheduled.
        GalleryMediaCard card(actions_);
        // The card is never shown as a window of its own.
        card.setAttribute(Qt::WA_DontShowOnScreen);
        card.setItem(samples[sample / 2], QImage(), appTemporaryDirectory());
        const int scrollBar = sample % 2 == 0 ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        card.resize(cardWidth(width() - scrollBar), GalleryMediaCard::cardHeight);
        drawUnseen(card);
    }
    // One card per event-loop turn keeps the window responsive while the chain runs.
    QTimer::singleShot(0, this, [this, sample] { rehearseCard(sample + 1); });
}

QList<GalleryMediaCard*> GalleryGrid::cards() const {
    QList<GalleryMediaCard*> list;
    for (const QUuid& id : order_)
        if (GalleryMediaCard* card = cards_.value(id)) list.append(card);
    return list;
}

void GalleryGrid::refresh() {
    const QString temporaryDirectory = appTemporaryDirectory();
    // Cards still wanted move from cards_ into `kept`. Whatever remains in cards_ after the loop
    // belongs to items no longer in the state.
    QHash<QUuid, GalleryMediaCard*> kept;
    order_.clear();
    for (const CompressionTaskItem& item : state_.items()) {
        // Every item gets a place in order_, even one whose card is not made yet, so later cards
        // keep their slots.
        order_.append(item.id);
        GalleryMediaCard* card = cards_.take(item.id);
        if (!card) {
            // New items get their cards over a few turns of the event loop, however many changes
            // come in one turn: the forty of a large drop, made at once, would hold the window for
            // several frames.
            if (cardsMadeThisTurn_ == cardsMadePerTurn) continue;
            ++cardsMadeThisTurn_;
            card = new GalleryMediaCard(actions_, this);
            card->show();
            // Only one follow-up is queued per turn. It resets the count and refreshes, which
            // makes the next batch and queues another follow-up if items are still waiting.
            if (!nextTurnDue_) {
                nextTurnDue_ = true;
                QTimer::singleShot(0, this, [this] {
                    nextTurnDue_ = false;
                    cardsMadeThisTurn_ = 0;
                    refresh();
                });
            }
        }
        // Existing cards are updated too, so status, progress and thumbnail changes reach them.
        card->setItem(item, state_.thumbnails().value(item.id), temporaryDirectory);
        kept.insert(item.id, card);
    }
    // The grid paints the shadows, so the areas of deleted cards are repainted to clear theirs.
    for (const GalleryMediaCard* gone : std::as_const(cards_)) repaintAround(gone->geometry());
    qDeleteAll(cards_);
    cards_ = std::move(kept);
    // The grid's height follows the number of items alone: the window is laid out again only when
    // that changes, not for every picture or progress step.
    if (order_.size() != laidOutItems_) {
        laidOutItems_ = order_.size();
        updateGeometry();
    }
    place();
}

int GalleryGrid::heightForWidth(int width) const {
    const auto columns = WorkspacePresentation::galleryColumns(width - 2 * sidePadding);
    // Rows are the item count divided by the column count, rounded up. For example, five items in
    // three columns give two rows: two card heights, one spacing and 16.
    const qsizetype rows = (order_.size() + columns.count - 1) / columns.count;
    // An empty grid still asks for 16 pixels.
    if (rows == 0) return 16;
    return static_cast<int>(rows * GalleryMediaCard::cardHeight +
                            (rows - 1) * WorkspacePresentation::gallerySpacing + 16);
}

// 600 is only a nominal width. The actual height follows heightForWidth at the width the grid is
// given.
QSize GalleryGrid::sizeHint() const { return {600, heightForWidth(600)}; }

void GalleryGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    if (cardShadow_.picture.isNull() || cardShadow_.picture.devicePixelRatio() != ratio)
        cardShadow_ = GalleryMediaCard::shadow(ratio);
    const int reach = GalleryMediaCard::shadowMargin;
    // In the items' order, so that where two shadows meet they always blend the same.
    for (const QUuid& id : std::as_const(order_)) {
        const GalleryMediaCard* card = cards_.value(id);
        if (!card) continue;
        const QRect shadowArea = card->geometry().adjusted(-reach, -reach, reach, reach);
        if (card->isVisible() && event->rect().intersects(shadowArea))
            qDrawBorderPixmap(&painter, shadowArea, cardShadow_.corners, cardShadow_.picture);
    }
}

void GalleryGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

int GalleryGrid::cardWidth(int gridWidth) {
    // Whole pixels, the same for every card: cards of one size share their pictures (the
    // placeholder, the outline), where widths rounded apart by their places would need two of each.
    return static_cast<int>(WorkspacePresentation::galleryColumns(gridWidth - 2 * sidePadding).width);
}

void GalleryGrid::place() {
    const double available = width() - 2 * sidePadding;
    const auto columns = WorkspacePresentation::galleryColumns(available);
    const int spacing = static_cast<int>(WorkspacePresentation::gallerySpacing);
    const int cardWidth = GalleryGrid::cardWidth(width());
    const int used = columns.count * cardWidth + (columns.count - 1) * spacing;
    // The left edge centres the used width in the available width. For example, 664 available and
    // 650 used give 18 + 7 = 25.
    const int left = static_cast<int>(std::lround(sidePadding + (available - used) / 2)); // the grid is centred
    for (qsizetype i = 0; i < order_.size(); ++i) {
        GalleryMediaCard* card = cards_.value(order_[i]);
        if (!card) continue; // made in a later turn
        // Row-major order. For example, with three columns, item 4 goes to row 1, column 1.
        const qsizetype row = i / columns.count;
        const qsizetype column = i % columns.count;
        const QRect area(static_cast<int>(left + column * (cardWidth + spacing)),
                         static_cast<int>(row * (GalleryMediaCard::cardHeight + spacing)), cardWidth,
                         GalleryMediaCard::cardHeight);
        // Cards already in place are left alone and cause no repaint.
        if (card->geometry() == area) continue;
        // The old and new shadow areas are both repainted, so the shadow the grid draws follows
        // the card.
        repaintAround(card->geometry());
        card->setGeometry(area);
        repaintAround(area);
    }
}

void GalleryGrid::repaintAround(const QRect& cardArea) {
    const int reach = GalleryMediaCard::shadowMargin;
    // Card shadows spread shadowMargin pixels beyond each card's edge.
    update(cardArea.adjusted(-reach, -reach, reach, reach));
}

// ---- Queue bar

QueueBar::QueueBar(MacAppState& state, const WorkspaceActions& actions, QWidget* parent)
    : QWidget(parent), state_(state), actions_(actions) {
    setObjectName(QStringLiteral("queueBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sidePadding, 12, sidePadding, 0);
    row->setSpacing(10);
    title_ = new KitPill(this);
    title_->setObjectName(QStringLiteral("queueTitle"));
    saved_ = new KitPill(this);
    saved_->setObjectName(QStringLiteral("queueSaved"));
    stop_ = new KitButton(this);
    stop_->setObjectName(QStringLiteral("stopButton"));
    clear_ = new KitButton(this);
    clear_->setObjectName(QStringLiteral("clearCompletedButton"));
    add_ = new KitButton(this);
    add_->setObjectName(QStringLiteral("addMoreButton"));
    addFolder_ = new KitButton(this);
    addFolder_->setObjectName(QStringLiteral("addFolderButton"));
    row->addWidget(title_);
    row->addWidget(saved_);
    row->addStretch(1);
    row->addWidget(stop_);
    row->addWidget(clear_);
    row->addWidget(add_);
    row->addWidget(addFolder_);
    // Each button forwards to its action through perform.
    connect(stop_, &QAbstractButton::clicked, this, [this] { perform(actions_.cancelQueue); });
    connect(clear_, &QAbstractButton::clicked, this, [this] { perform(actions_.clearCompleted); });
    connect(add_, &QAbstractButton::clicked, this, [this] { perform(actions_.pickFiles); });
    connect(addFolder_, &QAbstractButton::clicked, this, [this] { perform(actions_.pickFolder); });
    connect(&state_, &MacAppState::itemsChanged, this, &QueueBar::refresh);
    connect(&state_, &MacAppState::isProcessingQueueChanged, this, &QueueBar::refresh);
    followAppearance(this, [this] { refresh(); });
    refresh();
}

void QueueBar::refresh() {
    const KitPalette& palette = KitPalette::current();
    const QList<CompressionTaskItem>& items = state_.items();
    title_->setFace(KitFace::label(WorkspacePresentation::queueTitle(items.size()), kitFont(13, Weight::semibold),
                                   palette.textPrimary));
    const std::optional<QString> saved = WorkspacePresentation::sessionSavedText(state_.sessionSavedBytes());
    // The saved pill is hidden when there is nothing to show. Its face is still rebuilt, with
    // empty text.
    saved_->setVisible(saved.has_value());
    // 11.5 rounds to a 12-pixel font in kitFont.
    saved_->setFace(KitFace::label(saved.value_or(QString()), kitFont(11.5, Weight::bold, true), palette.emerald));
    stop_->setFace(plainTextButtonFace(localized(u"action.stop"), kitFont(12, Weight::semibold), palette.coral));
    // Stop shows only while the queue is processing, and Clear only once at least one item has
    // completed.
    stop_->setVisible(state_.isProcessingQueue());
    clear_->setFace(plainTextButtonFace(localized(u"action.clear_completed"), kitFont(12, Weight::medium),
                                        palette.textSecondary));
    clear_->setVisible(state_.completedCount() >= 1);
    add_->setFace(capsuleButtonFace(localized(u"drop.add_more"), 12, QMarginsF(12, 5, 12, 5)));
    addFolder_->setFace(
        capsuleButtonFace(localized(u"drop.add_folder"), 12, QMarginsF(12, 5, 12, 5), QStringLiteral("folder.fill")));
}

// ---- Stage

MainStage::MainStage(MacAppState& state, const WorkspaceActions& actions, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("mainStage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The box holds the banner's margins too, so hiding it while there is no notice removes that
    // space as well.
    bannerBox_ = new QWidget(this);
    auto* bannerMargins = new QVBoxLayout(bannerBox_);
    bannerMargins->setContentsMargins(sidePadding, 12, sidePadding, 0);
    bannerMargins->addWidget(new NoticeBanner(state, bannerBox_));
    column->addWidget(bannerBox_);

    pages_ = new QStackedWidget(this);
    canvas_ = new EmptyDropCanvas(state, actions, pages_);
    pages_->addWidget(canvas_);

    queuePage_ = new QWidget(pages_);
    auto* queueColumn = new QVBoxLayout(queuePage_);
    queueColumn->setContentsMargins(0, 0, 0, 0);
    queueColumn->setSpacing(12);
    queueColumn->addWidget(new QueueBar(state, actions, queuePage_));
    auto* scroll = new QScrollArea(queuePage_);
    galleryScroll_ = scroll;
    scroll->setObjectName(QStringLiteral("galleryScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The grid is resized to the viewport's width. With the horizontal bar off, it only scrolls
    // vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gallery_ = new GalleryGrid(state, actions, scroll);
    scroll->setWidget(gallery_);
    // The canvas colour shows through; a scroll area otherwise fills itself with the Qt palette's.
    scroll->viewport()->setAutoFillBackground(false);
    gallery_->setAutoFillBackground(false);
    queueColumn->addWidget(scroll, 1);
    pages_->addWidget(queuePage_);
    column->addWidget(pages_, 1);

    connect(&state_, &MacAppState::bannerNoticeChanged, this, &MainStage::refresh);
    connect(&state_, &MacAppState::itemsChanged, this, &MainStage::refresh);
    refresh();
    // The queue page and sample cards drawn once, unseen, while the window is idle after start:
    // the first showing of the gallery then finds its fonts, symbols and pictures ready.
    QTimer::singleShot(rehearsalDelay, this, [this] {
        if (!queuePage_->isVisible()) {
            // A hidden page keeps the size it was made with; the cards are rehearsed at the size
            // the page will show them.
            queuePage_->resize(pages_->size());
            drawUnseen(*queuePage_);
        }
        startThreadsAhead(GalleryMediaCard::facePainters());
        // The painter's threads too, made by this thread so they have its priority.
        startThreadsAhead(*QThreadPool::globalInstance(), ThreadPriority::window);
        // This starts the one-card-per-turn chain through all the rehearsal samples.
        gallery_->rehearseCard(0);
    });
}

void MainStage::refresh() {
    bannerBox_->setVisible(state_.bannerNotice().has_value());
    // An empty item list shows the drop canvas; any item shows the queue page.
    pages_->setCurrentWidget(state_.items().isEmpty() ? static_cast<QWidget*>(canvas_) : queuePage_);
    // The scroll area takes the keyboard for scrolling; it reads out like the queue's title.
    galleryScroll_->setAccessibleName(WorkspacePresentation::queueTitle(state_.items().size()));
}

// ---- Status bar

AutomationStatusBar::AutomationStatusBar(MacAppState& state, const WorkspaceActions& actions, QWidget* parent)
    : QWidget(parent), state_(state), actions_(actions) {
    setObjectName(QStringLiteral("statusBar"));
    // The fixed height keeps the bar the same whatever the pills' fonts.
    setFixedHeight(34);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    screenPill_ = new KitButton(this);
    screenPill_->setObjectName(QStringLiteral("screenPill"));
    clipboardPill_ = new KitButton(this);
    clipboardPill_->setObjectName(QStringLiteral("clipboardPill"));
    mcpPill_ = new KitButton(this);
    mcpPill_->setObjectName(QStringLiteral("mcpPill"));
    row->addWidget(screenPill_);
    row->addWidget(clipboardPill_);
    row->addWidget(mcpPill_);
    row->addStretch(1);
    // Each pill opens settings at its own tab.
    const std::pair<KitButton*, SettingsTab> tabs[] = {{screenPill_, SettingsTab::screenAndFolders},
                                                       {clipboardPill_, SettingsTab::clipboard},
                                                       {mcpPill_, SettingsTab::mcpAndCLI}};
    for (const auto& [pill, tab] : tabs)
        connect(pill, &QAbstractButton::clicked, this, [this, tab] { perform(actions_.openSettingsAtTab, tab); });
    connect(&state_, &MacAppState::isScreenRecordingAutoShrinkEnabledChanged, this, &AutomationStatusBar::refresh);
    connect(&state_, &MacAppState::isClipboardAutoMonitorEnabledChanged, this, &AutomationStatusBar::refresh);
    followAppearance(this, [this] { refresh(); });
    refresh();
}

void AutomationStatusBar::refresh() {
    const KitPalette& palette = KitPalette::current();
    // Pills without an icon show a small dot for their state, emerald when on and faded when off.
    // A pill with an icon always shows it in emerald. An active pill gets semibold primary text on
    // an emeraldDim capsule; an inactive one has a transparent fill.
    const auto pillFace = [&palette](bool active, const QString& icon, const QString& label) {
        KitFace face = KitFace::label(label, kitFont(11, active ? Weight::semibold : Weight::regular),
                                      active ? palette.textPrimary : palette.textSecondary);
        if (icon.isEmpty()) {
            face.symbol = QStringLiteral("circle.fill");
            face.symbolSize = 6.5;
            face.symbolColour = active ? palette.emerald : withOpacity(palette.textSecondary, 0.45);
        } else {
            face.symbol = icon;
            face.symbolSize = 10;
            face.symbolColour = palette.emerald;
        }
        face.padding = QMarginsF(8, 3, 8, 3);
        face.shape = FaceShape::capsule;
        face.fill = active ? palette.emeraldDim : QColor(Qt::transparent);
        return face;
    };

    std::optional<QString> folderName;
    if (const std::optional<QUrl> folder = state_.watchFolder().folderURL(WatchSlot::screenCaptures))
        folderName = QFileInfo(QDir::cleanPath(folder->path())).fileName();
    const bool screenOn = state_.isScreenRecordingAutoShrinkEnabled();
    screenPill_->setFace(pillFace(screenOn, {}, WorkspacePresentation::screenPillLabel(screenOn, folderName)));
    const bool clipboardOn = state_.isClipboardAutoMonitorEnabled();
    clipboardPill_->setFace(pillFace(clipboardOn, {}, localized(u"status.bar.clipboard")));
    // The MCP pill is passed as inactive, so it always has regular weight, secondary text and no
    // fill.
    mcpPill_->setFace(pillFace(false, QStringLiteral("sparkles"), QStringLiteral("MCP & CLI")));
}

void AutomationStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The translucent surface colour paints the bar in place of a blurred material.
    painter.fillRect(rect(), KitPalette::current().material());
}

} // namespace TamsioMac
