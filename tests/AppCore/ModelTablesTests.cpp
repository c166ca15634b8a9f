/*
 * Checks the app's fixed model tables against literal expectations. It covers media-kind detection
 * by extension, quick reprocess action labels, identity and the format bar of each kind, and the
 * raw values and labels of the mode enums in declaration order. It also covers settings tab rows,
 * theme colours, sheet identifiers, status equality and the English string table. Most tests build
 * an array of cases and loop over it, streaming the input into the failure message so a broken row
 * names itself. Expected labels mostly come from the same localized() lookup the app uses, so
 * those rows pin the key and the order rather than the English wording.
 */
#include "TamsioMac/Models/ActiveMacSheet.h"
#include "TamsioMac/Models/AppAppearanceMode.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/CompressionTaskItem.h"
#include "TamsioMac/Models/DropPresetZone.h"
#include "TamsioMac/Models/MacTargetMBQuickPick.h"
#include "TamsioMac/Models/MediaKind.h"
#include "TamsioMac/Models/OutputSaveStrategy.h"
#include "TamsioMac/Models/QuickReprocessAction.h"
#include "TamsioMac/Models/RawValueText.h"
#include "TamsioMac/Models/SettingsTab.h"
#include "TamsioMac/Models/UniversalVeskMode.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace TamsioMac;
using VideoCore::allCases;
using A = QuickReprocessAction;

namespace {

// Only the last extension counts, in any letter case. "movie.mov.png" is therefore an image and
// "archive.tar.gz" has no kind. A dotted folder ("/in.mov/file") gives no kind, and a trailing dot
// leaves an empty extension and no kind.
TEST(MediaKindDetection, ByTheLastExtensionInAnyCase) {
    struct Case {
        const char* path;
        // std::nullopt means the path must not be taken in as media at all.
        std::optional<MediaKind> kind;
    };
    const Case cases[] = {
        {"/in/Clip.MOV", MediaKind::video},   {"/in/clip.mov", MediaKind::video},
        {"/in/a.3gp", MediaKind::video},      {"/in/photo.JPEG", MediaKind::image},
        {"/in/Screencast.webm", MediaKind::video}, {"/in/Screencast.WEBM", MediaKind::video},
        {"/in/shot.webp", MediaKind::image},  {"/in/scan.PDF", MediaKind::pdf},
        {"/in/voice.M4A", MediaKind::audio},  {"/in/take.flac", MediaKind::audio},
        {"/in/movie.mov.png", MediaKind::image}, {"/in/notes.txt", std::nullopt},
        {"/in/README", std::nullopt},         {"/in/archive.tar.gz", std::nullopt},
        {"/in.mov/file", std::nullopt},       {"/in/trailing.", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detectMediaKind(QUrl::fromLocalFile(QString::fromUtf8(c.path))), c.kind) << c.path;
}

// The image and audio sets must equal these literals exactly, so an extension added to the engine
// has to be added here too.
TEST(MediaKindDetection, ImageAndAudioSetsAreTheEnginesAndShareNoMember) {
    EXPECT_EQ(supportedImageExtensions(),
              (QSet<QString>{"png", "jpg", "jpeg", "heic", "heif", "tiff", "tif", "webp", "bmp"}));
    EXPECT_EQ(supportedAudioExtensions(), (QSet<QString>{"wav", "aiff", "aif", "caf", "flac", "mp3", "m4a", "aac"}));
    // Taking addresses works because each supported*Extensions() returns a reference, so the list
    // holds the sets themselves rather than copies.
    const QList<const QSet<QString>*> sets{&supportedVideoExtensions(), &supportedImageExtensions(),
                                           &supportedPDFExtensions(), &supportedAudioExtensions()};
    // Each unordered pair is checked once (six pairs for four sets), so no extension can be
    // claimed by two kinds.
    for (qsizetype i = 0; i < sets.size(); ++i)
        for (qsizetype j = i + 1; j < sets.size(); ++j) EXPECT_FALSE(sets[i]->intersects(*sets[j])) << i << j;
}

// A target-MB label truncates rather than rounds: 7.9 gives "≤7MB" and 0.5 gives "≤0MB". The
// expected texts go through fromUtf8 because of ≤, → and ↓.
TEST(QuickReprocessActionTable, LabelsAreTheLiterals) {
    struct Case {
        A action;
        const char* label;
    };
    using namespace VideoCore;
    const Case cases[] = {
        {A::videoTargetMB(10), "≤10MB"},
        {A::videoTargetMB(7.9), "≤7MB"},
        {A::videoTargetMB(0.5), "≤0MB"},
        {A::videoCodec(VideoCodecChoice::hevc), "HEVC"},
        {A::videoCodec(VideoCodecChoice::h264), "MP4"},
        {A::imageFormat(ImageOutputFormat::smart), "Smart"},
        {A::imageFormat(ImageOutputFormat::jpeg), "JPG"},
        {A::imageFormat(ImageOutputFormat::heic), "HEIC"},
        {A::imageFormat(ImageOutputFormat::png), "PNG"},
        {A::imageScale(0.75), "75%↓"},
        {A::imageScale(0.5), "50%↓"},
        {A::pdfPreset(PDFCompressionPreset::highQuality), "200 DPI"},
        {A::pdfPreset(PDFCompressionPreset::balanced), "150 DPI"},
        {A::pdfPreset(PDFCompressionPreset::maxSpace), "Compact"},
        {A::audioPreset(AudioCompressionPreset::highQuality), "192k"},
        {A::audioPreset(AudioCompressionPreset::balanced), "128k"},
        {A::audioPreset(AudioCompressionPreset::voiceCompact), "64k"},
        {A::videoLosslessMP4(), "MOV→MP4"},
        {A::videoExtractM4A(), "M4A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.action.label(), QString::fromUtf8(c.label));
        // id() is the label itself, so two actions whose labels match share an id.
        EXPECT_EQ(c.action.id(), c.action.label());
    }
}

// == compares the case together with its payload, while id() compares only the label. For example,
// 10 and 10.4 MB are unequal values, yet both label as "≤10MB" and so share an id.
TEST(QuickReprocessActionTable, EqualityIsCaseAndPayloadWhileIdentityIsTheLabel) {
    using namespace VideoCore;
    EXPECT_EQ(A::videoTargetMB(10), A::videoTargetMB(10.0));
    EXPECT_NE(A::videoTargetMB(10), A::videoTargetMB(10.4));
    EXPECT_EQ(A::videoTargetMB(10).id(), A::videoTargetMB(10.4).id());
    EXPECT_NE(A::imageFormat(ImageOutputFormat::jpeg), A::imageFormat(ImageOutputFormat::png));
    EXPECT_NE(A::videoLosslessMP4(), A::videoExtractM4A());
    // Same-named presets of different kinds are different cases and never compare equal.
    EXPECT_NE(A::pdfPreset(PDFCompressionPreset::balanced), A::audioPreset(AudioCompressionPreset::balanced));
}

// Each kind's bar has a fixed order. The image bar offers no Smart entry even though Smart has a
// label.
TEST(QuickReprocessActionTable, FormatBarPerKind) {
    const auto labels = [](MediaKind kind) {
        QStringList texts;
        for (const auto& action : defaultFormatBarActions(kind)) texts << action.label();
        return texts;
    };
    EXPECT_EQ(labels(MediaKind::video), (QStringList{"≤10MB", "≤5MB", "MOV→MP4", "HEVC", "M4A"}));
    EXPECT_EQ(labels(MediaKind::image), (QStringList{"JPG", "HEIC", "PNG", "75%↓", "50%↓"}));
    EXPECT_EQ(labels(MediaKind::pdf), (QStringList{"200 DPI", "150 DPI", "Compact"}));
    EXPECT_EQ(labels(MediaKind::audio), (QStringList{"192k", "128k", "64k"}));
}

// allCases yields members in declaration order. Joining raw value and texts with "|" lets one list
// comparison check order and every text together.
TEST(ModeTables, RawValuesOrderAndLabels) {
    QStringList modes;
    for (auto mode : allCases<UniversalVeskMode>())
        modes << rawValueText(mode) + "|" + shortTitle(mode) + "|" + subtitle(mode);
    EXPECT_EQ(modes, (QStringList{
                         "smartVesk|" + localized(u"umode.smart") + "|" + localized(u"umode.smart.sub"),
                         "targetMB|" + localized(u"umode.target") + "|" + localized(u"umode.target.sub"),
                         "highQualityArchive|" + localized(u"umode.archive") + "|" + localized(u"umode.archive.sub"),
                     }));

    QStringList picks;
    for (auto pick : allCases<MacTargetMBQuickPick>()) picks << rawValueText(pick) + "|" + label(pick);
    // Only the custom pick is localized; the other three labels are literal texts.
    EXPECT_EQ(picks, (QStringList{"githubDiscord10|GitHub / Discord · 10 MB", "email25|Email · 25 MB",
                                  "slack50|Slack / Web · 50 MB", "custom|" + localized(u"preset.custom_mb")}));

    QStringList zones;
    for (auto zone : allCases<DropPresetZone>()) zones << rawValueText(zone) + "|" + subtitle(zone);
    EXPECT_EQ(zones, (QStringList{"fit10MB|GitHub / Discord", "movToMP4|" + localized(u"dropzone.mov_sub"),
                                  "smartShrink|" + localized(u"dropzone.smart_sub"),
                                  "downscale50|" + localized(u"dropzone.half_sub")}));

    QStringList strategies;
    for (auto strategy : allCases<OutputSaveStrategy>()) strategies << rawValueText(strategy) + "|" + label(strategy);
    EXPECT_EQ(strategies, (QStringList{"besideSource|" + localized(u"output.beside_source"),
                                       "stagingOnly|" + localized(u"output.staging_only")}));

    QStringList appearances;
    for (auto mode : allCases<AppAppearanceMode>()) appearances << rawValueText(mode);
    // Appearance labels are not compared here; NoModelLabelShowsARawKey only checks that none is a
    // bare key.
    EXPECT_EQ(appearances, (QStringList{"system", "light", "dark"}));
    EXPECT_EQ(fromRawValueText<UniversalVeskMode>("targetMB"), UniversalVeskMode::targetMB);
    // Raw-value parsing is case-sensitive, so a differently cased spelling gives nullopt rather
    // than the nearest member.
    EXPECT_EQ(fromRawValueText<UniversalVeskMode>("targetmb"), std::nullopt);
}

// Rows are matched to allCases by position, so this table also fixes the tab order.
TEST(SettingsTabTable, OrderTitlesIconsAndTints) {
    struct Row {
        SettingsTab tab;
        const char* raw;
        QString title;
        const char* icon;
    };
    const Row rows[] = {
        {SettingsTab::general, "general", localized(u"settings.tab.general"), "gearshape.fill"},
        {SettingsTab::screenAndFolders, "screenAndFolders", localized(u"settings.tab.screen_folders"),
         "record.circle.fill"},
        {SettingsTab::clipboard, "clipboard", localized(u"settings.tab.clipboard"), "doc.on.clipboard.fill"},
        {SettingsTab::video, "video", localized(u"settings.tab.video"), "film.fill"},
        {SettingsTab::images, "images", localized(u"settings.tab.images"), "photo.fill"},
        {SettingsTab::pdf, "pdf", "PDF", "doc.richtext.fill"},
        {SettingsTab::audio, "audio", localized(u"settings.tab.audio"), "waveform"},
        {SettingsTab::dropShelf, "dropShelf", localized(u"settings.tab.drop_shelf"), "tray.and.arrow.down.fill"},
        {SettingsTab::floatingHUD, "floatingHUD", localized(u"settings.tab.floating_hud"),
         "rectangle.inset.bottomright.filled"},
        {SettingsTab::mcpAndCLI, "mcpAndCLI", "MCP & CLI", "sparkles"},
        {SettingsTab::about, "about", localized(u"settings.tab.about"), "info.circle.fill"},
    };
    const auto tabs = allCases<SettingsTab>();
    // ASSERT rather than EXPECT: a changed tab count stops the test before rows[i] could read past
    // the array.
    ASSERT_EQ(tabs.size(), std::size(rows));
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(tabs[i], rows[i].tab);
        EXPECT_EQ(rawValueText(rows[i].tab), rows[i].raw);
        EXPECT_EQ(title(rows[i].tab), rows[i].title);
        EXPECT_EQ(icon(rows[i].tab), rows[i].icon);
    }
    EXPECT_EQ(fromRawValueText<SettingsTab>("pdf"), SettingsTab::pdf);
    // "PDF" is that tab's title, not its raw value, so it must not parse.
    EXPECT_EQ(fromRawValueText<SettingsTab>("PDF"), std::nullopt);
    // Tints depend on tab and appearance. The about tab borrows the secondary text colour of the
    // given appearance.
    EXPECT_EQ(tint(SettingsTab::screenAndFolders, ThemeAppearance::dark), MacTheme::coral());
    EXPECT_EQ(tint(SettingsTab::images, ThemeAppearance::light), MacTheme::emerald());
    EXPECT_EQ(tint(SettingsTab::mcpAndCLI, ThemeAppearance::light), MacTheme::emerald());
    EXPECT_EQ(tint(SettingsTab::about, ThemeAppearance::dark), MacTheme::textSecondary(ThemeAppearance::dark));
}

TEST(ThemeColours, FixedValuesAndTheCardFillPerAppearance) {
    EXPECT_EQ(MacTheme::emerald(), QColor::fromRgbF(0.063f, 0.725f, 0.506f));
    EXPECT_NEAR(MacTheme::emeraldDim().alphaF(), 0.14, 0.001);
    // rgb() drops alpha, so emeraldDim must be emerald's colour with only its alpha lowered.
    EXPECT_EQ(MacTheme::emeraldDim().rgb(), MacTheme::emerald().rgb());
    EXPECT_EQ(MacTheme::coral(), QColor::fromRgbF(0.92f, 0.3f, 0.3f));
    // In dark appearance the card fill is translucent white, in light translucent black, each
    // alpha checked within ±0.003.
    EXPECT_EQ(MacTheme::cardFill(ThemeAppearance::dark).rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(MacTheme::cardFill(ThemeAppearance::dark).alphaF(), 0.055, 0.003);
    EXPECT_EQ(MacTheme::cardFill(ThemeAppearance::light).rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(MacTheme::cardFill(ThemeAppearance::light).alphaF(), 0.032, 0.003);
    // In light appearance the plain border's alpha must be 0.6 of borderStrong's.
    EXPECT_NEAR(MacTheme::border(ThemeAppearance::light).alphaF(),
                MacTheme::borderStrong(ThemeAppearance::light).alphaF() * 0.6, 0.005);
}

TEST(SheetAndStatus, IdentifiersAndEquality) {
    const auto sheet = ActiveMacSheet::comparePreview(
        {QUrl::fromLocalFile("/in/a.mov"), QUrl::fromLocalFile("/tmp/a.mp4"), "a.mov", 100, 10});
    // The compare sheet's id is "compare-" followed by the path of the payload's second URL, not
    // the source's.
    EXPECT_EQ(sheet.id(), "compare-/tmp/a.mp4");
    EXPECT_EQ(ActiveMacSheet::mcpSetup().id(), "mcp-setup");

    using Status = CompressionTaskItem::Status;
    // A running status compares its progress, and a failed one its message. Failed and skipped
    // differ even with the same message.
    EXPECT_EQ(Status::running(0.5), Status::running(0.5));
    EXPECT_NE(Status::running(0.5), Status::running(0.6));
    EXPECT_NE(Status::failed("a"), Status::skippedAlreadySmall("a"));
    EXPECT_NE(Status::failed("a"), Status::failed("b"));
    // A default-constructed Status is queued.
    EXPECT_EQ(Status::queued(), Status());
}

// Every key the app shows has an English text; a few texts that would be untrue here never appear.
TEST(StringTable, TextsSayWhatIsTrueOnThisDesktop) {
    // Any text containing one of these alternatives fails the check.
    const QRegularExpression foreign(QStringLiteral("⌘|Command|Finder|Dock|menu bar|Option"));
    for (const QString& key : localizedKeys()) {
        EXPECT_FALSE(localized(key).isEmpty()) << key.toStdString();
        EXPECT_FALSE(localized(key).contains(foreign)) << key.toStdString();
    }
    // A key with no text falls back to the key itself. localizedFormat on such a key appends the
    // argument to the key, as the next two lines show.
    EXPECT_EQ(localized(u"no.such.key"), "no.such.key");
    EXPECT_EQ(localizedFormat(u"notice.moved_to_trash", "a.mov"), "Moved a.mov to the Trash.");
    EXPECT_EQ(localizedFormat(u"M4A · ", "128 kbps"), "M4A · 128 kbps");
    EXPECT_EQ(localizedFormat(u"no.such.format", "x"), "no.such.formatx");
}

} // namespace

namespace {

// A label that is a key left without a text would read like "umode.smart".
TEST(StringTable, NoModelLabelShowsARawKey) {
    // Matches two or more dot-joined segments of lowercase letters, digits and underscores, such
    // as "umode.smart.sub". "PDF" or any text with a space or capital never matches.
    const QRegularExpression rawKey(QStringLiteral("^[a-z_0-9]+(\\.[a-z_0-9]+)+$"));
    QStringList labels;
    for (auto mode : allCases<UniversalVeskMode>()) labels << shortTitle(mode) << subtitle(mode);
    for (auto pick : allCases<MacTargetMBQuickPick>()) labels << label(pick);
    for (auto zone : allCases<DropPresetZone>()) labels << subtitle(zone);
    for (auto strategy : allCases<OutputSaveStrategy>()) labels << label(strategy);
    for (auto mode : allCases<AppAppearanceMode>()) labels << label(mode);
    for (auto tab : allCases<SettingsTab>()) labels << title(tab);
    // Each matching label is streamed out so the failure names the leaking key.
    for (const QString& text : labels) EXPECT_FALSE(rawKey.match(text).hasMatch()) << text.toStdString();
}

} // namespace
