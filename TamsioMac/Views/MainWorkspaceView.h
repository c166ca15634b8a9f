#pragma once

#include "TamsioMac/Models/ActiveMacSheet.h"
#include "TamsioMac/Views/WorkspaceActions.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <QDialog>

namespace TamsioMac {

class AutomationStatusBar;
class MacAppState;
class MainStage;
class PresetStrip;
class WorkspaceToolbar;

// The main window's content: toolbar, preset strip, stage and status bar in one column, the
// state's sheet over them, and the drop target for files dropped anywhere on the window.
class MainWorkspaceView final : public QWidget {
    Q_OBJECT
public:
    // Builds the content of one sheet; none leaves the sheet empty.
    using SheetContentFactory = std::function<QWidget*(const ActiveMacSheet& sheet, QWidget* parent)>;

    MainWorkspaceView(MacAppState& state, std::function<void()> openSettings, QWidget* parent = nullptr);

    // The operations the controls call; tests replace some of them to watch what is asked.
    WorkspaceActions& actions() { return actions_; }
    void setSheetContentFactory(SheetContentFactory factory) { sheetContent_ = std::move(factory); }

    bool isDropTargeted() const { return dropTargeted_; }
    MainStage* stage() const { return stage_; }
    // The open sheet's dialog, none when no sheet is shown.
    QDialog* sheet() const { return sheet_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDropTargeted(bool targeted);
    void presentSheet();
    void followAppearanceMode();

    MacAppState& state_;
    WorkspaceActions actions_;
    SheetContentFactory sheetContent_;
    bool dropTargeted_ = false;
    WorkspaceToolbar* toolbar_;
    PresetStrip* strip_;
    MainStage* stage_;
    AutomationStatusBar* statusBar_;
    QPointer<QDialog> sheet_;
    QString sheetID_;
};

} // namespace TamsioMac
