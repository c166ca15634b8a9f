#pragma once

#include "TamsioMac/Models/DropPresetZone.h"
#include "TamsioMac/Services/FloatingDropZoneController.h"
#include "TamsioMac/Views/FloatingPanel.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace TamsioMac {

// One zone of the shelf: files dropped on it are compressed with its preset.
class PresetDropBucket final : public QWidget {
    Q_OBJECT
public:
    PresetDropBucket(DropPresetZone zone, QWidget* parent = nullptr);

    DropPresetZone zone() const { return zone_; }
    void setTargeted(bool targeted);
    bool isTargeted() const { return targeted_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void targetChanged(bool targeted);
    void dropped(const QList<QUrl>& urls);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DropPresetZone zone_;
    QColor accent_;
    bool targeted_ = false;
};

// The shelf: a header with its close button over the four zones.
class FloatingDropShelfView final : public QWidget {
    Q_OBJECT
public:
    FloatingDropShelfView(DropShelfCallbacks callbacks, QWidget* parent = nullptr);

    std::optional<DropPresetZone> hoveredZone() const { return hoveredZone_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void targetChanged(PresetDropBucket* bucket, bool targeted);

    DropShelfCallbacks callbacks_;
    std::optional<DropPresetZone> hoveredZone_;
    QList<PresetDropBucket*> buckets_;
};

// The floating panel that shows the shelf.
class DropShelfPanel final : public FloatingPanel<DropShelfSurface> {
public:
    DropShelfPanel();
    int fittedHeight() const override;
    void setShelf(DropShelfCallbacks callbacks) override;
};

} // namespace TamsioMac
