// The result card's copy and reveal buttons tell what they do on pointing, on a real X server
// where its panel, which never takes the focus, is never the active window.
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Views/FloatingResultCardView.h"
#include "TamsioMac/Views/Kit/KitButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolTip>

namespace {

using namespace TamsioMac;

TEST(ResultCardOnX11, TheCopyAndRevealButtonsShowTheirTooltips) {
    if (!qEnvironmentVariableIsSet("DISPLAY")) GTEST_SKIP() << "needs an X server";
    ResultCardModel card;
    card.outputURL = QUrl::fromLocalFile(QStringLiteral("/clips/clip_vesk.mp4"));
    card.cardSize = ResultCardRules::cardSize(false, false);
    ResultCardPanel panel;
    panel.setCard(card, {});
    panel.setFrame(QRect(QPoint(200, 200), ResultCardRules::panelSize(panel.fittedCardSize(card))));
    panel.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_FALSE(panel.isActiveWindow());

    const struct {
        const char* button;
        const char* key;
    } buttons[] = {{"copyButton", "Copy (⌘V)"}, {"revealButton", "Reveal in Finder"}};
    for (const auto& row : buttons) {
        auto* button = panel.findChild<KitButton*>(QLatin1String(row.button));
        ASSERT_NE(button, nullptr) << row.button;
        const QString help = localized(QString::fromUtf8(row.key));
        QTest::mouseMove(button, button->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == help; }, 3000))
            << row.button << " shows \"" << QToolTip::text().toStdString() << "\"";
    }
    QToolTip::hideText();
    panel.orderOut();
}

} // namespace
