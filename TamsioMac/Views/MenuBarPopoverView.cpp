/*
 * Builds the menu-bar pop-up: a frameless, always-on-top tool window with a header, a drop card,
 * quick-mode pills, three automation switches, the recent items and a footer of window actions.
 * The constructor creates each control once; refresh repaints their faces from the current palette
 * and state, then fixes the height to the layout's size hint. State and appearance signals refresh
 * only while the pop-up is visible. Controls call the MenuBarPopoverActions callbacks, and the
 * window-level ones close the pop-up first. It closes on Escape, on deactivation towards another
 * window of the app, or on a desktop click reported through leftButtonReleasedOnDesktop, where
 * dragStartedOnDesktop keeps a drag's final release from counting as such a click.
 */
#include "TamsioMac/Views/MenuBarPopoverView.h"

#include "TamsioMac/App/DropCollection.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/MenuBarPopoverModel.h"
#include "TamsioMac/App/WorkspacePresentation.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Views/Kit/KitControls.h"
#include "TamsioMac/Views/Kit/KitIcons.h"
#include "TamsioMac/Views/Kit/KitPalette.h"
#include "TamsioMac/Views/WorkspaceActions.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace TamsioMac {

namespace {

// rootPadding is both the pop-up's margin and what the drop card's width hint subtracts from
// popoverWidth, once per side.
constexpr int rootPadding = 14;
constexpr int rootSpacing = 12;
constexpr double dropCardRadius = 13;
constexpr double dropCardLineWidth = 1.2;
constexpr double dropCardDashOn = 5;
constexpr double dropCardDashOff = 4;
constexpr int dropCardPadding = 16;
constexpr int dropCardSpacing = 6;
constexpr double automationRadius = 11;
// The thumbnail size also sets the recent row's left margin and minimum height, and twice it
// bounds the drag pixmap.
constexpr QSize thumbnailSize(34, 24);
constexpr double thumbnailRadius = 5;

// The faint fill of an empty thumbnail and of the footer's separator: a trace of the text colour,
// which reads as the same faint white on the dark canvas and stays visible on the light one.
QColor faintFill() { return withOpacity(KitPalette::current().textPrimary, 0.08); }

// Lines of the drop card, top to bottom.
KitFace dropSymbolFace(bool targeted) {
    // The symbol switches to the filled arrow while a file drag is over the card. sizeHint
    // measures the untargeted symbol; both glyphs are drawn at size 20.
    const KitPalette& palette = KitPalette::current();
    return KitFace::glyph(targeted ? QStringLiteral("arrow.down.circle.fill") : QStringLiteral("square.and.arrow.down"),
                          20, palette.emerald);
}
KitFace dropHintFace() {
    return KitFace::label(localized(u"menubar.drop_hint"), kitFont(11.5, Weight::bold), KitPalette::current().textPrimary);
}
KitFace dropSubFace() {
    return KitFace::label(localized(u"menubar.drop_sub"), kitFont(10), KitPalette::current().textSecondary);
}

// Two pixels of padding on each side around every footer label and the folder button.
KitFace footerFace(const QString& text, double size, Weight weight, const QColor& colour) {
    KitFace face = KitFace::label(text, kitFont(size, weight), colour);
    face.padding = QMarginsF(2, 2, 2, 2);
    return face;
}

// A full-width line one pixel high in the faint fill.
class FaintSeparator final : public QWidget {
public:
    // The fixed one-pixel height makes this a line; the layout gives it the full width.
    explicit FaintSeparator(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), faintFill()); }
};

} // namespace

// The four window-level callbacks are moved in as given; the rest call MacAppState directly. The
// lambdas hold `state` by reference, so the state must outlive the returned actions.
MenuBarPopoverActions MenuBarPopoverActions::forState(MacAppState& state, std::function<void()> openMainWindow,
                                                      std::function<void()> openSettings,
                                                      std::function<void()> toggleDropShelf, std::function<void()> quit) {
    MenuBarPopoverActions actions;
    actions.openMainWindow = std::move(openMainWindow);
    actions.openSettings = std::move(openSettings);
    actions.toggleDropShelf = std::move(toggleDropShelf);
    actions.quit = std::move(quit);
    // Every file of one drop reaches the intake in one call.
    actions.enqueueDroppedURLs = [&state](const QList<QUrl>& urls) { state.enqueueURLs(urls); };
    actions.pickFiles = [&state] { state.pickFilesInteractively(); };
    actions.pickFolder = [&state] { state.pickFolderInteractively(); };
    actions.setScreenRecordingAutoShrinkEnabled = [&state](bool enabled) {
        state.setScreenRecordingAutoShrinkEnabled(enabled);
    };
    actions.setClipboardAutoMonitorEnabled = [&state](bool enabled) { state.setClipboardAutoMonitorEnabled(enabled); };
    return actions;
}

// The drop card ---------------------------------------------------------------------------------

PopoverDropCard::PopoverDropCard(QWidget* parent) : KitButton(parent) {
    setObjectName(QStringLiteral("popoverDropCard"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    // Horizontally it takes the layout's width; vertically it keeps the height from sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(localized(u"menubar.drop_hint"));
    setAccessibleDescription(localized(u"menubar.drop_sub"));
}

QSize PopoverDropCard::sizeHint() const {
    // Three line heights, the two gaps between them and padding above and below. Example: lines of
    // 24, 16 and 14 give 54 + 2·6 + 2·16 = 98.
    const double height = dropSymbolFace(false).sizeHint().height() + dropHintFace().sizeHint().height() +
                          dropSubFace().sizeHint().height() + 2 * dropCardSpacing + 2 * dropCardPadding;
    // Rounded up so that a fractional line height never clips the bottom line.
    return {MenuBarPopoverView::popoverWidth - 2 * rootPadding, static_cast<int>(std::ceil(height))};
}

void PopoverDropCard::paintEvent(QPaintEvent*) {
    const KitPalette& palette = KitPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // A targeted card gets a 16% emerald fill and a solid emerald outline; otherwise the card fill
    // and a dashed 5-on, 4-off strong border.
    painter.fillPath(roundedRectPath(area, dropCardRadius),
                     dropTargeted_ ? withOpacity(palette.emerald, 0.16) : palette.cardFill);
    if (dropTargeted_)
        strokeRoundedRectInside(painter, area, dropCardRadius, palette.emerald, dropCardLineWidth);
    else
        strokeDashedRoundedRectInside(painter, area, dropCardRadius, palette.borderStrong, dropCardLineWidth,
                                      dropCardDashOn, dropCardDashOff);
    // The focus ring is drawn after the outline, so it lies over it.
    if (showsFocusRing()) paintFocusRing(painter, roundedRectPath(area, dropCardRadius));

    // The three lines, centred as one block.
    double y = dropCardPadding;
    // Each face is centred across the full width; y advances by the line's height plus the
    // spacing, and the gap after the last line goes unused, matching sizeHint's two gaps.
    for (KitFace face : {dropSymbolFace(dropTargeted_), dropHintFace(), dropSubFace()}) {
        face.alignment = Qt::AlignCenter;
        const double lineHeight = face.sizeHint().height();
        face.paint(painter, QRectF(0, y, area.width(), lineHeight), this);
        y += lineHeight + dropCardSpacing;
    }
}

void PopoverDropCard::setDropTargeted(bool targeted) {
    // Skipping an unchanged value avoids a repaint on every drag event.
    if (dropTargeted_ == targeted) return;
    dropTargeted_ = targeted;
    update();
}

void PopoverDropCard::dragEnterEvent(QDragEnterEvent* event) {
    // Only local files are taken; a web address passes by.
    if (droppedFileURLs(*event->mimeData()).isEmpty()) return;
    event->acceptProposedAction();
    setDropTargeted(true);
}

void PopoverDropCard::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTargeted(false);
    KitButton::dragLeaveEvent(event);
}

void PopoverDropCard::dropEvent(QDropEvent* event) {
    // The highlight is cleared before the URLs are checked, so it ends even when nothing usable
    // was dropped.
    setDropTargeted(false);
    const QList<QUrl> urls = droppedFileURLs(*event->mimeData());
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    // The pop-up routes this signal to enqueueDroppedURLs without closing.
    emit filesDropped(urls);
}

// A recent row --------------------------------------------------------------------------------

PopoverRecentRow::PopoverRecentRow(MacAppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("popoverRecentRow"));
    auto* row = new QHBoxLayout(this);
    // The thumbnail is painted in the left margin.
    row->setContentsMargins(thumbnailSize.width() + 8, 0, 0, 0);
    row->setSpacing(8);

    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    name_ = new KitPill(this);
    name_->setObjectName(QStringLiteral("recentName"));
    // Shrinkable pills can be squeezed below their natural width, so long names do not widen the
    // fixed-width pop-up.
    name_->setShrinkable(true);
    sizes_ = new KitPill(this);
    sizes_->setObjectName(QStringLiteral("recentSizes"));
    sizes_->setShrinkable(true);
    text->addWidget(name_);
    text->addWidget(sizes_);
    row->addLayout(text, 1);

    copy_ = new KitButton(this);
    copy_->setObjectName(QStringLiteral("recentCopyButton"));
    copy_->setHelp(localized(u"action.copy_cmd_v"));
    row->addWidget(copy_);
    // The button is hidden when there is no output URL; this guard also ignores a click in that
    // case.
    connect(copy_, &QAbstractButton::clicked, this, [this] {
        if (item_.outputURL) state_.copyItemToClipboard(item_);
    });
    // Keeps the row at least as tall as the thumbnail painted in its margin.
    setMinimumHeight(thumbnailSize.height());
}

// Called by refreshRecent on every refresh; the item and thumbnail are kept for painting, copying
// and dragging.
void PopoverRecentRow::setItem(const CompressionTaskItem& item, const QImage& thumbnail) {
    const KitPalette& palette = KitPalette::current();
    item_ = item;
    thumbnail_ = thumbnail;
    name_->setFace(KitFace::label(item.fileName, kitFont(11, Weight::semibold), palette.textPrimary));
    // Sizes and the copy button follow the item's fields, not its status: a re-queued item keeps
    // its earlier output until the next one replaces it.
    const std::optional<QString> sizes = MenuBarPopover::recentSizeLine(item);
    // The size line is hidden whenever recentSizeLine gives none.
    sizes_->setVisible(sizes.has_value());
    if (sizes) sizes_->setFace(KitFace::label(*sizes, kitFont(9.5, Weight::semibold, true), palette.emerald));
    copy_->setVisible(item.outputURL.has_value());
    KitFace face = KitFace::glyph(QStringLiteral("doc.on.clipboard"), 11, palette.emerald);
    face.shape = FaceShape::roundedRect;
    face.radius = 6;
    face.fill = palette.emeraldDim;
    face.fixedSize = QSizeF(24, 22);
    copy_->setFace(face);
    update();
}

void PopoverRecentRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The thumbnail sits at the row's left edge, vertically centred.
    const QRectF frame(QPointF(0, (height() - thumbnailSize.height()) / 2.0), QSizeF(thumbnailSize));
    const QPainterPath clip = roundedRectPath(frame, thumbnailRadius);
    // Without a thumbnail only the faint rounded placeholder is painted.
    if (thumbnail_.isNull()) {
        painter.fillPath(clip, faintFill());
        return;
    }
    // Filled and cropped, the picture's own proportions kept.
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is scaled to cover the frame and centred; the overflow is clipped. Example: a
    // 100x100 image in a 34x24 frame becomes 34x34, with 5 pixels cut off at the top and 5 at the
    // bottom.
    const QSizeF scaled = QSizeF(thumbnail_.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(frame.center() - QPointF(scaled.width(), scaled.height()) / 2, scaled), thumbnail_);
}

void PopoverRecentRow::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms a drag; its position is the start for the drag distance.
    pressed_ = event->button() == Qt::LeftButton;
    pressPosition_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void PopoverRecentRow::mouseMoveEvent(QMouseEvent* event) {
    // A drag starts only once the left button is held and the pointer has moved the platform's
    // drag distance, measured as a Manhattan length; smaller moves go to QWidget.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance())
        return QWidget::mouseMoveEvent(event);
    // Disarmed first, so that one press starts at most one drag.
    pressed_ = false;
    auto* drag = new QDrag(this);
    // release() hands the mime data to the QDrag, which takes ownership of it.
    drag->setMimeData(MenuBarPopover::recentItemDragData(item_).release());
    // Without a thumbnail the drag shows the default cursor image.
    if (!thumbnail_.isNull()) drag->setPixmap(QPixmap::fromImage(thumbnail_.scaled(thumbnailSize * 2, Qt::KeepAspectRatio)));
    // exec runs until the drop or cancellation and offers only a copy.
    drag->exec(Qt::CopyAction);
}

// The popover ---------------------------------------------------------------------------------

MenuBarPopoverView::MenuBarPopoverView(MacAppState& state, MenuBarPopoverActions actions, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), state_(state),
      actions_(std::move(actions)) {
    // Only the width is fixed here; refresh sets the height from the layout each time.
    setObjectName(QStringLiteral("menuBarPopover"));
    setWindowTitle(QStringLiteral("Tamsio popover"));
    setAccessibleName(localized(u"Tamsio"));
    setFixedWidth(popoverWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(rootPadding, rootPadding, rootPadding, rootPadding);
    column->setSpacing(rootSpacing);

    buildHeader(column);

    dropCard_ = new PopoverDropCard(this);
    column->addWidget(dropCard_);
    // Clicking closes the pop-up and opens the file picker; a drop keeps the pop-up open and
    // enqueues.
    connect(dropCard_, &QAbstractButton::clicked, this, [this] { closeThen(actions_.pickFiles); });
    connect(dropCard_, &PopoverDropCard::filesDropped, this,
            [this](const QList<QUrl>& urls) { perform(actions_.enqueueDroppedURLs, urls); });
    // The card's click picks files; one dialog cannot pick a folder as well.
    chooseFolderButton_ = new KitButton(this);
    chooseFolderButton_->setObjectName(QStringLiteral("popoverChooseFolder"));
    connect(chooseFolderButton_, &QAbstractButton::clicked, this, [this] { closeThen(actions_.pickFolder); });
    column->addWidget(chooseFolderButton_, 0, Qt::AlignRight);

    buildPills(column);
    buildAutomation(column);

    recent_ = new QWidget(this);
    recent_->setObjectName(QStringLiteral("popoverRecent"));
    auto* recentColumn = new QVBoxLayout(recent_);
    recentColumn->setContentsMargins(0, 0, 0, 0);
    recentColumn->setSpacing(7);
    recentCaption_ = new KitPill(recent_);
    recentColumn->addWidget(recentCaption_);
    // The row count is fixed at build time; refreshRecent shows as many rows as there are recent
    // items and hides the rest.
    for (qsizetype i = 0; i < MenuBarPopover::recentItemCount; ++i) {
        recentRows_.append(new PopoverRecentRow(state_, recent_));
        recentColumn->addWidget(recentRows_.last());
    }
    column->addWidget(recent_);

    column->addWidget(new FaintSeparator(this));
    buildFooter(column);

    connect(&KitAppearance::instance(), &KitAppearance::changed, this, &MenuBarPopoverView::refreshIfShown);
    // Every one of these signals goes through refreshIfShown, so a hidden pop-up is not rebuilt;
    // showEvent and popUp refresh it before it appears.
    for (auto signal : {&MacAppState::statsChanged, &MacAppState::itemsChanged, &MacAppState::thumbnailsChanged,
                        &MacAppState::universalModeChanged, &MacAppState::targetMBPickChanged,
                        &MacAppState::autoCopyToClipboardChanged, &MacAppState::isScreenRecordingAutoShrinkEnabledChanged,
                        &MacAppState::isClipboardAutoMonitorEnabledChanged})
        connect(&state_, signal, this, &MenuBarPopoverView::refreshIfShown);
    // Gives every control its face and the window its height before the first showing.
    refresh();
}

void MenuBarPopoverView::buildHeader(QVBoxLayout* column) {
    auto* header = new QHBoxLayout;
    auto* product = new QHBoxLayout;
    product->setSpacing(6);
    logo_ = new KitPill(this);
    title_ = new KitPill(this);
    product->addWidget(logo_);
    product->addWidget(title_);
    header->addLayout(product);
    // The stretch pushes the lifetime figure to the right edge.
    header->addStretch(1);
    lifetime_ = new KitPill(this);
    lifetime_->setObjectName(QStringLiteral("popoverLifetime"));
    header->addWidget(lifetime_);
    column->addLayout(header);
}

void MenuBarPopoverView::buildPills(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // The number of pills comes from quickModePills at build time; refreshPills indexes pills_ by
    // the faces the same call returns, so it has to return as many faces every time.
    for (const MenuBarPopover::QuickModePillFace& face : MenuBarPopover::quickModePills(state_.universalMode(),
                                                                                      state_.targetMBPick())) {
        auto* pill = new KitButton(this);
        pill->setObjectName(QStringLiteral("quickModePill_%1").arg(static_cast<int>(face.pill)));
        // The ignored horizontal hint with stretch 1 gives each pill an equal share of the row,
        // whatever the length of its label.
        pill->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(pill, &QAbstractButton::clicked, this,
                [this, which = face.pill] { MenuBarPopover::chooseQuickModePill(state_, which); });
        row->addWidget(pill, 1);
        pills_.append(pill);
    }
    column->addLayout(row);
}

void MenuBarPopoverView::buildAutomation(QVBoxLayout* column) {
    auto* card = new KitOutlinedPanel(automationRadius, &KitPalette::cardFill, 0.6, this);
    card->setObjectName(QStringLiteral("popoverAutomation"));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    struct Row {
        const char16_t* key;
        KitSwitch** control;
        std::function<bool()> shown;
        std::function<void(bool)> turned;
    };
    // Each row names its localisation key (title and help), the member that receives its switch,
    // the getter for its checked state and the setter that a toggle calls.
    const Row table[] = {
        {u"screenauto.title", &screenSwitch_, [this] { return state_.isScreenRecordingAutoShrinkEnabled(); },
         [this](bool on) { perform(actions_.setScreenRecordingAutoShrinkEnabled, on); }},
        {u"auto.copy_clipboard", &copySwitch_, [this] { return state_.autoCopyToClipboard(); },
         [this](bool on) { state_.setAutoCopyToClipboard(on); }},
        {u"auto.clipboard_watch", &clipboardSwitch_, [this] { return state_.isClipboardAutoMonitorEnabled(); },
         [this](bool on) { perform(actions_.setClipboardAutoMonitorEnabled, on); }},
    };
    for (const Row& entry : table) {
        // A divider, inset by 12 to line up with the row text, comes before every row except the
        // first.
        if (entry.control != &screenSwitch_) {
            auto* inset = new QHBoxLayout;
            inset->setContentsMargins(12, 0, 0, 0);
            inset->addWidget(new KitDivider(card));
            rows->addLayout(inset);
        }
        auto* row = new QHBoxLayout;
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        auto* title = new KitPill(card);
        title->setShrinkable(true);
        // The key is kept on the pill so refreshSwitches can localise the title again.
        title->setProperty("key", QString::fromUtf16(entry.key));
        switchTitles_.append(title);
        auto* control = new KitSwitch(card);
        control->setObjectName(QStringLiteral("switch_") + QString::fromUtf16(entry.key));
        control->setHelp(localized(entry.key));
        *entry.control = control;
        row->addWidget(title, 1);
        row->addSpacing(8);
        row->addWidget(control);
        rows->addLayout(row);
        // The switch is tied to this row's getter and setter.
        bindCheckedState(control, entry.shown, entry.turned);
    }
    column->addWidget(card);
}

void MenuBarPopoverView::buildFooter(QVBoxLayout* column) {
    auto* footer = new QHBoxLayout;
    footer->setSpacing(4);
    openButton_ = new KitButton(this);
    openButton_->setObjectName(QStringLiteral("popoverOpenWorkspace"));
    shelfButton_ = new KitButton(this);
    shelfButton_->setObjectName(QStringLiteral("popoverDropShelf"));
    settingsButton_ = new KitButton(this);
    settingsButton_->setObjectName(QStringLiteral("popoverSettings"));
    quitButton_ = new KitButton(this);
    quitButton_->setObjectName(QStringLiteral("popoverQuit"));
    footer->addWidget(openButton_);
    footer->addStretch(1);
    footer->addWidget(shelfButton_);
    // A dot separator precedes each of the settings and quit buttons.
    for (KitButton* button : {settingsButton_, quitButton_}) {
        auto* dot = new KitPill(this);
        footerDots_.append(dot);
        footer->addWidget(dot);
        footer->addWidget(button);
    }
    column->addLayout(footer);

    // Opening, settings and quit close the pop-up first; the shelf toggle leaves it open.
    connect(openButton_, &QAbstractButton::clicked, this, [this] { closeThen(actions_.openMainWindow); });
    connect(shelfButton_, &QAbstractButton::clicked, this, [this] { perform(actions_.toggleDropShelf); });
    connect(settingsButton_, &QAbstractButton::clicked, this, [this] { closeThen(actions_.openSettings); });
    connect(quitButton_, &QAbstractButton::clicked, this, [this] { closeThen(actions_.quit); });
}

void MenuBarPopoverView::closeThen(const std::function<void()>& action) {
    // Closed before the action runs, so the action finds the pop-up already hidden.
    close();
    perform(action);
}

void MenuBarPopoverView::popUp(const QRect& icon) {
    // Refreshed first so that size() already holds the height the current content needs when the
    // origin is computed.
    refresh();
    const QPoint cursor = QCursor::pos();
    // With an empty icon rectangle the screen under the cursor is used, and the primary screen
    // when none is found.
    QScreen* screen = QGuiApplication::screenAt(icon.isEmpty() ? cursor : icon.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    move(MenuBarPopover::popoverOrigin(size(), icon, cursor, screen->availableGeometry()));
    show();
    activateWindow();
}

void MenuBarPopoverView::showEvent(QShowEvent* event) {
    // A drag flag left from an earlier showing must not swallow the first release of this one.
    dragUnderWay_ = false;
    refresh();
    QWidget::showEvent(event);
}

void MenuBarPopoverView::setDesktopWatched(bool watched) { desktopWatched_ = watched; }

void MenuBarPopoverView::dragStartedOnDesktop() {
    // Drags started while the pop-up is hidden are ignored.
    if (isVisible()) dragUnderWay_ = true;
}

void MenuBarPopoverView::leftButtonReleasedOnDesktop(bool elsewhere) {
    if (!isVisible()) return;
    // The release that ends a drag (onto the drop card, or anywhere) is not a click elsewhere.
    if (std::exchange(dragUnderWay_, false)) return;
    // A release on the pop-up itself (elsewhere false) leaves it open.
    if (elsewhere) close();
}

void MenuBarPopoverView::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes; modified keys pass on to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MenuBarPopoverView::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        // Known only once the activation has moved: to another window of the app, which closes the
        // popover at once, or to another program, whose press may be starting a drag to the drop
        // card; then the release decides where the desktop is watched.
        QTimer::singleShot(0, this, [this] {
            // Nothing to do if already closed or if the pop-up became active again.
            if (!isVisible() || isActiveWindow()) return;
            // Closes when the app is still active or the desktop is not watched; otherwise it
            // stays open and leftButtonReleasedOnDesktop decides.
            if (QGuiApplication::applicationState() == Qt::ApplicationActive || !desktopWatched_) close();
        });
    }
    return QWidget::event(event);
}

void MenuBarPopoverView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitPalette::current().canvas);
    // A thin edge keeps the pop-up apart from a window of the same colour behind it.
    painter.setPen(QPen(KitPalette::current().border, 1));
    // The half-pixel inset places the one-pixel pen on the outermost pixels inside the widget
    // instead of across its edge.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void MenuBarPopoverView::refreshIfShown() {
    if (isVisible()) refresh();
}

void MenuBarPopoverView::refresh() {
    refreshHeader();
    dropCard_->update();
    chooseFolderButton_->setFace(
        footerFace(localized(u"menubar.choose_folder"), 10.5, Weight::semibold, KitPalette::current().emerald));
    refreshPills();
    refreshSwitches();
    refreshRecent();
    refreshFooter();
    // The width is fixed and long names are elided; the height follows what is shown.
    layout()->activate();
    setFixedHeight(layout()->sizeHint().height());
    update();
}

void MenuBarPopoverView::refreshHeader() {
    const KitPalette& palette = KitPalette::current();
    logo_->setFace(KitFace::glyph(QStringLiteral("arrow.down.right.and.arrow.up.left"), 12, palette.emerald));
    title_->setFace(KitFace::label(localized(u"Tamsio"), kitFont(13, Weight::bold), palette.textPrimary));
    // The lifetime figure is hidden whenever lifetimeSavedText gives none.
    const std::optional<QString> saved = WorkspacePresentation::lifetimeSavedText(state_.stats().totalBytesSaved);
    lifetime_->setVisible(saved.has_value());
    if (saved) lifetime_->setFace(KitFace::label(*saved, kitFont(11, Weight::bold, true), palette.emerald));
}

void MenuBarPopoverView::refreshPills() {
    const KitPalette& palette = KitPalette::current();
    const QList<MenuBarPopover::QuickModePillFace> faces =
        MenuBarPopover::quickModePills(state_.universalMode(), state_.targetMBPick());
    for (qsizetype i = 0; i < faces.size(); ++i) {
        KitFace face = KitFace::label(faces[i].title, kitFont(10.5, Weight::bold),
                                      faces[i].active ? QColor(Qt::white) : palette.textPrimary);
        face.alignment = Qt::AlignCenter;
        face.padding = QMarginsF(4, 6, 4, 6);
        face.shape = FaceShape::roundedRect;
        face.radius = 8;
        face.fill = faces[i].active ? palette.emerald : palette.cardFill;
        pills_[i]->setFace(face);
        pills_[i]->setProperty("active", faces[i].active);
        // Assistive technology hears "selected" only for the active pill.
        pills_[i]->setAccessibleDescription(faces[i].active ? tr("selected") : QString());
    }
}

void MenuBarPopoverView::refreshSwitches() {
    const KitPalette& palette = KitPalette::current();
    for (KitPill* title : switchTitles_)
        title->setFace(KitFace::label(localized(title->property("key").toString()), kitFont(12, Weight::medium),
                                      palette.textPrimary));
    screenSwitch_->setChecked(state_.isScreenRecordingAutoShrinkEnabled());
    copySwitch_->setChecked(state_.autoCopyToClipboard());
    clipboardSwitch_->setChecked(state_.isClipboardAutoMonitorEnabled());
}

void MenuBarPopoverView::refreshRecent() {
    const QList<CompressionTaskItem> items = MenuBarPopover::recentItems(state_.items());
    // The whole recent section, caption included, disappears when there are no items.
    recent_->setVisible(!items.isEmpty());
    recentCaption_->setFace(KitFace::label(localized(u"menubar.recent"), kitFont(9.5, Weight::bold, true),
                                           KitPalette::current().textSecondary));
    for (qsizetype i = 0; i < recentRows_.size(); ++i) {
        // Rows beyond the item count are hidden and keep their old content until needed.
        recentRows_[i]->setVisible(i < items.size());
        // An item without a thumbnail gets a default-constructed, null image and is painted with
        // the faint placeholder.
        if (i < items.size()) recentRows_[i]->setItem(items[i], state_.thumbnails().value(items[i].id));
    }
}

void MenuBarPopoverView::refreshFooter() {
    const KitPalette& palette = KitPalette::current();
    openButton_->setFace(footerFace(localized(u"menubar.open_workspace"), 11.5, Weight::bold, palette.emerald));
    shelfButton_->setFace(footerFace(localized(u"dropzone.short_pill"), 11, Weight::semibold, palette.textPrimary));
    settingsButton_->setFace(footerFace(localized(u"toolbar.settings"), 11, Weight::medium, palette.textPrimary));
    quitButton_->setFace(footerFace(localized(u"menubar.quit"), 11.5, Weight::regular, palette.textSecondary));
    // The middle dots are repainted with the rest so they follow the current palette.
    for (KitPill* dot : footerDots_) dot->setFace(KitFace::label(QStringLiteral("·"), kitFont(13), palette.textSecondary));
}

} // namespace TamsioMac
