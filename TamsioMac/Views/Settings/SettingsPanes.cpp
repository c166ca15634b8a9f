#include "TamsioMac/Views/Settings/SettingsPanes.h"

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

QString text(const char* key) { return localized(QString::fromLatin1(key)); }

// A pane: its header over its cards, 18 apart.
class Pane {
public:
    Pane(const QString& title, const QString& subtitle) : widget_(new QWidget), layout_(new QVBoxLayout(widget_)) {
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(18);
        layout_->addWidget(makePaneHeader(title, subtitle, widget_));
    }

    SettingsGroupCard* addCard() {
        auto* card = new SettingsGroupCard(widget_);
        layout_->addWidget(card);
        return card;
    }

    QWidget* finish() {
        layout_->addStretch(1);
        return widget_;
    }

private:
    QWidget* widget_;
    QVBoxLayout* layout_;
};

void addDivider(SettingsGroupCard* card, bool indented = false) { card->addRow(new SettingsDivider(indented, card)); }

QPushButton* makeKeyedButton(const char* key, bool small) {
    auto* button = new QPushButton(text(key));
    button->setObjectName(QString::fromLatin1(key));
    button->setFont(kitFont(small ? 11.5 : 13));
    // Room around the title, which the style would otherwise let touch the frame.
    button->setMinimumWidth(button->sizeHint().width() + (small ? 8 : 16));
    return button;
}

SettingsRow* makeKeyedRow(const char* titleKey, const char* subtitleKey, QWidget* control, QWidget* parent) {
    auto* row = new SettingsRow(text(titleKey), subtitleKey ? text(subtitleKey) : QString(), false, control, parent);
    row->setObjectName(QString::fromLatin1(titleKey) + QStringLiteral(".row"));
    if (control && control->objectName().isEmpty()) control->setObjectName(QString::fromLatin1(titleKey));
    return row;
}

// A row whose subtitle key is its title key followed by ".sub", with a picker.
SettingsRow* makePickerRow(const char* titleKey, QComboBox* picker, QWidget* parent) {
    const QByteArray subtitleKey = QByteArray(titleKey) + ".sub";
    return makeKeyedRow(titleKey, subtitleKey.constData(), picker, parent);
}

QWidget* generalPane(const SettingsPaneContext& context) {
    MacAppState& state = context.state;
    Pane pane(text("settings.tab.general"), text("settings.general.sub"));
    SettingsGroupCard* card = pane.addCard();
    card->addRow(makePickerRow("settings.appearance",
                               makeBoundPicker(appearanceOptions(), 150, state, &MacAppState::appearanceMode,
                                               &MacAppState::setAppearanceMode, &MacAppState::appearanceModeChanged),
                               card));
    addDivider(card);
    card->addRow(makePickerRow("settings.output_location",
                               makeBoundPicker(outputLocationOptions(), 200, state, &MacAppState::outputStrategy,
                                               &MacAppState::setOutputStrategy, &MacAppState::outputStrategyChanged),
                               card));
    struct Plain {
        const char* title;
        const char* subtitle;
        StateGetter<bool> get;
        void (MacAppState::*set)(bool);
        StateSignal changed;
    };
    const Plain switches[] = {
        {"auto.copy_clipboard", "auto.copy_clipboard.sub", &MacAppState::autoCopyToClipboard,
         &MacAppState::setAutoCopyToClipboard, &MacAppState::autoCopyToClipboardChanged},
        {"opt.strip_gps", "settings.strip_gps.sub", &MacAppState::stripGPSOnShare, &MacAppState::setStripGPSOnShare,
         &MacAppState::stripGPSOnShareChanged},
        // The subtitle says what closing does on this desktop.
        {"settings.quit_on_close",
         context.actions.systemTrayAvailable ? "settings.quit_on_close.sub" : "settings.quit_on_close.sub_no_tray",
         &MacAppState::quitOnCloseMainWindow, &MacAppState::setQuitOnCloseMainWindow,
         &MacAppState::quitOnCloseMainWindowChanged},
    };
    for (const Plain& plain : switches) {
        addDivider(card);
        SettingsToggleRow* row = makeKeyedSwitchRow(plain.title, plain.subtitle, false, card);
        bindSwitch(row->toggle(), state, plain.get, plain.set, plain.changed);
        card->addRow(row);
    }
    addDivider(card);
    SettingsToggleRow* analytics = makeKeyedSwitchRow("settings.analytics", "settings.analytics.sub", false, card);
    const SettingsActions& actions = context.actions;
    bindSwitch(
        analytics->toggle(), state, [&actions] { return actions.analyticsEnabled ? actions.analyticsEnabled() : false; },
        actions.setAnalyticsEnabled, {});
    analytics->toggle()->setEnabled(static_cast<bool>(actions.setAnalyticsEnabled));
    card->addRow(analytics);
    return pane.finish();
}

// One automation card: the switch (method-backed) and its folder row with a choose button.
struct FolderAutomation {
    const char* switchTitle;
    const char* switchSubtitle;
    StateGetter<bool> isOn;
    StateSignal changed;
    const std::function<void(bool)>& setOn;
    WatchSlot slot;
    const char* folderTitle;
    const char* noFolder;
    const char* buttonTitle;
    const std::function<void()>& choose;
};

void addFolderAutomationCard(Pane& pane, const FolderAutomation& automation, MacAppState& state) {
    SettingsGroupCard* card = pane.addCard();
    SettingsToggleRow* toggleRow = makeKeyedSwitchRow(automation.switchTitle, automation.switchSubtitle, false, card);
    const StateGetter<bool> isOn = automation.isOn;
    bindSwitch(toggleRow->toggle(), state, [&state, isOn] { return (state.*isOn)(); }, automation.setOn,
               {automation.changed});
    card->addRow(toggleRow);
    addDivider(card);

    QPushButton* button = makeKeyedButton(automation.buttonTitle, true);
    QObject::connect(button, &QPushButton::clicked, button, [choose = automation.choose] {
        if (choose) choose();
    });
    SettingsRow* folderRow = makeKeyedRow(automation.folderTitle, automation.noFolder, button, card);
    card->addRow(folderRow);
    auto* subtitle = folderRow->findChild<QLabel*>(QStringLiteral("rowSubtitle"));
    const auto showFolder = [subtitle, &state, slot = automation.slot, noFolder = automation.noFolder] {
        subtitle->setText(watchFolderSubtitle(state.watchFolder().folderURL(slot), noFolder));
    };
    showFolder();
    // Choosing a folder ends by switching the automation on, which is when the name changes.
    QObject::connect(&state, automation.changed, subtitle, showFolder);
}

QWidget* screenAndFoldersPane(const SettingsPaneContext& context) {
    Pane pane(text("settings.tab.screen_folders"), text("settings.screen_folders.sub"));
    const SettingsActions& actions = context.actions;
    addFolderAutomationCard(pane,
                            {"screenauto.title", "screenauto.sub", &MacAppState::isScreenRecordingAutoShrinkEnabled,
                             &MacAppState::isScreenRecordingAutoShrinkEnabledChanged,
                             actions.setScreenRecordingAutoShrinkEnabled, WatchSlot::screenCaptures,
                             "screenauto.folder_label", "watch.desktop_default", "watch.change_btn",
                             actions.chooseScreenCaptureFolder},
                            context.state);
    addFolderAutomationCard(pane,
                            {"watch.title", "watch.explain_sub", &MacAppState::isCustomWatchFolderEnabled,
                             &MacAppState::isCustomWatchFolderEnabledChanged, actions.setCustomWatchFolderEnabled,
                             WatchSlot::customFolder, "watch.folder_label", "watch.not_set", "watch.choose_btn",
                             actions.chooseCustomWatchFolder},
                            context.state);
    return pane.finish();
}

QWidget* clipboardPane(const SettingsPaneContext& context) {
    MacAppState& state = context.state;
    Pane pane(text("settings.tab.clipboard"), text("settings.clipboard.sub"));
    SettingsGroupCard* card = pane.addCard();
    SettingsToggleRow* watch = makeKeyedSwitchRow("auto.clipboard_watch", "auto.clipboard_watch.sub", false, card);
    bindSwitch(watch->toggle(), state, [&state] { return state.isClipboardAutoMonitorEnabled(); },
               context.actions.setClipboardAutoMonitorEnabled, {&MacAppState::isClipboardAutoMonitorEnabledChanged});
    card->addRow(watch);

    auto* filters = new QWidget(card);
    filters->setObjectName(QStringLiteral("clipboardFilters"));
    auto* filtersLayout = new QVBoxLayout(filters);
    filtersLayout->setContentsMargins(0, 0, 0, 0);
    filtersLayout->setSpacing(0);
    for (const ClipboardFilterSwitch& filter : clipboardFilterSwitches()) {
        filtersLayout->addWidget(new SettingsDivider(true, filters));
        const QByteArray subtitleKey = QByteArray(filter.titleKey) + ".sub";
        SettingsToggleRow* row = makeKeyedSwitchRow(filter.titleKey, subtitleKey.constData(), true, filters);
        const auto member = filter.member;
        bindSwitch(
            row->toggle(), state, [&state, member] { return state.clipboardFilter().*member; },
            [&state, member](bool on) {
                ClipboardWatchFilter changed = state.clipboardFilter();
                changed.*member = on;
                state.setClipboardFilter(changed);
            },
            {&MacAppState::clipboardFilterChanged});
        filtersLayout->addWidget(row);
    }
    card->addRow(filters);
    const auto dim = [filters, &state] { setUsable(filters, clipboardFilterRowsEnabled(state)); };
    dim();
    QObject::connect(&state, &MacAppState::isClipboardAutoMonitorEnabledChanged, filters, dim);
    return pane.finish();
}

// A picture of one zone of the drop shelf: it takes no drops and does nothing when clicked.
class ZoneTile final : public QWidget {
public:
    ZoneTile(const QString& symbol, const QString& title, const QString& subtitle, QWidget* parent)
        : QWidget(parent), symbol_(symbol) {
        const KitPalette& palette = KitPalette::current();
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
        const QPixmap pixmap = kitSymbol(symbol_, palette.emerald, 13, devicePixelRatioF());
        if (!pixmap.isNull()) painter.drawPixmap(QRectF((width() - 13) / 2.0, 10, 13, 13), pixmap, pixmap.rect());
    }

private:
    QString symbol_;
};

QWidget* dropShelfPane(const SettingsPaneContext& context) {
    Pane pane(text("settings.tab.drop_shelf"), text("settings.drop_shelf.sub"));
    SettingsGroupCard* card = pane.addCard();
    QPushButton* test = makeKeyedButton("settings.test_drop_shelf", false);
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
    zonesLayout->addWidget(makeSettingsLabel(text("settings.preset_zones_title"), 12.5, Weight::semibold,
                                             palette.textPrimary, zones));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    struct Zone {
        DropPresetZone zone;
        const char* symbol;
        QString title;
    };
    const Zone rows[] = {
        {DropPresetZone::fit10MB, "target", QStringLiteral("≤ 10 MB")},
        {DropPresetZone::movToMP4, "arrow.triangle.2.circlepath", QStringLiteral("MOV → MP4")},
        {DropPresetZone::smartShrink, "sparkles", text("dropzone.smart")},
        {DropPresetZone::downscale50, "arrow.down.right.and.arrow.up.left", QStringLiteral("50% ↓")},
    };
    for (const Zone& zone : rows) {
        auto* tile = new ZoneTile(QString::fromLatin1(zone.symbol), zone.title, subtitle(zone.zone), zones);
        tile->setObjectName(QStringLiteral("zone.") + rawValueText(zone.zone));
        tiles->addWidget(tile, 1);
    }
    zonesLayout->addLayout(tiles);
    card->addRow(zones);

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
    Pane pane(text("settings.tab.floating_hud"), text("opt.floating_hud.sub"));
    SettingsGroupCard* card = pane.addCard();
    SettingsToggleRow* card1 = makeKeyedSwitchRow("opt.floating_hud", "opt.floating_hud.sub", false, card);
    bindSwitch(card1->toggle(), state, &MacAppState::showFloatingHUD, &MacAppState::setShowFloatingHUD,
               &MacAppState::showFloatingHUDChanged);
    card->addRow(card1);
    addDivider(card);
    SettingsToggleRow* formatBar = makeKeyedSwitchRow("settings.hud_format_bar", "settings.hud_format_bar.sub", false, card);
    bindSwitch(formatBar->toggle(), state, &MacAppState::showFormatBarInHUD, &MacAppState::setShowFormatBarInHUD,
               &MacAppState::showFormatBarInHUDChanged);
    card->addRow(formatBar);
    const auto dim = [formatBar, &state] { setUsable(formatBar, formatBarRowEnabled(state)); };
    dim();
    QObject::connect(&state, &MacAppState::showFloatingHUDChanged, formatBar, dim);
    return pane.finish();
}

QWidget* aboutPane(const SettingsPaneContext& context) {
    MacAppState& state = context.state;
    const KitPalette& palette = KitPalette::current();
    Pane pane(text("settings.tab.about"), QStringLiteral("Tamsio for Linux · v1.0.0"));
    SettingsGroupCard* card = pane.addCard();
    QLabel* saved = makeSettingsLabel(QString(), 14, Weight::bold, palette.emerald);
    saved->setFont(kitFont(14, Weight::bold, true));
    saved->setObjectName(QStringLiteral("lifetimeSaved"));
    SettingsRow* stats = makeKeyedRow("stats.lifetime_saved", "settings.about.files_count", saved, card);
    auto* files = stats->findChild<QLabel*>(QStringLiteral("rowSubtitle"));
    const auto show = [saved, files, &state] {
        saved->setText(lifetimeSavedText(state.stats()));
        files->setText(lifetimeFilesText(state.stats()));
    };
    show();
    QObject::connect(&state, &MacAppState::statsChanged, saved, show);
    card->addRow(stats);
    addDivider(card);
    auto* shield = new QLabel;
    shield->setPixmap(kitSymbol(QStringLiteral("checkmark.shield.fill"), palette.emerald, 16, 2.0));
    shield->setFixedSize(16, 16);
    shield->setScaledContents(true);
    card->addRow(makeKeyedRow("empty.card3.title", "empty.card3.desc", shield, card));
    return pane.finish();
}

QWidget* videoPane(const SettingsPaneContext& context) {
    MacAppState& state = context.state;
    Pane pane(text("settings.tab.video"), text("settings.video.sub"));
    SettingsGroupCard* card = pane.addCard();
    SettingsToggleRow* remux = makeKeyedSwitchRow("settings.video.remux_mov", "settings.video.remux_mov.sub", false, card);
    bindSwitch(remux->toggle(), state, &MacAppState::preferLosslessMOVRemux, &MacAppState::setPreferLosslessMOVRemux,
               &MacAppState::preferLosslessMOVRemuxChanged);
    card->addRow(remux);
    addDivider(card);

    const auto codecs = videoCodecOptions();
    auto* codec = new KitSegmented;
    QStringList titles;
    for (const auto& option : codecs) titles.append(option.text);
    codec->setTitles(titles);
    codec->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto showCodec = [codec, codecs, &state] { codec->setCurrentIndex(optionIndex(codecs, state.videoCodec())); };
    showCodec();
    QObject::connect(codec, &KitSegmented::activated, codec, [codecs, &state](int index) {
        if (index >= 0 && index < codecs.size()) state.setVideoCodec(codecs[index].value);
    });
    QObject::connect(&state, &MacAppState::videoCodecChanged, codec, showCodec);
    card->addRow(makeKeyedRow("opt.codec", "settings.codec.sub", codec, card));
    addDivider(card);
    card->addRow(makeKeyedRow("section.archive_quality", "settings.archive_quality.sub",
                              makeBoundPicker(archiveQualityOptions(), 168, state, &MacAppState::archivePreset,
                                              &MacAppState::setArchivePreset, &MacAppState::archivePresetChanged),
                              card));
    addDivider(card);
    SettingsToggleRow* fps = makeKeyedSwitchRow("opt.preserve_60fps", "settings.60fps.sub", false, card);
    bindSwitch(fps->toggle(), state, &MacAppState::preserve60FPS, &MacAppState::setPreserve60FPS,
               &MacAppState::preserve60FPSChanged);
    card->addRow(fps);
    return pane.finish();
}

QWidget* imagesPane(const SettingsPaneContext& context) {
    MacAppState& state = context.state;
    Pane pane(text("settings.tab.images"), text("section.image_hint"));
    SettingsGroupCard* card = pane.addCard();
    card->addRow(makePickerRow("settings.image_format",
                               makeBoundPicker(imageFormatOptions(), 168, state, &MacAppState::imageOutputFormat,
                                               &MacAppState::setImageOutputFormat, &MacAppState::imageOutputFormatChanged),
                               card));
    addDivider(card);
    card->addRow(makePickerRow("settings.image_quality",
                               makeBoundPicker(imageQualityOptions(), 168, state, &MacAppState::imagePreset,
                                               &MacAppState::setImagePreset, &MacAppState::imagePresetChanged),
                               card));
    return pane.finish();
}

QWidget* pdfPane(const SettingsPaneContext& context) {
    MacAppState& state = context.state;
    Pane pane(QStringLiteral("PDF"), text("settings.pdf.sub"));
    SettingsGroupCard* card = pane.addCard();
    card->addRow(makePickerRow("settings.pdf_preset",
                               makeBoundPicker(pdfPresetOptions(), 170, state, &MacAppState::pdfPreset,
                                               &MacAppState::setPdfPreset, &MacAppState::pdfPresetChanged),
                               card));
    return pane.finish();
}

QWidget* audioPane(const SettingsPaneContext& context) {
    MacAppState& state = context.state;
    Pane pane(text("settings.tab.audio"), text("settings.audio.sub"));
    SettingsGroupCard* card = pane.addCard();
    card->addRow(makePickerRow("settings.audio_bitrate",
                               makeBoundPicker(audioPresetOptions(), 160, state, &MacAppState::audioPreset,
                                               &MacAppState::setAudioPreset, &MacAppState::audioPresetChanged),
                               card));
    return pane.finish();
}

} // namespace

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
    pane->setObjectName(QStringLiteral("pane.") + rawValueText(tab));
    return pane;
}

} // namespace TamsioMac
