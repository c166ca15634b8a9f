#pragma once

#include "TamsioMac/Models/SettingsTab.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace TamsioMac {

class KitButton;
class MacAppState;

// One tab of the sidebar: icon tile, title and the status dot, on a highlight when selected or
// under the pointer.
class SettingsTabRow final : public QAbstractButton {
    Q_OBJECT
public:
    SettingsTabRow(SettingsTab tab, QWidget* parent = nullptr);
    SettingsTab tab() const { return tab_; }
    void setLook(bool selected, bool hovered, bool statusDot);
    bool isSelected() const { return selected_; }
    bool isHovered() const { return hovered_; }
    bool showsStatusDot() const { return statusDot_; }
    // The highlight's opacity of the platform's primary colour: 0.1 selected, 0.05 hovered.
    double backgroundOpacity() const;

    QSize sizeHint() const override;

signals:
    void hoverChanged(bool entered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SettingsTab tab_;
    bool selected_ = false;
    bool hovered_ = false;
    bool statusDot_ = false;
};

// The sidebar: a search field over the groups of tab rows. Typing filters the rows; tapping a row
// selects its tab and reports the view.
class SettingsSidebarView final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSidebarView(MacAppState& state, QWidget* parent = nullptr);

    QString searchText() const;
    void setSearchText(const QString& text);
    std::optional<SettingsTab> hoveredTab() const { return hoveredTab_; }
    // The rows shown now, in order.
    QList<SettingsTabRow*> rows() const { return rows_; }
    SettingsTabRow* row(SettingsTab tab) const;
    // The group headers shown now, as their keys.
    QStringList shownGroupKeys() const { return groupKeys_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildGroups();
    void refreshRows();
    void rowHovered(SettingsTab tab, bool entered);
    void select(SettingsTab tab);

    MacAppState& state_;
    QLineEdit* search_;
    KitButton* clearButton_;
    QWidget* groups_;
    QVBoxLayout* groupsLayout_;
    QList<SettingsTabRow*> rows_;
    QStringList groupKeys_;
    std::optional<SettingsTab> hoveredTab_;
};

} // namespace TamsioMac
