#include "TamsioMac/Views/MainWorkspaceView.h"

#include "TamsioMac/App/DropCollection.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Views/AppPalette.h"
#include "TamsioMac/Views/Kit/KitControls.h"
#include "TamsioMac/Views/Kit/KitPalette.h"
#include "TamsioMac/Views/MainStage.h"
#include "TamsioMac/Views/MainWindow.h"
#include "TamsioMac/Views/WorkspaceToolbar.h"

#include <QDialog>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

namespace TamsioMac {

MainWorkspaceView::MainWorkspaceView(MacAppState& state, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), state_(state), actions_(WorkspaceActions::forState(state, std::move(openSettings))) {
    setObjectName(QStringLiteral("mainWorkspace"));
    setAcceptDrops(true);
    followAppearanceMode();
    connect(&state_, &MacAppState::appearanceModeChanged, this, &MainWorkspaceView::followAppearanceMode);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = new WorkspaceToolbar(state, actions_, this);
    strip_ = new PresetStrip(state, actions_, this);
    stage_ = new MainStage(state, actions_, this);
    statusBar_ = new AutomationStatusBar(state, actions_, this);
    column->addWidget(toolbar_);
    column->addWidget(new KitDivider(this));
    column->addWidget(strip_);
    column->addWidget(new KitDivider(this));
    column->addWidget(stage_, 1);
    column->addWidget(new KitDivider(this));
    column->addWidget(statusBar_);

    connect(&state_, &MacAppState::activeSheetChanged, this, &MainWorkspaceView::presentSheet);
}

// The desktop's own appearance as it was before the app's palette replaced it: the palette in force
// now is the app's, dark after a dark choice, and would keep "System" dark.
void MainWorkspaceView::followAppearanceMode() {
    KitPalette::setCurrent(effectiveAppearance(state_.appearanceMode(), *state_.services().colorScheme));
}

void MainWorkspaceView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitPalette::current().canvas);
}

void MainWorkspaceView::setDropTargeted(bool targeted) {
    dropTargeted_ = targeted;
    stage_->canvas()->setDropTargeted(targeted);
}

void MainWorkspaceView::dragEnterEvent(QDragEnterEvent* event) {
    // Only a drag that carries local files is taken; web addresses pass by untouched.
    if (droppedFileURLs(*event->mimeData()).isEmpty()) return;
    event->acceptProposedAction();
    setDropTargeted(true);
}

void MainWorkspaceView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void MainWorkspaceView::dropEvent(QDropEvent* event) {
    setDropTargeted(false);
    const QList<QUrl> urls = droppedFileURLs(*event->mimeData());
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    // Every file of one drop reaches the intake in one call, never one call per file.
    perform(actions_.enqueueDroppedURLs, urls);
}

void MainWorkspaceView::presentSheet() {
    const std::optional<ActiveMacSheet>& sheet = state_.activeSheet();
    if (sheet && sheet_ && sheet->id() == sheetID_) return;
    if (sheet_) {
        // Replaced or cleared by the state: close the old sheet without clearing the new value.
        QDialog* old = sheet_;
        sheet_ = nullptr;
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    if (!sheet) return;

    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("sheet"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    keepInsideAvailableArea(*dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    if (sheetContent_) {
        if (QWidget* content = sheetContent_(*sheet, dialog)) layout->addWidget(content);
    }
    sheetID_ = sheet->id();
    sheet_ = dialog;
    // Closing the sheet (Esc, its own buttons) clears it in the state.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (sheet_ != dialog) return;
        sheet_ = nullptr;
        sheetID_.clear();
        state_.setActiveSheet(std::nullopt);
    });
    dialog->open();
}

} // namespace TamsioMac
