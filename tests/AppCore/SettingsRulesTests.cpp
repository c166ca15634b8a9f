/*
 * Tests the settings-window rules: how the sidebar search keeps tabs and group headers, which
 * status dots and dimmed rows follow MacAppState switches, the picker option lists, the helper
 * texts, and the MCP setup texts. Several tests go past string checks: they parse the generated
 * configuration with QJsonDocument, run commands through sh, link the built command-line tool into
 * a scratch folder with a hostile name and query it as an MCP server over standard input.
 * CopyConfirmation runs on a manual clock, so every expiry below lands on an exact millisecond.
 */
#include "AppSupport/FakeServices.h"
#include "Fixtures/InteractiveProcess.h"
#include "Fixtures/TemporaryFolder.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/MCPSetupTexts.h"
#include "TamsioMac/App/SettingsPaneRules.h"
#include "TamsioMac/App/SettingsSidebar.h"
#include "TamsioMac/Models/AppStrings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace TamsioMac;
using namespace std::chrono_literals;
using enum SettingsTab;

namespace {

// Flattens the filtered sidebar into its tabs in group order, so one comparison checks both which
// tabs survive and their order.
QList<SettingsTab> keptTabs(const QString& search) {
    QList<SettingsTab> tabs;
    for (const auto& group : filteredSettingsSidebar(search)) tabs += group.tabs;
    return tabs;
}

// Gives one entry per surviving group; a group without a title key shows as "-", so the untitled
// first group is still counted and placed.
QStringList keptHeaders(const QString& search) {
    QStringList headers;
    for (const auto& group : filteredSettingsSidebar(search)) headers.append(group.titleKey.value_or(QStringLiteral("-")));
    return headers;
}

// Every tab in sidebar order; the header list below has five groups, the first untitled.
const QList<SettingsTab> everyTab{general, clipboard, screenAndFolders, video, images, pdf,
                                  audio,   dropShelf, floatingHUD,      mcpAndCLI, about};
const QStringList everyHeader{"-", "settings.group.file_types", "settings.group.drops", "settings.group.automation",
                              "settings.group.support"};

TEST(SettingsSearch, BlankKeepsAllAndTextIsMatchedAsTyped) {
    struct Case {
        const char* name;
        QString search;
        QList<SettingsTab> tabs;
        QStringList headers;
    };
    // Each tab's text is its localized title, a space, its raw name and the shared keyword list,
    // which begins with a space. So any keyword, in any case, matches every tab, while a title
    // word or raw name keeps one tab. Surrounding spaces are kept rather than trimmed: " general "
    // matches only the text "General general video …", where spaces stand on both sides. A dot
    // appears in no text, so it keeps nothing.
    const Case cases[] = {
        {"Empty", "", everyTab, everyHeader},
        {"SpacesAndLineBreaks", " \n\t \r\n", everyTab, everyHeader},
        {"Keyword", "video", everyTab, everyHeader},
        {"KeywordInCapitals", "VIDEO", everyTab, everyHeader},
        {"PartOfAKeyword", "clip", everyTab, everyHeader},
        {"ChineseKeyword", "剪贴板", everyTab, everyHeader},
        {"LeadingSpaceBeforeAKeyword", " video", everyTab, everyHeader},
        {"KeywordFollowedBySpace", "pdf ", everyTab, everyHeader},
        // Nothing follows the last keyword, and no title carries it.
        {"LastKeywordFollowedBySpace", "悬浮 ", {}, {}},
        {"OnlyAbout", "about", {about}, {"settings.group.support"}},
        // The title "About" is followed by one space and the raw value.
        {"LeadingSpaceBeforeATitleWord", " about", {about}, {"settings.group.support"}},
        {"OnlyGeneralWithoutHeader", "general", {general}, {"-"}},
        {"RawValueOfAnyCase", "SCREENANDFOLDERS", {screenAndFolders}, {"-"}},
        {"LiteralTitle", "mcp & cli", {mcpAndCLI}, {"settings.group.automation"}},
        {"Dot", ".", {}, {}},
        {"Dots", "...", {}, {}},
        {"NoMatch", "zzzz", {}, {}},
        {"SurroundingSpacesAreKeptOnceNotBlank", " general ", {general}, {"-"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keptTabs(c.search), c.tabs) << c.name;
        EXPECT_EQ(keptHeaders(c.search), c.headers) << c.name;
    }
}

// The screenAndFolders trace shows how the text is assembled: title, then " screenAndFolders",
// then the keyword list with its own leading space.
TEST(SettingsSearch, KeywordTextAndGroupsAreFixed) {
    EXPECT_TRUE(settingsSearchKeywords().startsWith(" video mov mp4 hevc h264 image png jpg pdf audio clipboard"));
    EXPECT_TRUE(settingsSearchKeywords().endsWith(" cli 录屏 监控 剪贴板 视频 图片 音频 悬浮"));
    EXPECT_EQ(settingsSearchText(screenAndFolders),
              localized(u"settings.tab.screen_folders") + " screenAndFolders" + settingsSearchKeywords());
    QList<SettingsTab> all;
    // The unfiltered groups must flatten to everyTab, which ties the search cases above to the
    // real sidebar order.
    for (const auto& group : settingsSidebarGroups()) all += group.tabs;
    EXPECT_EQ(all, everyTab);
}

class SettingsStateTest : public ::testing::Test {
protected:
    // Stored switches are cleared before each test, so one test's settings don't leak into the
    // next.
    void SetUp() override { TamsioTest::clearedPreferences(); }
    TamsioTest::FakeServices fakes_;
};

// The screen tab's dot lights when either screen-recording shrink or the custom watch folder is
// on. The clipboard dot lights only with clipboard monitoring on, and no other tab ever shows one.
// One state is reused for every row, but each row sets all three switches, so no earlier row
// carries over.
TEST_F(SettingsStateTest, StatusDotFollowsTheAutomationsOfItsTabOnly) {
    struct Case {
        bool screen, custom, clipboardWatch;
        bool screenDot, clipboardDot;
    };
    const Case cases[] = {
        {false, false, false, false, false}, {true, false, false, true, false}, {false, true, false, true, false},
        {true, true, false, true, false},    {false, false, true, false, true},  {true, true, true, true, true},
    };
    MacAppState state(fakes_.services());
    for (const auto& c : cases) {
        state.setIsScreenRecordingAutoShrinkEnabled(c.screen);
        state.setIsCustomWatchFolderEnabled(c.custom);
        state.setIsClipboardAutoMonitorEnabled(c.clipboardWatch);
        // Labels each row by its three switches so a failing case can be told apart.
        const auto row = QString("%1%2%3").arg(c.screen).arg(c.custom).arg(c.clipboardWatch).toStdString();
        EXPECT_EQ(showsSettingsStatusDot(screenAndFolders, state), c.screenDot) << row;
        EXPECT_EQ(showsSettingsStatusDot(clipboard, state), c.clipboardDot) << row;
        for (SettingsTab tab : everyTab)
            if (tab != screenAndFolders && tab != clipboard) {
                EXPECT_FALSE(showsSettingsStatusDot(tab, state)) << row;
            }
    }
}

// Starting from cleared preferences, clipboard filter rows stay disabled until monitoring is
// switched on. The format bar row starts enabled and follows the floating HUD switch. Disabled
// rows are drawn at 0.45 opacity.
TEST_F(SettingsStateTest, DimmedRowsFollowTheirParentSwitch) {
    MacAppState state(fakes_.services());
    EXPECT_FALSE(clipboardFilterRowsEnabled(state));
    state.setIsClipboardAutoMonitorEnabled(true);
    EXPECT_TRUE(clipboardFilterRowsEnabled(state));
    EXPECT_TRUE(formatBarRowEnabled(state));
    state.setShowFloatingHUD(false);
    EXPECT_FALSE(formatBarRowEnabled(state));
    EXPECT_EQ(disabledRowOpacity, 0.45);
}

// Extracts the visible labels, so labels and values are checked separately but in the same order.
template <typename T>
QStringList texts(const QList<PickerOption<T>>& options) {
    QStringList result;
    for (const auto& option : options) result.append(option.text);
    return result;
}

// Extracts the option values in display order.
template <typename T>
QList<T> values(const QList<PickerOption<T>>& options) {
    QList<T> result;
    for (const auto& option : options) result.append(option.value);
    return result;
}

// Each picker's values and labels must appear in this fixed order. The image and archive quality
// pickers share the same three localized step labels. The clipboard filter switches are checked by
// key and, for two of them, by the data member they toggle.
TEST(SettingsOptions, ListedInTheirOrderWithTheirTexts) {
    using namespace VideoCore;
    EXPECT_EQ(values(appearanceOptions()),
              (QList{AppAppearanceMode::system, AppAppearanceMode::light, AppAppearanceMode::dark}));
    EXPECT_EQ(texts(appearanceOptions()).first(), label(AppAppearanceMode::system));
    EXPECT_EQ(values(outputLocationOptions()), (QList{OutputSaveStrategy::besideSource, OutputSaveStrategy::stagingOnly}));
    EXPECT_EQ(texts(videoCodecOptions()), (QStringList{"H.264", "HEVC"}));
    EXPECT_EQ(values(videoCodecOptions()), (QList{VideoCodecChoice::h264, VideoCodecChoice::hevc}));
    const QStringList steps{localized(u"archive.high"), localized(u"archive.balanced"), localized(u"archive.max_space")};
    EXPECT_EQ(texts(archiveQualityOptions()), steps);
    EXPECT_EQ(values(archiveQualityOptions()),
              (QList{ArchiveQualityPreset::highQuality, ArchiveQualityPreset::balanced, ArchiveQualityPreset::maxSpace}));
    EXPECT_EQ(texts(imageQualityOptions()), steps);
    EXPECT_EQ(values(imageQualityOptions()), (QList{ImageCompressionPreset::highQuality, ImageCompressionPreset::balanced,
                                                    ImageCompressionPreset::maxSpace}));
    EXPECT_EQ(texts(imageFormatOptions()), (QStringList{"Smart (Auto)", "JPEG", "HEIC", "PNG"}));
    EXPECT_EQ(values(imageFormatOptions()), (QList{ImageOutputFormat::smart, ImageOutputFormat::jpeg,
                                                   ImageOutputFormat::heic, ImageOutputFormat::png}));
    EXPECT_EQ(texts(pdfPresetOptions()), (QStringList{"200 DPI", "150 DPI", "Compact (110 DPI)"}));
    EXPECT_EQ(values(pdfPresetOptions()), (QList{PDFCompressionPreset::highQuality, PDFCompressionPreset::balanced,
                                                 PDFCompressionPreset::maxSpace}));
    EXPECT_EQ(texts(audioPresetOptions()), (QStringList{"M4A · 192 kbps", "M4A · 128 kbps", "M4A · 64 kbps"}));
    EXPECT_EQ(values(audioPresetOptions()), (QList{AudioCompressionPreset::highQuality, AudioCompressionPreset::balanced,
                                                   AudioCompressionPreset::voiceCompact}));

    QStringList filterKeys;
    for (const auto& filter : clipboardFilterSwitches()) filterKeys.append(filter.titleKey);
    EXPECT_EQ(filterKeys, (QStringList{"clip.image_data", "clip.tiff_data", "clip.video_files", "clip.image_files",
                                       "clip.pdf_files", "clip.audio_files"}));
    EXPECT_EQ(clipboardFilterSwitches()[2].member, &ClipboardWatchFilter::videoFiles);
    EXPECT_EQ(clipboardFilterSwitches()[3].member, &ClipboardWatchFilter::imageFiles);
}

// The subtitle falls back to the localized key when no folder is set. Otherwise it shows the last
// path component, ignoring a trailing slash, while the root stays "/". A negative total saved
// reads the same as zero. 2,500,000 bytes reads "2.5 MB", so a megabyte here is counted as a
// million bytes.
TEST(SettingsTexts, FolderNamesStatisticsAndSession) {
    struct Folder {
        std::optional<QUrl> folder;
        const char* fallback;
        QString shown;
    };
    const Folder folders[] = {
        {std::nullopt, "watch.desktop_default", localized(u"watch.desktop_default")},
        {std::nullopt, "watch.not_set", localized(u"watch.not_set")},
        {QUrl::fromLocalFile("/home/u/Pictures/Screenshots"), "watch.not_set", "Screenshots"},
        {QUrl::fromLocalFile("/home/u/My Drops/"), "watch.not_set", "My Drops"},
        {QUrl::fromLocalFile("/"), "watch.not_set", "/"},
    };
    for (const auto& f : folders) EXPECT_EQ(watchFolderSubtitle(f.folder, f.fallback), f.shown) << f.shown.toStdString();

    CumulativeStats stats;
    stats.totalBytesSaved = -5000;
    stats.totalFilesProcessed = 3;
    CumulativeStats zero;
    EXPECT_EQ(lifetimeSavedText(stats), lifetimeSavedText(zero));
    stats.totalBytesSaved = 2'500'000;
    EXPECT_EQ(lifetimeSavedText(stats), "2.5 MB");
    EXPECT_EQ(lifetimeFilesText(stats), "3 files compressed");

    struct Session {
        const char* type;
        const char* display;
        bool wayland;
    };
    // A session counts as Wayland when XDG_SESSION_TYPE is "wayland" or when WAYLAND_DISPLAY is
    // set, even with no session type.
    const Session sessions[] = {{"x11", "", false}, {"wayland", "", true}, {"", "wayland-0", true}, {"", "", false}};
    for (const auto& s : sessions) {
        // A default QProcessEnvironment starts empty, so only the variables inserted below are
        // visible to the check.
        QProcessEnvironment environment;
        // An empty string in the table means the variable is left unset, not set to empty.
        if (*s.type) environment.insert("XDG_SESSION_TYPE", s.type);
        if (*s.display) environment.insert("WAYLAND_DISPLAY", s.display);
        EXPECT_EQ(isWaylandSession(environment), s.wayland) << s.type << s.display;
    }
}

// The expected text fixes a two-space indent, the key order and the absence of a final newline.
TEST(MCPSetupTexts, ConfigurationIsExactlyEightLinesWithoutFinalNewline) {
    const QString json = mcpConfigJSON("/opt/tamsio/bin/tamsio-cli");
    EXPECT_EQ(json, "{\n"
                    "  \"mcpServers\": {\n"
                    "    \"tamsio\": {\n"
                    "      \"command\": \"/opt/tamsio/bin/tamsio-cli\",\n"
                    "      \"args\": [\"mcp\"]\n"
                    "    }\n"
                    "  }\n"
                    "}");
    EXPECT_EQ(mcpToolPath("/opt/tamsio/bin"), "/opt/tamsio/bin/tamsio-cli");
    EXPECT_EQ(mcpConfigJSON(QString("/a\tb\x01" "c\x7f")).section('\n', 3, 3),
              R"(      "command": "/a\u0009b\u0001c\u007f",)");
    EXPECT_TRUE(mcpAgentPrompt("/opt/x/tamsio-cli").contains("/opt/x/tamsio-cli"));
    // Two newlines and no trailing one means exactly three example lines.
    EXPECT_EQ(cliExampleLines().count('\n'), 2);
    EXPECT_FALSE(cliExampleLines().endsWith('\n'));
}

// Tool folders whose names a shell or a JSON reader would misread if they were not quoted.
const QString hostileNames[] = {
    "with space",
    "quote\"double",
    "quote'single",
    "back\\slash",
    "dollar$HOME",
    "back`tick`",
    "all \" ' \\ $( `x` ) ! * ?",
};

// Each name must survive both readers. The JSON parses and gives back the exact path, and
// shellQuoted keeps the path as one sh word, so printf %s prints it unchanged. Broken quoting
// would split the word or expand $HOME, $( ) or the backticks, and the output would then differ.
TEST(MCPSetupTexts, HostileToolPathsStayOneJsonStringAndOneShellWord) {
    for (const QString& name : hostileNames) {
        const QString path = "/opt/" + name + "/tamsio-cli";
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(mcpConfigJSON(path).toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << name.toStdString();
        const QJsonObject server = document["mcpServers"].toObject()["tamsio"].toObject();
        EXPECT_EQ(server["command"].toString(), path) << name.toStdString();
        EXPECT_EQ(server["args"].toArray(), QJsonArray{"mcp"});

        QProcess shell;
        shell.start("sh", {"-c", "printf %s " + shellQuoted(path)});
        ASSERT_TRUE(shell.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), path) << name.toStdString();
    }
}

// A scratch home and a tool folder with a hostile name holding a link to the built tool.
class McpToolInstallTest : public ::testing::Test {
protected:
    // Uses the last hostile name, which holds every special character at once. The tool path is a
    // symbolic link to the built tool, so the real binary runs from a path that needs quoting.
    void SetUp() override {
        home_ = QString::fromStdString((scratch_.path() / "home").string());
        ASSERT_TRUE(QDir().mkpath(home_));
        const QString folder = QString::fromStdString(scratch_.path().string()) + "/" + hostileNames[6];
        ASSERT_TRUE(QDir().mkpath(folder));
        toolPath_ = mcpToolPath(folder);
        ASSERT_TRUE(QFile::link(QStringLiteral(TAMSIO_CLI_PATH), toolPath_));
    }

    TamsioTest::TemporaryFolder scratch_;
    QString home_;
    QString toolPath_;
};

// Sends initialize and tools/list to an MCP server on standard input and returns the tool names.
QStringList askServerForTools(const std::vector<std::string>& argv) {
    TamsioTest::InteractiveProcess server(argv);
    // Each JSON-RPC message is one line, and the trailing newline ends it for the server.
    server.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{}}})" "\n");
    const auto initialized = server.readLine();
    EXPECT_TRUE(initialized);
    // Without an initialize reply there is nothing to list, so an empty list is returned and the
    // comparison with sixTools fails.
    if (!initialized) return {};
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(*initialized))["result"].toObject()["serverInfo"].isObject());
    server.write(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})" "\n");
    const auto listed = server.readLine();
    EXPECT_TRUE(listed);
    QStringList names;
    if (listed)
        for (const auto& tool : QJsonDocument::fromJson(QByteArray::fromStdString(*listed))["result"].toObject()["tools"].toArray())
            names.append(tool.toObject()["name"].toString());
    EXPECT_EQ(server.finish(), 0);
    return names;
}

// The six tool names, in the order the server must list them.
const QStringList sixTools{"inspect_media", "compress_video", "convert_mov_to_mp4",
                           "compress_image", "compress_pdf", "compress_audio"};

TEST_F(McpToolInstallTest, LinkingCommandLinksTheToolIntoTheUsersBinFolder) {
    // HOME points at the scratch home, so the command can write only under its .local/bin.
    for (int run = 0; run < 2; ++run) { // the second run replaces the first link
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home_);
        shell.setProcessEnvironment(environment);
        shell.start("sh", {"-c", cliInstallCommand(toolPath_)});
        ASSERT_TRUE(shell.waitForFinished(10000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    }
    const QString link = home_ + "/.local/bin/tamsio-cli";
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), toolPath_);
    // QDir::System also lists broken symlinks, so this shows the folder holds the single link and
    // nothing else.
    EXPECT_EQ(QDir(home_ + "/.local/bin").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{"tamsio-cli"});
    // Running the tool through the installed link must answer as the MCP server.
    EXPECT_EQ(askServerForTools({link.toStdString(), "mcp"}), sixTools);
}

// The command and arguments are taken from the generated configuration, as a client would read
// them, and then run.
TEST_F(McpToolInstallTest, CommandOfTheCopiedConfigurationAnswersAsMcpServer) {
    const QJsonObject server = QJsonDocument::fromJson(mcpConfigJSON(toolPath_).toUtf8())["mcpServers"].toObject()["tamsio"].toObject();
    std::vector<std::string> argv{server["command"].toString().toStdString()};
    for (const auto& argument : server["args"].toArray()) argv.push_back(argument.toString().toStdString());
    EXPECT_EQ(askServerForTools(argv), sixTools);
}

// Timeline of the first block: the prompt is copied at 0 and the JSON at 1000. At 2200 the
// prompt's check finds the "json" tag and leaves it. At 3200, which is 1000 plus 2200, the JSON's
// own check clears it.
TEST(CopyConfirmation, LaterCopyTakesOverAndEachCheckClearsOnlyItsOwnTag) {
    TamsioTest::ManualScheduler clock;
    TamsioTest::RecordingAnalytics analytics;
    QStringList clipboard;
    CopyConfirmation pane([&](const QString& text) { clipboard.append(text); }, clock, &analytics, "settings", 2200ms);

    pane.copy("the prompt", "prompt");
    clock.advance(1000ms);
    pane.copy("the json", "json");
    EXPECT_EQ(pane.copiedTarget(), "json");
    clock.advance(1200ms); // the prompt's check finds "json" and leaves it
    EXPECT_EQ(pane.copiedTarget(), "json");
    clock.advance(999ms);
    EXPECT_EQ(pane.copiedTarget(), "json");
    clock.advance(1ms);
    EXPECT_EQ(pane.copiedTarget(), std::nullopt);
    EXPECT_EQ(clipboard, (QStringList{"the prompt", "the json"}));

    // Two prompt copies a second apart: the first check already ends the confirmation.
    pane.copy("p", "prompt");
    clock.advance(1000ms);
    pane.copy("p", "prompt");
    clock.advance(1199ms);
    EXPECT_EQ(pane.copiedTarget(), "prompt");
    clock.advance(1ms);
    EXPECT_EQ(pane.copiedTarget(), std::nullopt);

    // Only prompt copies are reported, each once, with the view that made them.
    EXPECT_EQ(analytics.count("mcp_prompt_copied"), 3);
    EXPECT_EQ(analytics.events.size(), 3);
    EXPECT_EQ(analytics.events.last().second, (QVariantMap{{"source", "settings"}}));
}

} // namespace
