// Texts a person must be able to read wherever they are drawn: the result card's saved share
// over any picture and the set-up sheet's command boxes in both looks, each at a contrast of at
// least 4.5 to 1 (the common bar for small text).
#include "AppSupport/FakeServices.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Views/FloatingResultCardView.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/Kit/KitPalette.h"
#include "TamsioMac/Views/Settings/MCPSetupViews.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace {

using namespace TamsioMac;

constexpr double readableContrast = 4.5;

// `top` laid over the opaque `bottom`, as the painter blends them.
QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

double luminance(const QColor& colour) {
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The contrast ratio of a (possibly see-through) text colour on an opaque background.
double contrast(const QColor& text, const QColor& background) {
    const double a = luminance(over(text, background));
    const double b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(Contrast, TheMeasureMatchesKnownPairs) {
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrast(QColor(118, 118, 118), Qt::white), 4.54, 0.01);
    EXPECT_NEAR(contrast(QColor(0, 0, 0, 0), Qt::white), 1.0, 0.001);
}

ResultCardModel cardOver(const QColor& picture) {
    ResultCardModel card;
    card.title = QStringLiteral("clip.mov");
    card.beforeText = QStringLiteral("48 MB");
    card.afterText = QStringLiteral("3.4 MB");
    card.savedPct = 93;
    card.outputURL = QUrl::fromLocalFile(QStringLiteral("/clips/clip_vesk.mp4"));
    card.thumbnail = QImage(160, 90, QImage::Format_RGB32);
    card.thumbnail.fill(picture);
    card.cardSize = ResultCardRules::cardSize(true, false);
    return card;
}

TEST(Readability, TheSavedShareOnTheResultCardReadsOverABrightOrADarkPicture) {
    // The card's shade only darkens a picture; leaving it out judges the badge on the picture itself.
    for (const QColor picture : {QColor(Qt::white), QColor(255, 236, 150), QColor(Qt::black)}) {
        FloatingResultCardView view(cardOver(picture), {});
        auto* badge = view.findChild<KitPill*>(QStringLiteral("savedBadge"));
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->text(), QStringLiteral("-93%"));
        const QColor background = over(badge->face().fill, picture);
        EXPECT_GE(contrast(badge->face().textColour, background), readableContrast) << "over " << picture.name().toStdString();
    }
}

// The colour the sheet paints at a point inside a box, clear of its rounded corners and its text.
QColor paintedBehindText(QWidget& sheet, const QImage& shot, const QWidget& box) {
    const QPoint inside = box.mapTo(&sheet, QPoint(box.width() - 4, box.height() / 2));
    return shot.pixelColor(qRound(inside.x() * shot.devicePixelRatio()), qRound(inside.y() * shot.devicePixelRatio()));
}

TEST(Readability, TheSetUpSheetsCommandBoxesReadInTheLightAndTheDarkLook) {
    TamsioTest::clearedPreferences();
    TamsioTest::FakeServices fakes;
    TamsioTest::ManualScheduler clock;
    MacAppState state(fakes.services());
    SettingsActions actions = SettingsActions::forState(state);
    actions.applicationDirectory = QStringLiteral("/opt/tamsio/bin");
    for (const ThemeAppearance look : {ThemeAppearance::light, ThemeAppearance::dark}) {
        KitPalette::setCurrent(look);
        MCPSetupSheet sheet(state, actions, clock);
        QTest::mouseClick(sheet.findChild<KitButton*>(QStringLiteral("advancedManual")), Qt::LeftButton);
        sheet.show();
        QApplication::processEvents();
        const QImage shot = sheet.grab().toImage();
        for (const char* name : {"configBox", "cliBox"}) {
            auto* box = sheet.findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(box, nullptr) << name;
            auto* text = box->findChild<QLabel*>(QStringLiteral("boxText"));
            ASSERT_NE(text, nullptr) << name;
            const QColor background = paintedBehindText(sheet, shot, *box);
            EXPECT_GE(contrast(text->palette().color(QPalette::WindowText), background), readableContrast)
                << name << (look == ThemeAppearance::dark ? " in the dark look" : " in the light look") << ", text "
                << text->palette().color(QPalette::WindowText).name(QColor::HexArgb).toStdString() << " on "
                << background.name().toStdString();
        }
    }
    KitPalette::setCurrent(ThemeAppearance::light);
}

} // namespace
