/*
 * Gives the main window its size limits and workspace content, and keeps a window inside its
 * screen's available area. keepInsideAvailableArea attaches an event filter, owned by the window,
 * that runs on every Show and Resize. The filter measures the decoration as the gap between frame
 * and client geometry, asks fittedIntoArea for a fitted rectangle and applies it only when it
 * differs. Full-screen and maximised windows are left alone.
 */
#include "TamsioMac/Views/MainWindow.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Views/MainWorkspaceView.h"

#include <QEvent>
#include <QScreen>

#include <algorithm>

namespace TamsioMac {

MainWindow::MainWindow(MacAppState& state, QWidget* parent) : QMainWindow(parent), state_(state) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Tamsio"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
    // The workspace's settings request is forwarded as this window's settingsRequested signal.
    workspace_ = new MainWorkspaceView(state_, [this] { emit settingsRequested(); }, this);
    setCentralWidget(workspace_);
}

namespace {

// Fits its window into the screen's available area at every show and resize.
class AvailableAreaKeeper final : public QObject {
public:
    // Parented to the window, so the filter is deleted together with it.
    explicit AvailableAreaKeeper(QWidget& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets the event reach the window unchanged; the filter only watches.
        if (watched == &window_ && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) fit();
        return false;
    }

private:
    void fit() {
        const QScreen* screen = window_.screen();
        // A full-screen window covers the panels on purpose; a maximised one is the area already.
        if (!screen || (window_.windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized))) return;
        // Known once a window manager has framed the window; none before its first showing.
        const QRect frameGeometry = window_.frameGeometry();
        const QRect geometry = window_.geometry();
        // Before the first framing, frameGeometry equals geometry, so every margin is zero and
        // only the client area is fitted.
        const QMargins frame(geometry.left() - frameGeometry.left(), geometry.top() - frameGeometry.top(),
                             frameGeometry.right() - geometry.right(), frameGeometry.bottom() - geometry.bottom());
        const QRect fitted = fittedIntoArea(geometry, frame, window_.minimumSize(), screen->availableGeometry());
        // setGeometry sends another Resize that re-enters fit; because the fitted result fits
        // already, it comes back equal and the loop ends.
        if (fitted != geometry) window_.setGeometry(fitted);
    }

    QWidget& window_;
};

} // namespace

QRect fittedIntoArea(const QRect& geometry, const QMargins& frame, const QSize& minimum, const QRect& available) {
    const QSize room = available.size().shrunkBy(frame);
    // The minimum is applied last, so it wins over the room. Example: an 1440x900 area with a
    // 28-pixel top frame gives 1440x872 of room, so an 880x1000 window becomes 880x872.
    const QSize size = geometry.size().boundedTo(room).expandedTo(minimum);
    const int left = available.left() + frame.left();
    const int top = available.top() + frame.top();
    // The max keeps the upper bound from falling below the lower one. Example: area x 0..1439, no
    // frame, width 880: the bound is 1439-880+1 = 560, so x 700 becomes 560. A window wider than
    // the room gets x = left.
    const int x = std::clamp(geometry.x(), left, std::max(left, available.right() - frame.right() - size.width() + 1));
    const int y = std::clamp(geometry.y(), top, std::max(top, available.bottom() - frame.bottom() - size.height() + 1));
    return {QPoint(x, y), size};
}

void keepInsideAvailableArea(QWidget& window) { window.installEventFilter(new AvailableAreaKeeper(window)); }

} // namespace TamsioMac
