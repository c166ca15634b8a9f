#pragma once

#include "TamsioMac/Models/MacTargetMBQuickPick.h"
#include "TamsioMac/Views/Kit/KitFace.h"
#include "TamsioMac/Views/WorkspaceActions.h"

#include <QWidget>

class QSlider;

namespace TamsioMac {

class KitButton;
class KitPill;
class KitSegmented;
class MacAppState;

// The window's top region: logo, title and lifetime saving on the left, the mode picker in the
// middle, the drop shelf, pin and settings buttons on the right.
class WorkspaceToolbar final : public QWidget {
    Q_OBJECT
public:
    WorkspaceToolbar(MacAppState& state, const WorkspaceActions& actions, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    MacAppState& state_;
    const WorkspaceActions& actions_;
    KitPill* logo_;
    KitPill* title_;
    KitPill* lifetime_;
    KitSegmented* modePicker_;
    KitButton* shelfButton_;
    KitButton* pinButton_;
    KitButton* settingsButton_;
};

// The region under the toolbar: what the current mode will do, with the size picks in target-size
// mode, and the button that runs every item again.
class PresetStrip final : public QWidget {
    Q_OBJECT
public:
    PresetStrip(MacAppState& state, const WorkspaceActions& actions, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // The size chips with their whole labels, or with the sizes alone when the row is too narrow.
    void showChips(bool compact);
    KitFace chipFace(MacTargetMBQuickPick pick, bool compact) const;
    int widthWithFullChips() const;

    MacAppState& state_;
    const WorkspaceActions& actions_;
    bool compactChips_ = false;
    KitPill* capLabel_;
    QList<KitButton*> chips_;
    QSlider* slider_;
    KitPill* modeSymbol_;
    KitPill* modeSubtitle_;
    KitButton* rerunButton_;
};

} // namespace TamsioMac
