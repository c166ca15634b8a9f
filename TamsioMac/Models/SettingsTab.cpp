/*
 * Maps each settings tab to its sidebar title, symbol name and tint through one static table
 * indexed by the enumerator's value. title() looks its text up with localized() unless the row
 * holds a literal, and tint() calls the row's function with the appearance.
 */
#include "TamsioMac/Models/SettingsTab.h"

#include "TamsioMac/Models/AppStrings.h"

using namespace Qt::Literals::StringLiterals;

namespace TamsioMac {
namespace {

// The title is a string-table key when titleIsKey is set and is shown as written otherwise; tint
// is a function so each row can pick its colour per appearance.
struct TabRow {
    QStringView title;
    bool titleIsKey;
    QStringView icon;
    const QColor& (*tint)(ThemeAppearance);
};

// These give the appearance-independent coral and emerald the table's signature; the appearance is
// ignored.
const QColor& coralTint(ThemeAppearance) { return MacTheme::coral(); }
const QColor& emeraldTint(ThemeAppearance) { return MacTheme::emerald(); }

const TabRow& row(SettingsTab tab) {
    // Rows must follow the enum's declaration order, since the index is the enumerator's value:
    // SettingsTab::pdf is 5, the sixth row, whose title is the literal "PDF".
    static const TabRow rows[] = {
        {u"settings.tab.general", true, u"gearshape.fill", MacTheme::systemGray},
        {u"settings.tab.screen_folders", true, u"record.circle.fill", coralTint},
        {u"settings.tab.clipboard", true, u"doc.on.clipboard.fill", MacTheme::systemBlue},
        {u"settings.tab.video", true, u"film.fill", MacTheme::systemIndigo},
        {u"settings.tab.images", true, u"photo.fill", emeraldTint},
        {u"PDF", false, u"doc.richtext.fill", MacTheme::systemOrange},
        {u"settings.tab.audio", true, u"waveform", MacTheme::systemPurple},
        {u"settings.tab.drop_shelf", true, u"tray.and.arrow.down.fill", MacTheme::systemTeal},
        {u"settings.tab.floating_hud", true, u"rectangle.inset.bottomright.filled", MacTheme::systemPink},
        {u"MCP & CLI", false, u"sparkles", emeraldTint},
        {u"settings.tab.about", true, u"info.circle.fill", MacTheme::textSecondary},
    };
    // Adding a tab's raw name without adding its row, or the reverse, stops the build here.
    static_assert(std::size(rows) == VideoCore::RawValues<SettingsTab>::names.size());
    return rows[static_cast<std::size_t>(tab)];
}

} // namespace

QString title(SettingsTab tab) {
    const TabRow& tabRow = row(tab);
    return tabRow.titleIsKey ? localized(tabRow.title) : tabRow.title.toString();
}

QString icon(SettingsTab tab) { return row(tab).icon.toString(); }

QColor tint(SettingsTab tab, ThemeAppearance appearance) { return row(tab).tint(appearance); }

} // namespace TamsioMac
