#pragma once

#include "TamsioMac/Views/GalleryMediaCard.h"
#include "TamsioMac/Views/WorkspaceActions.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QVariantAnimation;

namespace TamsioMac {

class KitButton;
class KitPill;
class MacAppState;

// The notice over the stage, with its close button.
class NoticeBanner final : public QWidget {
    Q_OBJECT
public:
    NoticeBanner(MacAppState& state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    MacAppState& state_;
    KitPill* symbol_;
    KitPill* text_;
    KitButton* close_;
};

// What the stage shows while the queue is empty: an invitation to drop files, the button that
// opens the file chooser and the sample links. It takes its targeted look while files are dragged
// over the window.
class EmptyDropCanvas final : public QWidget {
    Q_OBJECT
public:
    EmptyDropCanvas(MacAppState& state, const WorkspaceActions& actions, QWidget* parent = nullptr);

    void setDropTargeted(bool targeted);
    bool isDropTargeted() const { return targeted_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    MacAppState& state_;
    const WorkspaceActions& actions_;
    bool targeted_ = false;
    double targetedness_ = 0; // 0 to 1, eased between the two looks
    QVariantAnimation* animation_;
    KitPill* badge_;
    KitPill* title_;
    KitPill* subtitle_;
    KitButton* chooseButton_;
    KitButton* chooseFolderButton_;
    KitPill* tryPrefix_;
    QList<KitButton*> sampleLinks_;
    QList<KitPill*> separators_;
};

// The cards, in adaptive columns that share the width. A change of the items updates the cards
// whose items changed and keeps the others; new items get at most `cardsMadePerTurn` cards in a
// turn of the event loop, the rest in the next turns.
class GalleryGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardsMadePerTurn = 1;

    GalleryGrid(MacAppState& state, const WorkspaceActions& actions, QWidget* parent = nullptr);

    // None while the item's card is still to be made.
    GalleryMediaCard* card(const QUuid& id) const { return cards_.value(id); }
    // The cards made so far, in the items' order.
    QList<GalleryMediaCard*> cards() const;

    // Draws the sample card `sample`, unseen, then the next one a turn later, until all are drawn.
    // Run once while the window is idle after start, so that the first cards a drop brings find
    // their fonts, symbols and shadow ready instead of loading them all within one frame.
    void rehearseCard(qsizetype sample);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void place();
    // Each card's width in a grid `gridWidth` wide.
    static int cardWidth(int gridWidth);
    // The card's area and its shadow's.
    void repaintAround(const QRect& cardArea);

    MacAppState& state_;
    const WorkspaceActions& actions_;
    QHash<QUuid, GalleryMediaCard*> cards_;
    QList<QUuid> order_;
    // Cards made since the event loop last turned, and whether the next turn is awaited.
    int cardsMadeThisTurn_ = 0;
    bool nextTurnDue_ = false;
    qsizetype laidOutItems_ = -1;
    // The cards' shadow, made again only when the screen's pixel ratio changes.
    GalleryMediaCard::Shadow cardShadow_;
};

// The queue bar over the gallery.
class QueueBar final : public QWidget {
    Q_OBJECT
public:
    QueueBar(MacAppState& state, const WorkspaceActions& actions, QWidget* parent = nullptr);

private:
    void refresh();

    MacAppState& state_;
    const WorkspaceActions& actions_;
    KitPill* title_;
    KitPill* saved_;
    KitButton* stop_;
    KitButton* clear_;
    KitButton* add_;
    KitButton* addFolder_;
};

// The middle region: the banner, then the empty canvas or the queue bar over the gallery.
class MainStage final : public QWidget {
    Q_OBJECT
public:
    MainStage(MacAppState& state, const WorkspaceActions& actions, QWidget* parent = nullptr);

    EmptyDropCanvas* canvas() const { return canvas_; }
    GalleryGrid* gallery() const { return gallery_; }

private:
    void refresh();

    MacAppState& state_;
    QWidget* bannerBox_;
    QStackedWidget* pages_;
    EmptyDropCanvas* canvas_;
    QWidget* queuePage_;
    QScrollArea* galleryScroll_;
    GalleryGrid* gallery_;
};

// The bottom region: the screen-recording, clipboard and MCP pills.
class AutomationStatusBar final : public QWidget {
    Q_OBJECT
public:
    AutomationStatusBar(MacAppState& state, const WorkspaceActions& actions, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    MacAppState& state_;
    const WorkspaceActions& actions_;
    KitButton* screenPill_;
    KitButton* clipboardPill_;
    KitButton* mcpPill_;
};

} // namespace TamsioMac
