#pragma once

#include "TamsioMac/Models/SettingsTab.h"

#include <QList>
#include <QString>

#include <optional>

namespace TamsioMac {

class MacAppState;

// One group of the settings sidebar: an optional header key and its tabs in order.
struct SettingsSidebarGroup {
    std::optional<QString> titleKey;
    QList<SettingsTab> tabs;

    bool operator==(const SettingsSidebarGroup&) const = default;
};

// The five groups in sidebar order. The first lists the clipboard before screenshots & folders.
const QList<SettingsSidebarGroup>& settingsSidebarGroups();

// Words every tab answers to, led by a space: formats, automations and their Chinese names.
const QString& settingsSearchKeywords();

// The text a search is matched against: shown title, raw value, then the keywords.
QString settingsSearchText(SettingsTab tab);

// Whether `searchText` filters nothing: empty, or spaces and line breaks only.
bool isSearchBlank(const QString& searchText);

// Whether the tab stays in the sidebar. A blank search keeps every tab; otherwise the text as
// typed, surrounding spaces included, must occur in the tab's search text, ignoring case.
bool settingsTabMatches(SettingsTab tab, const QString& searchText);

// The groups left after filtering, each with its kept tabs; a group with none is left out.
QList<SettingsSidebarGroup> filteredSettingsSidebar(const QString& searchText);

// The emerald dot of a tab row: screenshots & folders while either of its watchers runs, the
// clipboard while its watch runs, no other tab ever.
bool showsSettingsStatusDot(SettingsTab tab, const MacAppState& state);

} // namespace TamsioMac
