#pragma once

#include "TamsioMac/Models/CompressionTaskItem.h"
#include "TamsioMac/Views/Kit/KitButton.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace TamsioMac {

class KitSwitch;
class MacAppState;

// What the popover's controls start: the state's intake and automation operations, which
// `forState` binds, and the app's windows, the drop shelf and the end of the app, which the app
// gives. Tests may replace any of them to see what a control asks for.
struct MenuBarPopoverActions {
    std::function<void(const QList<QUrl>& urls)> enqueueDroppedURLs;
    std::function<void()> pickFiles;
    std::function<void()> pickFolder;
    std::function<void()> openMainWindow;
    std::function<void()> openSettings;
    std::function<void()> toggleDropShelf;
    std::function<void()> quit;
    std::function<void(bool enabled)> setScreenRecordingAutoShrinkEnabled;
    std::function<void(bool enabled)> setClipboardAutoMonitorEnabled;

    // Binds the intake and the switches to `state`.
    static MenuBarPopoverActions forState(MacAppState& state, std::function<void()> openMainWindow,
                                          std::function<void()> openSettings, std::function<void()> toggleDropShelf,
                                          std::function<void()> quit);
};

// The drop card: takes dropped local files, or opens the open panel when clicked.
class PopoverDropCard final : public KitButton {
    Q_OBJECT
public:
    explicit PopoverDropCard(QWidget* parent = nullptr);
    bool isDropTargeted() const { return dropTargeted_; }
    QSize sizeHint() const override;

signals:
    // One drop's local files, all at once.
    void filesDropped(const QList<QUrl>& urls);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDropTargeted(bool targeted);
    bool dropTargeted_ = false;
};

// One of the newest items: thumbnail, name, sizes and a copy button; dragging it drags the
// item's output file. The popover keeps its rows and gives them new items, so a row never goes
// away under its own click or drag.
class PopoverRecentRow final : public QWidget {
    Q_OBJECT
public:
    PopoverRecentRow(MacAppState& state, QWidget* parent = nullptr);
    void setItem(const CompressionTaskItem& item, const QImage& thumbnail);
    const CompressionTaskItem& item() const { return item_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    MacAppState& state_;
    CompressionTaskItem item_;
    QImage thumbnail_;
    KitPill* name_ = nullptr;
    KitPill* sizes_ = nullptr;
    KitButton* copy_ = nullptr;
    QPoint pressPosition_;
    bool pressed_ = false;
};

// The tray item's popover: a compact remote control for the state, shown as a frameless window
// above the others next to the tray icon. It keeps nothing of its own; it reads the state each
// time it is shown and while it is open.
//
// It is no pop-up that grabs the pointer: such a window closes at the press that starts a drag in
// another program, so its drop card could never take a drop. It closes instead on Esc, when
// another of the app's windows is activated, and on a click elsewhere on the desktop; a press that
// starts a drag is no such click.
class MenuBarPopoverView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 306;

    MenuBarPopoverView(MacAppState& state, MenuBarPopoverActions actions, QWidget* parent = nullptr);

    // Shows the popover at the tray icon (an empty `icon` when its place is unknown: then at the
    // pointer).
    void popUp(const QRect& icon);

    // Where the app hears of every left-button release and drag start on the desktop, a click in
    // another program closes the popover at its release. Elsewhere it closes as soon as another
    // program is activated.
    void setDesktopWatched(bool watched);
    // Some program, this one included, started a drag-and-drop.
    void dragStartedOnDesktop();
    // The left button went up anywhere; `elsewhere` unless over the popover or the icon that
    // opens it.
    void leftButtonReleasedOnDesktop(bool elsewhere);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    void buildPills(QVBoxLayout* column);
    void buildAutomation(QVBoxLayout* column);
    void buildFooter(QVBoxLayout* column);
    // Runs `action` after the pop-up has closed, so a window it opens is not hidden behind it.
    void closeThen(const std::function<void()>& action);

    // Only an open popover follows the state: the queue changes items many times a second.
    void refreshIfShown();
    void refresh();
    void refreshHeader();
    void refreshPills();
    void refreshSwitches();
    void refreshRecent();
    void refreshFooter();

    MacAppState& state_;
    MenuBarPopoverActions actions_;
    KitPill* logo_ = nullptr;
    KitPill* title_ = nullptr;
    KitPill* lifetime_ = nullptr;
    PopoverDropCard* dropCard_ = nullptr;
    KitButton* chooseFolderButton_ = nullptr;
    QList<KitButton*> pills_;
    QList<KitPill*> switchTitles_;
    KitSwitch* screenSwitch_ = nullptr;
    KitSwitch* copySwitch_ = nullptr;
    KitSwitch* clipboardSwitch_ = nullptr;
    QWidget* recent_ = nullptr;
    KitPill* recentCaption_ = nullptr;
    QList<PopoverRecentRow*> recentRows_;
    KitButton* openButton_ = nullptr;
    KitButton* shelfButton_ = nullptr;
    KitButton* settingsButton_ = nullptr;
    KitButton* quitButton_ = nullptr;
    QList<KitPill*> footerDots_;
    bool desktopWatched_ = false;
    bool dragUnderWay_ = false;
};

} // namespace TamsioMac
