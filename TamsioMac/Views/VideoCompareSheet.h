/*
 * Declares the sheet that compares a compressed preview against its source, built from a
 * ComparePreview that it keeps by value in preview_. The two QMediaPlayer pointers and the
 * ComparePlayback object are exposed so callers and tests can drive the transport directly. The
 * build and buildX helpers declare the header, the toggle area, the split area, the transport row
 * and the footer. The widget members are the parts that restyle and refreshTransport later update.
 * Players is only declared here, so the destructor is declared out of line, where a
 * std::unique_ptr to it can be destroyed once the type is complete.
 */
#pragma once

#include "TamsioMac/Models/ActiveMacSheet.h"

#include <QWidget>

#include <memory>

class QMediaPlayer;
class QSlider;

namespace TamsioMac {

class ComparePlayback;
class KitButton;
class KitPill;
class KitSegmented;
class NativeVideoSurface;

// The sheet that plays the five-second compressed slice against its source: one picture at a
// time (switched between the two) or both side by side, a transport row, the two sizes, and Done.
// The transport's rules live in ComparePlayback; this view draws it and forwards its controls.
class VideoCompareSheet final : public QWidget {
    Q_OBJECT
public:
    // toggle shows one picture at a time, chosen by showCompressed; sideBySide shows both tiles.
    enum class CompareLayout { toggle, sideBySide };

    VideoCompareSheet(const ActiveMacSheet::ComparePreview& preview, QWidget* parent = nullptr);
    ~VideoCompareSheet() override;

    CompareLayout layoutMode() const { return layoutMode_; }
    void setLayoutMode(CompareLayout mode);
    bool showCompressed() const { return showCompressed_; }
    void setShowCompressed(bool compressed);

    // Dereferences playback_ without a check, so it may only be called while playback_ holds an
    // object.
    ComparePlayback& playback() const { return *playback_; }
    // Both player pointers start as nullptr and stay null until they are assigned.
    QMediaPlayer* compressedPlayer() const { return compressedPlayer_; }
    QMediaPlayer* originalPlayer() const { return originalPlayer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Players;

    void build();
    QWidget* buildHeader();
    QWidget* buildToggleArea();
    QWidget* buildSplitArea();
    QWidget* buildTransport();
    QWidget* buildFooter();
    // Reports the tile's surface and pill through the two out-parameters, so one helper can fill
    // either pair of members.
    QWidget* labeledPlayerTile(QMediaPlayer* player, const QString& label, const QColor& accent, double radius,
                               NativeVideoSurface** surface, KitPill** pill);
    void observePlayers();
    void tearDownPlayers();
    void restyle();
    void refreshTransport();

    ActiveMacSheet::ComparePreview preview_;
    // A new sheet starts in toggle layout with the compressed picture selected.
    CompareLayout layoutMode_ = CompareLayout::toggle;
    bool showCompressed_ = true;
    bool started_ = false;

    std::unique_ptr<Players> players_;
    QMediaPlayer* compressedPlayer_ = nullptr;
    QMediaPlayer* originalPlayer_ = nullptr;
    std::unique_ptr<ComparePlayback> playback_;

    KitPill* title_ = nullptr;
    KitPill* subtitle_ = nullptr;
    KitSegmented* layoutPicker_ = nullptr;
    KitSegmented* sidePicker_ = nullptr;
    QWidget* splitArea_ = nullptr;
    NativeVideoSurface* toggleSurface_ = nullptr;
    KitPill* togglePill_ = nullptr;
    NativeVideoSurface* originalTile_ = nullptr;
    NativeVideoSurface* compressedTile_ = nullptr;
    KitPill* originalPill_ = nullptr;
    KitPill* compressedPill_ = nullptr;
    QWidget* transport_ = nullptr;
    KitButton* playButton_ = nullptr;
    QSlider* slider_ = nullptr;
    KitPill* timeLabel_ = nullptr;
    KitButton* soundButton_ = nullptr;
    KitPill* sizes_ = nullptr;
    KitButton* doneButton_ = nullptr;
};

} // namespace TamsioMac
