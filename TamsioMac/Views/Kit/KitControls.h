#pragma once

#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/Kit/KitPalette.h"

#include <QAbstractButton>
#include <QList>
#include <QSlider>
#include <QWidget>

class QButtonGroup;

namespace TamsioMac {

// An on/off switch: a capsule track, emerald when on, with a round knob. Its accessible name is
// its help text.
class KitSwitch : public KitButton {
    Q_OBJECT
public:
    explicit KitSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

// A slider whose value a screen reader (or any accessibility client) may set to any number: a
// value beyond the range is held to its nearer end before it becomes an integer, where Qt's own
// slider converts first and lets 3e9 wrap around to the minimum.
class KitSlider : public QSlider {
    Q_OBJECT
public:
    explicit KitSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
};

// A segmented picker: one segment per title, exactly one selected. Each segment is a button of
// its own, so Tab reaches it and Space or Enter selects it; the arrow keys move the selection.
class KitSegmented : public QWidget {
    Q_OBJECT
public:
    explicit KitSegmented(QWidget* parent = nullptr);

    void setTitles(const QStringList& titles);
    int count() const { return static_cast<int>(segments_.size()); }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    KitButton* segment(int index) const { return segments_.value(index); }

    QSize sizeHint() const override;

signals:
    // Sent when a person picks another segment, not when setCurrentIndex is called.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();
    void pick(int index);

    QList<KitButton*> segments_;
    int current_ = -1;
};

// The progress ring of a running item: a track circle, the arc from the top over `arcFraction`
// of the circle, and a text in its middle, on a translucent disc.
class KitProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit KitProgressRing(QWidget* parent = nullptr);

    void setValue(double arcFraction, const QString& text);
    double arcFraction() const { return arcFraction_; }
    QString text() const { return text_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double arcFraction_ = 0;
    QString text_;
};

// A container drawn as a card: a filled rounded rectangle with a gradient inner border.
class KitCard : public QWidget {
    Q_OBJECT
public:
    explicit KitCard(QWidget* parent = nullptr);
    void setRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_ = 12;
};

// A plain panel: a rounded rectangle filled with one colour of the palette and outlined inside its
// edge in the border colour. The colour is read at each paint, so the panel follows the look.
class KitOutlinedPanel : public QWidget {
    Q_OBJECT
public:
    KitOutlinedPanel(double radius, QColor KitPalette::*fill, double lineWidth, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    QColor KitPalette::*fill_;
    double lineWidth_;
};

// A one-pixel separator line between regions.
class KitDivider : public QWidget {
    Q_OBJECT
public:
    explicit KitDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace TamsioMac
