// What a person sees fits where it is shown: windows and sheets inside the screen's available area.
#include "TamsioMac/Views/MainWindow.h"

#include <gtest/gtest.h>

namespace {

using namespace TamsioMac;

TEST(WindowPlacement, AWindowGoesInsideTheAvailableAreaFrameIncludedAndKeepsItsMinimum) {
    // A 1440 x 900 screen with a 27 high panel at the top, and a title bar of 37.
    const QRect available(0, 27, 1440, 873);
    const QMargins titleBar(0, 37, 0, 0);
    const QSize minimum(780, 610);
    struct Case {
        const char* name;
        QRect geometry;
        QMargins frame;
        QRect expected;
    };
    const Case cases[] = {
        {"inside stays", QRect(300, 100, 820, 640), titleBar, QRect(300, 100, 820, 640)},
        {"frame's foot exactly on the edge stays", QRect(300, 260, 820, 640), titleBar, QRect(300, 260, 820, 640)},
        {"one below the edge moves up by one", QRect(300, 261, 820, 640), titleBar, QRect(300, 260, 820, 640)},
        {"the settings window as seen, off the foot", QRect(310, 275, 820, 640), titleBar, QRect(310, 260, 820, 640)},
        {"title bar above the area comes down", QRect(300, 30, 820, 640), titleBar, QRect(300, 64, 820, 640)},
        {"off the right edge comes back", QRect(900, 100, 820, 640), titleBar, QRect(620, 100, 820, 640)},
        {"off the left edge comes back", QRect(-40, 100, 820, 640), titleBar, QRect(0, 100, 820, 640)},
        {"taller than the area shrinks to it", QRect(300, 100, 820, 900), titleBar, QRect(300, 64, 820, 836)},
        {"wider than the area shrinks to it", QRect(0, 100, 1600, 640), titleBar, QRect(0, 100, 1440, 640)},
        {"without a frame the client itself fits", QRect(300, 300, 820, 640), QMargins(), QRect(300, 260, 820, 640)},
    };
    for (const Case& c : cases) EXPECT_EQ(fittedIntoArea(c.geometry, c.frame, minimum, available), c.expected) << c.name;

    // An area lower than the minimum: the window keeps its minimum height with the title bar on screen.
    EXPECT_EQ(fittedIntoArea(QRect(100, 300, 820, 640), titleBar, minimum, QRect(0, 0, 800, 600)),
              QRect(0, 37, 800, 610));
}

} // namespace
