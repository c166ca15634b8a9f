/*
 * Defines the settings sidebar's fixed groups and filters them with a search string. A tab's
 * searchable text is its shown title, its raw value and a keyword string that every tab shares.
 * filteredSettingsSidebar runs settingsTabMatches over each tab of settingsSidebarGroups and keeps
 * only the groups that still have a tab. Both the groups and their tabs keep their original order.
 */
#include "TamsioMac/App/SettingsSidebar.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Models/RawValueText.h"

#include <QLocale>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace TamsioMac {

const QList<SettingsSidebarGroup>& settingsSidebarGroups() {
    using enum SettingsTab;
    // Built once. Every call returns this same list by reference.
    static const QList<SettingsSidebarGroup> groups{
        {std::nullopt, {general, clipboard, screenAndFolders}},
        {QStringLiteral("settings.group.file_types"), {video, images, pdf, audio}},
        {QStringLiteral("settings.group.drops"), {dropShelf, floatingHUD}},
        {QStringLiteral("settings.group.automation"), {mcpAndCLI}},
        {QStringLiteral("settings.group.support"), {about}},
    };
    return groups;
}

const QString& settingsSearchKeywords() {
    // The leading space keeps a tab's raw value from running into the first keyword when the two
    // are concatenated.
    static const QString keywords = QLatin1Char(' ') + QStringList{
        u"video"_s, u"mov"_s, u"mp4"_s, u"hevc"_s, u"h264"_s, u"image"_s, u"png"_s, u"jpg"_s,
        u"pdf"_s, u"audio"_s, u"clipboard"_s, u"watch"_s, u"folder"_s, u"desktop"_s, u"screen"_s,
        u"recording"_s, u"drop"_s, u"zone"_s, u"hud"_s, u"mcp"_s, u"claude"_s, u"cursor"_s,
        u"codex"_s, u"cli"_s, u"录屏"_s, u"监控"_s, u"剪贴板"_s, u"视频"_s, u"图片"_s, u"音频"_s,
        u"悬浮"_s}.join(QLatin1Char(' '));
    return keywords;
}

QString settingsSearchText(SettingsTab tab) {
    // Every tab carries the same keywords, so searching for a keyword such as "pdf" or "录屏"
    // matches every tab.
    return title(tab) + QLatin1Char(' ') + rawValueText(tab) + settingsSearchKeywords();
}

bool isSearchBlank(const QString& searchText) { return searchText.trimmed().isEmpty(); }

bool settingsTabMatches(SettingsTab tab, const QString& searchText) {
    if (isSearchBlank(searchText)) return true;
    const QLocale locale;
    // Both sides are lower-cased with the default locale. The search is not trimmed, so " video",
    // with its leading space, still matches through the spaces of the keyword string.
    return locale.toLower(settingsSearchText(tab)).contains(locale.toLower(searchText));
}

QList<SettingsSidebarGroup> filteredSettingsSidebar(const QString& searchText) {
    QList<SettingsSidebarGroup> kept;
    for (const SettingsSidebarGroup& group : settingsSidebarGroups()) {
        SettingsSidebarGroup filtered{group.titleKey, {}};
        for (SettingsTab tab : group.tabs)
            if (settingsTabMatches(tab, searchText)) filtered.tabs.append(tab);
        // A group left with no tabs is dropped rather than shown as a bare header.
        if (!filtered.tabs.isEmpty()) kept.append(std::move(filtered));
    }
    return kept;
}

bool showsSettingsStatusDot(SettingsTab tab, const MacAppState& state) {
    switch (tab) {
    case SettingsTab::screenAndFolders:
        return state.isScreenRecordingAutoShrinkEnabled() || state.isCustomWatchFolderEnabled();
    case SettingsTab::clipboard:
        return state.isClipboardAutoMonitorEnabled();
    default:
        return false;
    }
}

} // namespace TamsioMac
