/*
 * Checks two kit controls through simulated input. The switch takes its help text as its
 * accessible name and flips on a click, Space and Enter. The segmented picker moves its selection
 * and focus by click and arrow keys, and emits activated only for picks made by the user.
 */
#include "TamsioMac/Views/Kit/KitControls.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace TamsioMac;

TEST(KitControls, SwitchTogglesWithClickSpaceAndEnter) {
    KitSwitch toggle;
    toggle.setHelp(QStringLiteral("Watch the clipboard"));
    toggle.show();
    EXPECT_EQ(toggle.accessibleName(), QStringLiteral("Watch the clipboard"));
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    QTest::keyClick(&toggle, Qt::Key_Enter);
    // Enter is checked with a retrying wait, so a toggle that lands after keyClick returns still
    // counts.
    QTRY_VERIFY_WITH_TIMEOUT(toggle.isChecked(), 2000);
}

TEST(KitControls, SegmentedPicksWithClicksAndArrowKeys) {
    KitSegmented picker;
    picker.setTitles({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    picker.setCurrentIndex(0);
    picker.show();
    QSignalSpy activated(&picker, &KitSegmented::activated);
    EXPECT_EQ(picker.segment(1)->accessibleName(), QStringLiteral("Two"));

    QTest::mouseClick(picker.segment(2), Qt::LeftButton);
    EXPECT_EQ(picker.currentIndex(), 2);
    picker.segment(2)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(picker.segment(2), Qt::Key_Left);
    EXPECT_EQ(picker.currentIndex(), 1);
    EXPECT_EQ(picker.focusWidget(), picker.segment(1));
    QTest::keyClick(picker.segment(1), Qt::Key_Space);
    EXPECT_EQ(picker.currentIndex(), 1);
    picker.setCurrentIndex(0); // a change from the program is not a pick
    // There are two emissions, 2 from the click and 1 from the Left key. Space on the current
    // segment and setCurrentIndex add none.
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated[0][0].toInt(), 2);
    EXPECT_EQ(activated[1][0].toInt(), 1);
}

} // namespace
