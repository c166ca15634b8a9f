/*
 * Builds the detail widget for each settings tab. makeSettingsPane switches on the tab to one
 * builder, and each builder stacks a header and one or more cards of rows through Pane, then names
 * the result "pane." plus the tab's raw text. Most rows come from row specs handed to
 * addBoundRows, which ties each control to a named state property. The rest are wired by hand with
 * bindSwitch, followProperty or direct connections to MacAppState signals. Lambdas keep references
 * to the state and to SettingsActions, which holds because the context says the window outlives
 * every pane.
 */
#include "TamsioMac/Views/Settings/SettingsPanes.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Models/DropPresetZone.h"
#include "TamsioMac/Models/RawValueText.h"
#include "TamsioMac/Views/Kit/KitIcons.h"
#include "TamsioMac/Views/Kit/KitPainting.h"
#include "TamsioMac/Views/Kit/KitPalette.h"
#include "TamsioMac/Views/Settings/MCPSetupViews.h"
#include "TamsioMac/Views/Settings/SettingsActions.h"
#include "TamsioMac/Views/Settings/SettingsPaneBindings.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace TamsioMac {
namespace {

// A pane: its header over its cards, 18 apart.
class Pane {
public:
    // The widget starts without a parent, and finish() hands it to the caller, who then owns it.
    // Zero margins leave the outer spacing to whatever hosts the pane.
    Pane(const QString& title, const QString& subtitle) : widget_(new QWidget), layout_(new QVBoxLayout(widget_)) {
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(18);
        layout_->addWidget(makePaneHeader(title, subtitle, widget_));
    }

    // Cards stack below the header in call order. Call this before finish(), since a card added
    // afterwards would land below the stretch.
    SettingsGroupCard* addCard() {
        auto* card = new SettingsGroupCard(widget_);
        layout_->addWidget(card);
        return card;
    }

    // The trailing stretch keeps the cards at the top when the pane is taller than its content, so
    // call this once, after the last addCard.
    QWidget* finish() {
        layout_->addStretch(1);
        return widget_;
    }

private:
    QWidget* widget_;
    QVBoxLayout* layout_;
};

// These dividers use the unindented inset, so they line up with ordinary rows.
void addDivider(SettingsGroupCard* card) { card->addRow(new SettingsDivider(false, card)); }

// The key supplies both the looked-up title and the objectName, so the button can be found by its
// key.
QPushButton* makeKeyedButton(const char* key, bool small) {
    auto* button = new QPushButton(keyText(key));
    button->setObjectName(QString::fromLatin1(key));
    button->setFont(kitFont(small ? 11.5 : 13));
    // Room around the title, which the style would otherwise let touch the frame.
    button->setMinimumWidth(button->sizeHint().width() + (small ? 8 : 16));
    // A small button with a 60-pixel size hint ends with a minimum width of 68, and a large one
    // with the same hint would get 76.
    return button;
}

// General: one card of bound rows, then a divider and the analytics switch, which is wired by hand
// because no state property backs it.
QWidget* generalPane(const SettingsPaneContext& context) {
    const SettingsActions& actions = context.actions;
    Pane pane(keyText("settings.tab.general"), keyText("settings.general.sub"));
    SettingsGroupCard* card = pane.addCard();
    addBoundRows(card, context.state,
                 {pickerRow("settings.appearance", "settings.appearance.sub", "appearanceMode", appearanceOptions(),
                            150),
                  pickerRow("settings.output_location", "settings.output_location.sub", "outputStrategy",
                            outputLocationOptions(), 200),
                  switchRow("auto.copy_clipboard", "auto.copy_clipboard.sub", "autoCopyToClipboard"),
                  switchRow("opt.strip_gps", "settings.strip_gps.sub", "stripGPSOnShare"),
                  // The subtitle says what closing does on this desktop.
                  switchRow("settings.quit_on_close",
                            actions.systemTrayAvailable ? "settings.quit_on_close.sub"
                                                        : "settings.quit_on_close.sub_no_tray",
                            "quitOnCloseMainWindow")});
    // The analytics switch belongs to the analytics client, not to the state.
    addDivider(card);
    // Built unindented and initially off; its value comes only from the actions below.
    SettingsToggleRow* analytics = makeKeyedSwitchRow("settings.analytics", "settings.analytics.sub", false, card);
    // The reader returns false when no getter is set, so the switch shows off instead of calling
    // an empty function.
    bindSwitch(
        analytics->toggle(), [&actions] { return actions.analyticsEnabled ? actions.analyticsEnabled() : false; },
        actions.setAnalyticsEnabled);
    // With no setter the switch is disabled, so it cannot be flipped to a value that nothing
    // stores.
    analytics->toggle()->setEnabled(static_cast<bool>(actions.setAnalyticsEnabled));
    card->addRow(analytics);
    return pane.finish();
}

// One automation card: the switch (method-backed) and its folder row with a choose button.
struct FolderAutomation {
    const char* switchTitle;
    const char* switchSubtitle;
    // The state property that reports whether the automation is on. It backs the switch and also
    // triggers a refresh of the folder subtitle.
    const char* isOn;
    // These references point into SettingsActions, and each FolderAutomation here is a temporary
    // that lives only for the addFolderAutomationCard call.
    const std::function<void(bool)>& setOn;
    // The watched folder that the subtitle reports.
    WatchSlot slot;
    const char* folderTitle;
    // Key of the subtitle shown while the slot has no folder.
    const char* noFolder;
    const char* buttonTitle;
    const std::function<void()>& choose;
};

// One card: the switch row, a divider, then the folder row, whose subtitle shows the chosen folder
// or the noFolder text.
void addFolderAutomationCard(Pane& pane, const FolderAutomation& automation, MacAppState& state) {
    SettingsGroupCard* card = pane.addCard();
    addBoundRows(card, state,
                 {operationSwitchRow(automation.switchTitle, automation.switchSubtitle, automation.isOn,
                                     automation.setOn)});
    addDivider(card);

    QPushButton* button = makeKeyedButton(automation.buttonTitle, true);
    // The chooser is copied into the lambda, so clicks keep working after the struct is gone. An
    // empty chooser makes the click do nothing.
    QObject::connect(button, &QPushButton::clicked, button, [choose = automation.choose] {
        if (choose) choose();
    });
    SettingsRow* folderRow = makeKeyedRow(automation.folderTitle, automation.noFolder, button, card);
    card->addRow(folderRow);
    // The folder row's subtitle label is found by its object name so that it can be rewritten
    // later.
    auto* subtitle = folderRow->findChild<QLabel*>(QStringLiteral("rowSubtitle"));
    const auto showFolder = [subtitle, &state, slot = automation.slot, noFolder = automation.noFolder] {
        subtitle->setText(watchFolderSubtitle(state.watchFolder().folderURL(slot), noFolder));
    };
    // Shows the current folder once now; after that, only changes to the isOn property refresh it.
    showFolder();
    // Choosing a folder ends by switching the automation on, which is when the name changes.
    followProperty(state, automation.isOn, subtitle, showFolder);
}

// Two automation cards of the same shape, each with its own property, slot, default-folder text
// and chooser.
QWidget* screenAndFoldersPane(const SettingsPaneContext& context) {
    Pane pane(keyText("settings.tab.screen_folders"), keyText("settings.screen_folders.sub"));
    const SettingsActions& actions = context.actions;
    addFolderAutomationCard(pane,
                            {"screenauto.title", "screenauto.sub", "isScreenRecordingAutoShrinkEnabled",
                             actions.setScreenRecordingAutoShrinkEnabled, WatchSlot::screenCaptures,
                             "screenauto.folder_label", "watch.desktop_default", "watch.change_btn",
                             actions.chooseScreenCaptureFolder},
                            context.state);
    addFolderAutomationCard(pane,
                            {"watch.title", "watch.explain_sub", "isCustomWatchFolderEnabled",
                             actions.setCustomWatchFolderEnabled, WatchSlot::customFolder, "watch.folder_label",
                             "watch.not_set", "watch.choose_btn", actions.chooseCustomWatchFolder},
                            context.state);
    return pane.finish();
}

// One card: the monitor switch, then a container of filter switches that dims as a whole whenever
// the rules say the filters do not apply.
QWidget* clipboardPane(const SettingsPaneContext& context) {
    MacAppState& state = context.state;
    Pane pane(keyText("settings.tab.clipboard"), keyText("settings.clipboard.sub"));
    SettingsGroupCard* card = pane.addCard();
    addBoundRows(card, state,
                 {operationSwitchRow("auto.clipboard_watch", "auto.clipboard_watch.sub",
                                     "isClipboardAutoMonitorEnabled", context.actions.setClipboardAutoMonitorEnabled)});

    // The filters share one container so that setUsable can dim them together; to the card it is a
    // single row.
    auto* filters = new QWidget(card);
    filters->setObjectName(QStringLiteral("clipboardFilters"));
    auto* filtersLayout = new QVBoxLayout(filters);
    filtersLayout->setContentsMargins(0, 0, 0, 0);
    filtersLayout->setSpacing(0);
    // Each filter gets an indented divider and then an indented switch row, so even the first
    // filter is set apart from the monitor switch.
    for (const ClipboardFilterSwitch& filter : clipboardFilterSwitches()) {
        filtersLayout->addWidget(new SettingsDivider(true, filters));
        // The subtitle key is the title key plus ".sub". The QByteArray keeps the joined text
        // alive while constData() is used.
        const QByteArray subtitleKey = QByteArray(filter.titleKey) + ".sub";
        SettingsToggleRow* row = makeKeyedSwitchRow(filter.titleKey, subtitleKey.constData(), true, filters);
        // member points to a field of ClipboardWatchFilter, so one reader and writer pair serves
        // every filter.
        const auto member = filter.member;
        const auto read = [&state, member] { return state.clipboardFilter().*member; };
        // Writing copies the whole filter, changes one field and stores it back, so the other
        // filters keep their values.
        bindSwitch(row->toggle(), read, [&state, member](bool on) {
            ClipboardWatchFilter changed = state.clipboardFilter();
            changed.*member = on;
            state.setClipboardFilter(changed);
        });
        // Any filter change, from this pane or elsewhere, re-reads this switch. The toggle is the
        // connection context, so the connection ends with it.
        QObject::connect(&state, &MacAppState::clipboardFilterChanged, row->toggle(),
                         [toggle = row->toggle(), read] { toggle->setChecked(read()); });
        filtersLayout->addWidget(row);
    }
    card->addRow(filters);
    // Applied once now and again whenever the monitor switch changes.
    const auto dim = [filters, &state] { setUsable(filters, clipboardFilterRowsEnabled(state)); };
    dim();
    QObject::connect(&state, &MacAppState::isClipboardAutoMonitorEnabledChanged, filters, dim);
    return pane.finish();
}

// A picture of one zone of the drop shelf: it takes no drops and does nothing when clicked.
class ZoneTile final : public QWidget {
public:
    // The top margin of 10 + 13 + 3 leaves 10 pixels above the icon, room for the 13-pixel icon
    // drawn in paintEvent, and a 3-pixel gap before the title.
    ZoneTile(const QString& symbol, const QString& title, const QString& subtitle, QWidget* parent)
        : QWidget(parent), symbol_(symbol) {
        const KitPalette& palette = KitPalette::current();
        // The Ignored horizontal policy lets the layout give every tile an equal share whatever
        // its text length.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 10 + 13 + 3, 4, 10);
        layout->setSpacing(3);
        QLabel* titleLabel = makeSettingsLabel(title, 11, Weight::bold, palette.textPrimary, this);
        titleLabel->setObjectName(QStringLiteral("zoneTitle"));
        QLabel* subtitleLabel = makeSettingsLabel(subtitle, 9.5, Weight::regular, palette.textSecondary, this);
        subtitleLabel->setObjectName(QStringLiteral("zoneSubtitle"));
        for (QLabel* label : {titleLabel, subtitleLabel}) {
            label->setAlignment(Qt::AlignCenter);
            // The labels also ignore their text width, so a long title cannot widen its tile.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            layout->addWidget(label);
        }
        setToolTip(title + QStringLiteral(" — ") + subtitle);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KitPalette& palette = KitPalette::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedRectPath(rect(), 10), palette.cardFill);
        // The icon is rendered at the screen's pixel ratio and drawn 13 pixels square, centred
        // horizontally; on a 100-wide tile it starts at x = 43.5. If the symbol is missing, only
        // the filled shape is drawn.
        const QPixmap pixmap = kitSymbol(symbol_, palette.emerald, 13, devicePixelRatioF());
        if (!pixmap.isNull()) painter.drawPixmap(QRectF((width() - 13) / 2.0, 10, 13, 13), pixmap, pixmap.rect());
    }

private:
    QString symbol_;
};

QWidget* dropShelfPane(const SettingsPaneContext& context) {
    Pane pane(keyText("settings.tab.drop_shelf"), keyText("settings.drop_shelf.sub"));
    SettingsGroupCard* card = pane.addCard();
    QPushButton* test = makeKeyedButton("settings.test_drop_shelf", false);
    // If the toggle action is unset, the test button does nothing.
    QObject::connect(test, &QPushButton::clicked, test, [toggle = context.actions.toggleDropShelf] {
        if (toggle) toggle();
    });
    card->addRow(makeKeyedRow("dropzone.header", "dropzone.hint", test, card));
    addDivider(card);

    const KitPalette& palette = KitPalette::current();
    auto* zones = new QWidget(card);
    zones->setObjectName(QStringLiteral("presetZones"));
    auto* zonesLayout = new QVBoxLayout(zones);
    zonesLayout->setContentsMargins(16, 12, 16, 12);
    zonesLayout->setSpacing(8);
    zonesLayout->addWidget(makeSettingsLabel(keyText("settings.preset_zones_title"), 12.5, Weight::semibold,
                                             palette.textPrimary, zones));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // The numeric presets use literal titles, only the smart zone's title is looked up, and every
    // subtitle comes from the zone value.
    struct Zone {
        DropPresetZone zone;
        const char* symbol;
        QString title;
    };
    const Zone rows[] = {
        {DropPresetZone::fit10MB, "target", QStringLiteral("≤ 10 MB")},
        {DropPresetZone::movToMP4, "arrow.triangle.2.circlepath", QStringLiteral("MOV → MP4")},
        {DropPresetZone::smartShrink, "sparkles", keyText("dropzone.smart")},
        {DropPresetZone::downscale50, "arrow.down.right.and.arrow.up.left", QStringLiteral("50% ↓")},
    };
    for (const Zone& zone : rows) {
        auto* tile = new ZoneTile(QString::fromLatin1(zone.symbol), zone.title, subtitle(zone.zone), zones);
        // Named "zone." plus the zone's raw text, so each tile can be found by its zone.
        tile->setObjectName(QStringLiteral("zone.") + rawValueText(zone.zone));
        // A stretch of 1 on every tile splits the row evenly.
        tiles->addWidget(tile, 1);
    }
    zonesLayout->addLayout(tiles);
    card->addRow(zones);

    // The note appears only in a Wayland session. It has no control, and its subtitle can be
    // selected with the mouse.
    if (context.actions.waylandSession) {
        addDivider(card);
        auto* note = makeKeyedRow("settings.drop_shelf.wayland_title", "settings.drop_shelf.wayland_note", nullptr, card);
        note->findChild<QLabel*>(QStringLiteral("rowSubtitle"))->setTextInteractionFlags(Qt::TextSelectableByMouse);
        card->addRow(note);
    }
    return pane.finish();
}

QWidget* floatingHUDPane(const SettingsPaneContext& context) {
    MacAppState& state = context.state;
    Pane pane(keyText("settings.tab.floating_hud"), keyText("opt.floating_hud.sub"));
    const QList<SettingsRow*> rows =
        addBoundRows(pane.addCard(), state,
                     {switchRow("opt.floating_hud", "opt.floating_hud.sub", "showFloatingHUD"),
                      switchRow("settings.hud_format_bar", "settings.hud_format_bar.sub", "showFormatBarInHUD")});
    // Only the format bar's row dims, not the divider above it.
    SettingsRow* formatBar = rows.last();
    // formatBarRowEnabled decides from the state. The check runs now and again when the HUD switch
    // changes, and the format bar keeps its value while dimmed.
    const auto dim = [formatBar, &state] { setUsable(formatBar, formatBarRowEnabled(state)); };
    dim();
    QObject::connect(&state, &MacAppState::showFloatingHUDChanged, formatBar, dim);
    return pane.finish();
}

QWidget* aboutPane(const SettingsPaneContext& context) {
    MacAppState& state = context.state;
    const KitPalette& palette = KitPalette::current();
    Pane pane(keyText("settings.tab.about"), QStringLiteral("Tamsio for Linux · v1.0.0"));
    SettingsGroupCard* card = pane.addCard();
    // The value label has no parent yet; the row adopts it as its control.
    QLabel* saved = makeSettingsLabel(QString(), 14, Weight::bold, palette.emerald);
    saved->setFont(kitFont(14, Weight::bold, true));
    saved->setObjectName(QStringLiteral("lifetimeSaved"));
    SettingsRow* stats = makeKeyedRow("stats.lifetime_saved", "settings.about.files_count", saved, card);
    auto* files = stats->findChild<QLabel*>(QStringLiteral("rowSubtitle"));
    // Both texts come from the same stats, and they refresh together on statsChanged with the
    // value label as context.
    const auto show = [saved, files, &state] {
        saved->setText(lifetimeSavedText(state.stats()));
        files->setText(lifetimeFilesText(state.stats()));
    };
    show();
    QObject::connect(&state, &MacAppState::statsChanged, saved, show);
    card->addRow(stats);
    addDivider(card);
    auto* shield = new QLabel;
    // Rendered at ratio 2.0 and scaled into a fixed 16 by 16 label, so the widget's own pixel
    // ratio is never read.
    shield->setPixmap(kitSymbol(QStringLiteral("checkmark.shield.fill"), palette.emerald, 16, 2.0));
    shield->setFixedSize(16, 16);
    shield->setScaledContents(true);
    card->addRow(makeKeyedRow("empty.card3.title", "empty.card3.desc", shield, card));
    return pane.finish();
}

// The video, images, PDF and audio panes are each one card of bound rows, and they differ only in
// their specs.
QWidget* videoPane(const SettingsPaneContext& context) {
    Pane pane(keyText("settings.tab.video"), keyText("settings.video.sub"));
    addBoundRows(pane.addCard(), context.state,
                 {switchRow("settings.video.remux_mov", "settings.video.remux_mov.sub", "preferLosslessMOVRemux"),
                  segmentedRow("opt.codec", "settings.codec.sub", "videoCodec", videoCodecOptions()),
                  pickerRow("section.archive_quality", "settings.archive_quality.sub", "archivePreset",
                            archiveQualityOptions(), 168),
                  switchRow("opt.preserve_60fps", "settings.60fps.sub", "preserve60FPS")});
    return pane.finish();
}

QWidget* imagesPane(const SettingsPaneContext& context) {
    Pane pane(keyText("settings.tab.images"), keyText("section.image_hint"));
    addBoundRows(pane.addCard(), context.state,
                 {pickerRow("settings.image_format", "settings.image_format.sub", "imageOutputFormat",
                            imageFormatOptions(), 168),
                  pickerRow("settings.image_quality", "settings.image_quality.sub", "imagePreset",
                            imageQualityOptions(), 168)});
    return pane.finish();
}

QWidget* pdfPane(const SettingsPaneContext& context) {
    // The title here is a literal, not a looked-up key.
    Pane pane(QStringLiteral("PDF"), keyText("settings.pdf.sub"));
    addBoundRows(pane.addCard(), context.state,
                 {pickerRow("settings.pdf_preset", "settings.pdf_preset.sub", "pdfPreset", pdfPresetOptions(), 170)});
    return pane.finish();
}

QWidget* audioPane(const SettingsPaneContext& context) {
    Pane pane(keyText("settings.tab.audio"), keyText("settings.audio.sub"));
    addBoundRows(pane.addCard(), context.state,
                 {pickerRow("settings.audio_bitrate", "settings.audio_bitrate.sub", "audioPreset", audioPresetOptions(),
                            160)});
    return pane.finish();
}

} // namespace

// Each tab maps to one builder. Only the MCP tab is built by a class, and only it receives the
// scheduler.
QWidget* makeSettingsPane(SettingsTab tab, const SettingsPaneContext& context) {
    QWidget* pane = nullptr;
    switch (tab) {
    case SettingsTab::general: pane = generalPane(context); break;
    case SettingsTab::screenAndFolders: pane = screenAndFoldersPane(context); break;
    case SettingsTab::clipboard: pane = clipboardPane(context); break;
    case SettingsTab::video: pane = videoPane(context); break;
    case SettingsTab::images: pane = imagesPane(context); break;
    case SettingsTab::pdf: pane = pdfPane(context); break;
    case SettingsTab::audio: pane = audioPane(context); break;
    case SettingsTab::dropShelf: pane = dropShelfPane(context); break;
    case SettingsTab::floatingHUD: pane = floatingHUDPane(context); break;
    case SettingsTab::mcpAndCLI: pane = new MCPSetupInlinePane(context.state, context.actions, context.scheduler); break;
    case SettingsTab::about: pane = aboutPane(context); break;
    }
    // Named "pane." plus the tab's raw text, so each pane can be found by its tab.
    pane->setObjectName(QStringLiteral("pane.") + rawValueText(tab));
    return pane;
}

} // namespace TamsioMac
