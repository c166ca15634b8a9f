/*
 * Builds the settings window as a row of three parts: the sidebar, a one-pixel vertical divider,
 * and a scrolling detail area whose column holds the pane of the tab the state has selected. build
 * makes every child afresh. It runs once from the constructor and again, through the event loop,
 * on each appearance change, and it carries the sidebar's search text across. showSelectedPane
 * replaces only the pane when the state's selected tab changes. build ends by calling it, so a
 * pane exists as soon as the window is made.
 */
#include "TamsioMac/Views/SettingsWindow.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Views/Kit/KitControls.h"
#include "TamsioMac/Views/Kit/KitPalette.h"
#include "TamsioMac/Views/Settings/SettingsPanes.h"
#include "TamsioMac/Views/Settings/SettingsSidebarView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace TamsioMac {
namespace {

// The detail area's canvas.
class Canvas final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The palette is read on every paint, so the area beside and below the column follows the
    // current appearance.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), KitPalette::current().canvas);
    }
};

} // namespace

// Takes its actions from SettingsActions::forState on the same state, then delegates to the full
// constructor.
SettingsWindow::SettingsWindow(MacAppState& state, DelayScheduler& scheduler, QWidget* parent)
    : SettingsWindow(state, scheduler, SettingsActions::forState(state), parent) {}

SettingsWindow::SettingsWindow(MacAppState& state, DelayScheduler& scheduler, SettingsActions actions, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), scheduler_(scheduler), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Tamsio ") + localized(u"toolbar.settings"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
    // No margins or spacing, so the divider touches both the sidebar and the detail area.
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    build();
    connect(&state_, &MacAppState::selectedSettingsTabChanged, this, &SettingsWindow::showSelectedPane);
    // Every colour of the sidebar and the panes is taken when they are made. The rebuild waits for
    // the event loop: the change may come from the appearance picker, which must not be deleted
    // while it reports the choice.
    connect(&KitAppearance::instance(), &KitAppearance::changed, this, &SettingsWindow::build, Qt::QueuedConnection);
}

void SettingsWindow::build() {
    // Read before the old sidebar is deleted below. On the first build sidebar_ is null and the
    // search starts empty.
    const QString search = sidebar_ ? sidebar_->searchText() : QString();
    // takeAt(0) hands back each item in turn until the row is empty, and both the widget and its
    // layout item are deleted. The old canvas, column and pane belong to the old scroll area and
    // go with it.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    sidebar_ = new SettingsSidebarView(state_, this);
    sidebar_->setSearchText(search);
    layout_->addWidget(sidebar_);
    // The kit's divider runs across; this one runs down between the sidebar and the detail.
    auto* divider = new KitDivider(this);
    divider->setFixedWidth(1);
    divider->setMinimumHeight(0);
    divider->setMaximumHeight(QWIDGETSIZE_MAX);
    layout_->addWidget(divider);

    detail_ = new QScrollArea(this);
    detail_->setObjectName(QStringLiteral("settingsDetail"));
    detail_->setFrameShape(QFrame::NoFrame);
    detail_->setWidgetResizable(true);
    detail_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No parent here: setWidget below makes the scroll area its owner.
    auto* canvas = new Canvas;
    auto* canvasLayout = new QHBoxLayout(canvas);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(canvas);
    column_->setObjectName(QStringLiteral("settingsColumn"));
    column_->setMaximumWidth(maximumDetailWidth);
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setContentsMargins(30, 26, 30, 26);
    columnLayout_->setSpacing(20);
    // The column stretches up to maximumDetailWidth, and any width beyond that falls to the
    // trailing stretch, which keeps the column at the left.
    canvasLayout->addWidget(column_, 1);
    canvasLayout->addStretch(0);
    detail_->setWidget(canvas);
    layout_->addWidget(detail_, 1);
    // The old pane went with the old detail area. With pane_ cleared, showSelectedPane deletes
    // nothing.
    pane_ = nullptr;
    showSelectedPane();
}

void SettingsWindow::showSelectedPane() {
    // Deleting the previous pane also takes it out of the column layout, so the column holds one
    // pane at a time.
    delete pane_;
    pane_ = makeSettingsPane(state_.selectedSettingsTab(), {state_, actions_, scheduler_});
    columnLayout_->addWidget(pane_);
    // Each new pane starts at the top instead of where the previous one was scrolled.
    detail_->verticalScrollBar()->setValue(0);
}

} // namespace TamsioMac
