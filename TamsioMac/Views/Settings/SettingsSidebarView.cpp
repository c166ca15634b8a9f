/*
 * Draws the settings sidebar: a search field above a scrolling list of grouped tab rows, filtered
 * by the search text. Each SettingsTabRow paints itself from three flags, but the sidebar holds
 * the look state and pushes it through refreshRows. Selection comes from MacAppState, hover from
 * the rows' hoverChanged signals and the status dot from showsSettingsStatusDot. Typing rebuilds
 * every group and row from scratch. Clicking a row stores its tab in the state, and the state's
 * change signal then refreshes every row.
 */
#include "TamsioMac/Views/Settings/SettingsSidebarView.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/SettingsSidebar.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/RawValueText.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/Kit/KitIcons.h"
#include "TamsioMac/Views/Kit/KitPainting.h"
#include "TamsioMac/Views/Kit/KitPalette.h"
#include "TamsioMac/Views/Settings/SettingsRows.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace TamsioMac {
namespace {

constexpr int sidebarWidth = 222;
constexpr QSize tileSize(22, 22);
constexpr int rowHorizontalPadding = 9;
constexpr int tileRowVerticalPadding = 7;
constexpr int rowSpacing = 9;
constexpr double dotDiameter = 6;

} // namespace

SettingsTabRow::SettingsTabRow(SettingsTab tab, QWidget* parent) : QAbstractButton(parent), tab_(tab) {
    // Named "tab." plus the tab's raw text, so each row can be found by its tab.
    setObjectName(QStringLiteral("tab.") + rawValueText(tab));
    setText(title(tab));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsTabRow::setLook(bool selected, bool hovered, bool statusDot) {
    // Repaints only when a flag actually changes, since refreshRows calls this for every row on
    // every hover or state change.
    if (selected == selected_ && hovered == hovered_ && statusDot == statusDot_) return;
    selected_ = selected;
    hovered_ = hovered;
    statusDot_ = statusDot;
    update();
}

// Selection wins over hover, so a hovered selected row still uses 0.1.
double SettingsTabRow::backgroundOpacity() const { return selected_ ? 0.1 : hovered_ ? 0.05 : 0.0; }

// Measured in the semibold font and always with room for the dot, so the hint stays the same when
// the row is selected or gains a dot. For a title 80 pixels wide, 22 + 9 + 80 + 4 + 6 = 121, plus
// 18 of padding gives 139 wide, and 22 + 14 gives 36 tall.
QSize SettingsTabRow::sizeHint() const {
    const QFontMetrics metrics(kitFont(13, Weight::semibold));
    const int content = tileSize.width() + rowSpacing + metrics.horizontalAdvance(text()) + 4 + int(dotDiameter);
    return {content + 2 * rowHorizontalPadding, tileSize.height() + 2 * tileRowVerticalPadding};
}

void SettingsTabRow::paintEvent(QPaintEvent*) {
    const KitPalette& palette = KitPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (const double opacity = backgroundOpacity(); opacity > 0)
        painter.fillPath(roundedRectPath(bounds, 8), withOpacity(palette.textPrimary, opacity));

    const QColor tabTint = tint(tab_, palette.appearance);
    // The tile sits at the left padding, centred vertically; on a 36-pixel row its top is at 7.
    const QRectF tile(rowHorizontalPadding, (height() - tileSize.height()) / 2.0, tileSize.width(), tileSize.height());
    painter.fillPath(roundedRectPath(tile, 6), withOpacity(tabTint, selected_ ? 0.22 : 0.14));
    const QPixmap symbol = kitSymbol(TamsioMac::icon(tab_), tabTint, 11, devicePixelRatioF());
    // The 11-pixel icon is centred in the tile by offsetting 5.5 from the tile's centre.
    if (!symbol.isNull()) painter.drawPixmap(QRectF(tile.center() - QPointF(5.5, 5.5), QSizeF(11, 11)), symbol, symbol.rect());

    // A visible dot takes its diameter plus a 4-pixel gap from the width left for the text.
    const double dotSpace = statusDot_ ? dotDiameter + 4 : 0;
    const QRectF textRect(tile.right() + rowSpacing, 0, width() - tile.right() - rowSpacing - rowHorizontalPadding - dotSpace,
                          height());
    const QFont font = kitFont(13, selected_ ? Weight::semibold : Weight::regular);
    painter.setFont(font);
    painter.setPen(palette.textPrimary);
    // Long titles end in an ellipsis instead of running under the dot.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(textRect.width())));

    if (statusDot_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.emerald);
        painter.drawEllipse(QRectF(width() - rowHorizontalPadding - dotDiameter, (height() - dotDiameter) / 2.0,
                                   dotDiameter, dotDiameter));
    }
}

// Hover is only reported here; the sidebar decides the look and passes it back through setLook.
void SettingsTabRow::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    emit hoverChanged(true);
}

void SettingsTabRow::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    emit hoverChanged(false);
}

SettingsSidebarView::SettingsSidebarView(MacAppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("settingsSidebar"));
    setFixedWidth(sidebarWidth);
    const KitPalette& palette = KitPalette::current();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 14, 0, 0);
    layout->setSpacing(10);

    auto* field = new KitOutlinedPanel(8, &KitPalette::cardFill, 0.7, this);
    auto* fieldLayout = new QHBoxLayout(field);
    fieldLayout->setContentsMargins(9, 6, 9, 6);
    fieldLayout->setSpacing(6);
    auto* glass = new QLabel(field);
    glass->setPixmap(kitSymbol(QStringLiteral("magnifyingglass"), palette.textSecondary, 12, devicePixelRatioF()));
    fieldLayout->addWidget(glass);
    search_ = new QLineEdit(field);
    search_->setObjectName(QStringLiteral("settingsSearch"));
    search_->setFrame(false);
    search_->setPlaceholderText(localized(u"settings.search_placeholder"));
    search_->setAccessibleName(search_->placeholderText());
    search_->setFont(kitFont(12.5));
    search_->setStyleSheet(QStringLiteral("background: transparent;"));
    fieldLayout->addWidget(search_, 1);
    // Starts hidden and is shown only while the search has text.
    clearButton_ = new KitButton(KitFace::glyph(QStringLiteral("xmark.circle.fill"), 11, palette.textSecondary), field);
    clearButton_->setObjectName(QStringLiteral("settingsSearchClear"));
    clearButton_->setHelp(localized(u"settings.search_clear"));
    clearButton_->hide();
    fieldLayout->addWidget(clearButton_);
    auto* fieldMargins = new QHBoxLayout;
    fieldMargins->setContentsMargins(12, 0, 12, 0);
    fieldMargins->addWidget(field);
    layout->addLayout(fieldMargins);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Both scroll bars stay hidden, and because the area is resizable its content takes the area's
    // width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    groups_ = new QWidget;
    groupsLayout_ = new QVBoxLayout(groups_);
    groupsLayout_->setContentsMargins(10, 0, 10, 16);
    groupsLayout_->setSpacing(14);
    scroll->setWidget(groups_);
    // The scroll area paints its content by default; the sidebar's material shows through instead.
    groups_->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    // Each edit shows or hides the clear button and rebuilds every group.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clearButton_->setVisible(!text.isEmpty());
        rebuildGroups();
    });
    // Clearing emits textChanged, which hides the button and rebuilds the full list.
    connect(clearButton_, &QAbstractButton::clicked, search_, &QLineEdit::clear);
    connect(&state_, &MacAppState::selectedSettingsTabChanged, this, &SettingsSidebarView::refreshRows);
    // Changes to these three automation switches refresh every row, so the status dots follow
    // them.
    for (auto changed : {&MacAppState::isScreenRecordingAutoShrinkEnabledChanged,
                         &MacAppState::isCustomWatchFolderEnabledChanged,
                         &MacAppState::isClipboardAutoMonitorEnabledChanged})
        connect(&state_, changed, this, &SettingsSidebarView::refreshRows);
    // Builds the first list from the still-empty search text.
    rebuildGroups();
}

QString SettingsSidebarView::searchText() const { return search_->text(); }

void SettingsSidebarView::setSearchText(const QString& text) { search_->setText(text); }

SettingsTabRow* SettingsSidebarView::row(SettingsTab tab) const {
    // Only rows currently shown are found; a tab filtered out by the search gives nullptr.
    for (SettingsTabRow* row : rows_)
        if (row->tab() == tab) return row;
    return nullptr;
}

void SettingsSidebarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitPalette::current().material());
}

void SettingsSidebarView::rebuildGroups() {
    // Removes every item, including the old stretch. Deleting a box also deletes its header and
    // rows, so rows_ holds dangling pointers until it is cleared.
    while (QLayoutItem* item = groupsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_.clear();
    // groupKeys_ lists, in order, the title keys of the groups shown with a header. Groups without
    // a title key get no header and no entry.
    groupKeys_.clear();
    const KitPalette& palette = KitPalette::current();
    for (const SettingsSidebarGroup& group : filteredSettingsSidebar(search_->text())) {
        auto* box = new QWidget(groups_);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(2);
        if (group.titleKey) {
            QLabel* header = makeSettingsLabel(localized(*group.titleKey), 11, Weight::semibold, palette.textSecondary, box);
            header->setObjectName(QStringLiteral("groupHeader"));
            header->setContentsMargins(10, 0, 10, 3);
            boxLayout->addWidget(header);
            groupKeys_.append(*group.titleKey);
        }
        for (SettingsTab tab : group.tabs) {
            auto* row = new SettingsTabRow(tab, box);
            // The tab is captured by value, so the connection does not depend on rows_, which the
            // next rebuild clears.
            connect(row, &QAbstractButton::clicked, this, [this, tab] { select(tab); });
            connect(row, &SettingsTabRow::hoverChanged, this, [this, tab](bool entered) { rowHovered(tab, entered); });
            boxLayout->addWidget(row);
            rows_.append(row);
        }
        groupsLayout_->addWidget(box);
    }
    // Keeps the groups at the top when they are shorter than the viewport.
    groupsLayout_->addStretch(1);
    // New rows start with default flags, so their real look is applied here.
    refreshRows();
}

void SettingsSidebarView::refreshRows() {
    for (SettingsTabRow* row : rows_)
        row->setLook(row->tab() == state_.selectedSettingsTab(), row->tab() == hoveredTab_,
                     showsSettingsStatusDot(row->tab(), state_));
}

void SettingsSidebarView::rowHovered(SettingsTab tab, bool entered) {
    // Entering makes this tab the hovered one at once, even if another row has not yet reported
    // leaving.
    if (entered)
        hoveredTab_ = tab;
    else if (hoveredTab_ == tab)
        // The pointer may already have entered the next row, which keeps its hover.
        hoveredTab_.reset();
    refreshRows();
}

void SettingsSidebarView::select(SettingsTab tab) {
    // The state's change signal triggers refreshRows, so no direct refresh is needed here.
    state_.setSelectedSettingsTab(tab);
    // Analytics is optional. With no service the tab is still selected, just without tracking.
    if (AnalyticsTracking* analytics = state_.services().analytics)
        analytics->track(QStringLiteral("settings_tab_viewed"), {{QStringLiteral("tab"), rawValueText(tab)}});
}

} // namespace TamsioMac
