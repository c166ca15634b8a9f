#pragma once

#include "TamsioMac/Views/Kit/KitControls.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace TamsioMac {

// The pieces every settings pane is made of. Titles and subtitles arrive already looked up.

// A label in the kit's font at `pixelSize`, coloured `colour`.
QLabel* makeSettingsLabel(const QString& text, double pixelSize, Weight weight, const QColor& colour,
                          QWidget* parent = nullptr);

// The title and grey subtitle a pane starts with.
QWidget* makePaneHeader(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

// A card of rows: `cardFill` in a rounded rectangle with a thin inside outline.
class SettingsGroupCard final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGroupCard(QWidget* parent = nullptr);
    void addRow(QWidget* row);
    QVBoxLayout* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* content_;
};

// A divider line between rows, starting where the rows' text starts.
class SettingsDivider final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDivider(bool indented, QWidget* parent = nullptr);
    int inset() const { return inset_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int inset_;
};

// A title, an optional wrapping subtitle and a control at the trailing end.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    SettingsRow(const QString& title, const QString& subtitle, bool indented, QWidget* control,
                QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QWidget* control() const { return control_; }

private:
    QLabel* title_;
    QLabel* subtitle_ = nullptr;
    QWidget* control_;
};

// A row whose control is an emerald switch.
class SettingsToggleRow final : public SettingsRow {
    Q_OBJECT
public:
    SettingsToggleRow(const QString& title, const QString& subtitle, bool indented, QWidget* parent = nullptr);
    KitSwitch* toggle() const { return static_cast<KitSwitch*>(control()); }
};

// Dims rows that cannot be used now and blocks their controls; they keep showing their values.
void setUsable(QWidget* widget, bool usable);
// The opacity `widget` is drawn at: 1, or the dimmed opacity while it cannot be used.
double contentOpacity(const QWidget* widget);

// A pop-up menu of options at a fixed width, its label hidden.
QComboBox* makeSettingsPicker(const QStringList& options, int width, QWidget* parent = nullptr);

} // namespace TamsioMac
