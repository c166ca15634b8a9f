/*
 * Builds the main window's two top rows: WorkspaceToolbar holds the logo, title, lifetime-saved
 * pill, the centred mode picker and the shelf, pin and settings buttons, and PresetStrip holds the
 * target-size chips, the custom-size slider, the mode subtitle and the re-run button. Both widgets
 * keep the state and the actions. Their controls write into the state or call an action through
 * perform. State and appearance signals call refresh, which rebuilds every face from the current
 * palette. PresetStrip also shortens its chip labels whenever the row, measured with full labels,
 * is wider than the widget.
 */
#include "TamsioMac/Views/WorkspaceToolbar.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/WorkspacePresentation.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Models/RawValueText.h"
#include "TamsioMac/Views/Kit/KitControls.h"
#include "TamsioMac/Views/Kit/KitPalette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>

#include <cmath>

namespace TamsioMac {

namespace {

// Fixed row heights in pixels; both rows share sidePadding on the left and right, and tileRadius
// rounds the tile buttons and the settings button.
constexpr int toolbarHeight = 46;
constexpr int stripHeight = 38;
constexpr int sidePadding = 18;
constexpr double tileRadius = 7;

// Places a glyph on a 30×26 rounded tile; callers may override fixedSize afterwards, as the logo
// does with 24×24.
KitFace tileFace(const QString& symbol, double symbolSize, const QColor& symbolColour, const QColor& fill) {
    KitFace face = KitFace::glyph(symbol, symbolSize, symbolColour);
    face.shape = FaceShape::roundedRect;
    face.radius = tileRadius;
    face.fill = fill;
    face.fixedSize = QSizeF(30, 26);
    return face;
}

// A size chip: emerald and white when selected, else on the card colour.
KitFace targetChipFace(const QString& text, bool selected, const KitPalette& palette) {
    KitFace face = KitFace::label(text, kitFont(11.5, selected ? Weight::semibold : Weight::medium),
                                  selected ? QColor(Qt::white) : palette.textPrimary);
    face.padding = QMarginsF(10, 4.5, 10, 4.5);
    face.shape = FaceShape::capsule;
    face.fill = selected ? palette.emerald : palette.cardFill;
    return face;
}

// Copies VideoCore::allCases<E>() into a QList so that value(index) and indexOf can map segment
// and chip positions to enum cases; the picker and the chips follow this order.
template <typename E>
QList<E> casesOf() {
    QList<E> cases;
    for (E value : VideoCore::allCases<E>()) cases.append(value);
    return cases;
}

} // namespace

WorkspaceToolbar::WorkspaceToolbar(MacAppState& state, const WorkspaceActions& actions, QWidget* parent)
    : QWidget(parent), state_(state), actions_(actions) {
    setObjectName(QStringLiteral("toolbar"));
    setFixedHeight(toolbarHeight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sidePadding, 0, sidePadding, 0);
    row->setSpacing(12);

    auto* leading = new QHBoxLayout;
    leading->setSpacing(8);
    logo_ = new KitPill(this);
    title_ = new KitPill(this);
    lifetime_ = new KitPill(this);
    lifetime_->setObjectName(QStringLiteral("lifetimePill"));
    leading->addWidget(logo_);
    leading->addWidget(title_);
    leading->addWidget(lifetime_);
    row->addLayout(leading);
    // The stretch pushes the trailing buttons to the right edge.
    row->addStretch(1);

    auto* trailing = new QHBoxLayout;
    trailing->setSpacing(6);
    shelfButton_ = new KitButton(this);
    shelfButton_->setObjectName(QStringLiteral("dropShelfButton"));
    shelfButton_->setHelp(localized(u"dropzone.toggle_btn"));
    pinButton_ = new KitButton(this);
    pinButton_->setObjectName(QStringLiteral("pinButton"));
    pinButton_->setHelp(localized(u"header.pin_window"));
    settingsButton_ = new KitButton(this);
    settingsButton_->setObjectName(QStringLiteral("settingsButton"));
    settingsButton_->setHelp(tr("Settings (Ctrl+,)"));
    trailing->addWidget(shelfButton_);
    trailing->addWidget(pinButton_);
    trailing->addWidget(settingsButton_);
    row->addLayout(trailing);

    // The picker floats over the row, centred on the whole toolbar whatever the sides hold.
    modePicker_ = new KitSegmented(this);
    modePicker_->setObjectName(QStringLiteral("modePicker"));
    QStringList titles;
    // Titles are added in casesOf order, so segment i stands for case i, which the activated
    // handler and refresh both rely on.
    for (UniversalVeskMode mode : casesOf<UniversalVeskMode>()) titles.append(shortTitle(mode));
    modePicker_->setTitles(titles);

    connect(modePicker_, &KitSegmented::activated, this,
            [this](int index) { state_.setUniversalMode(casesOf<UniversalVeskMode>().value(index)); });
    connect(shelfButton_, &QAbstractButton::clicked, this, [this] { perform(actions_.toggleDropShelf); });
    connect(pinButton_, &QAbstractButton::clicked, this, [this] { state_.togglePinOnTop(); });
    connect(settingsButton_, &QAbstractButton::clicked, this,
            [this] { perform(actions_.openSettingsAtTab, SettingsTab::general); });

    // A change in appearance, mode, stats or pin state rebuilds every face; the call at the end
    // sets the faces before the first show.
    connect(&KitAppearance::instance(), &KitAppearance::changed, this, &WorkspaceToolbar::refresh);
    connect(&state_, &MacAppState::universalModeChanged, this, &WorkspaceToolbar::refresh);
    connect(&state_, &MacAppState::statsChanged, this, &WorkspaceToolbar::refresh);
    connect(&state_, &MacAppState::isPinnedOnTopChanged, this, &WorkspaceToolbar::refresh);
    refresh();
}

void WorkspaceToolbar::refresh() {
    const KitPalette& palette = KitPalette::current();

    KitFace logo = tileFace(QStringLiteral("arrow.down.right.and.arrow.up.left"), 11, palette.emerald, palette.emeraldDim);
    logo.fixedSize = QSizeF(24, 24);
    logo_->setFace(logo);
    title_->setFace(KitFace::label(QStringLiteral("Tamsio"), kitFont(14, Weight::bold), palette.textPrimary));

    // With no text to show, the pill is hidden and its previous face is left in place.
    const std::optional<QString> saved = WorkspacePresentation::lifetimeSavedText(state_.stats().totalBytesSaved);
    lifetime_->setVisible(saved.has_value());
    if (saved) {
        KitFace pill = KitFace::label(*saved, kitFont(10.5, Weight::bold, true), palette.emerald);
        pill.padding = QMarginsF(7, 2.5, 7, 2.5);
        pill.shape = FaceShape::capsule;
        pill.fill = palette.emeraldDim;
        lifetime_->setFace(pill);
    }

    // indexOf looks the mode up in the same case order the segment titles were built from.
    modePicker_->setCurrentIndex(static_cast<int>(casesOf<UniversalVeskMode>().indexOf(state_.universalMode())));

    shelfButton_->setFace(tileFace(QStringLiteral("tray.and.arrow.down"), 13, palette.textPrimary, palette.cardFill));
    const bool pinned = state_.isPinnedOnTop();
    // Pinned shows a filled pin in white on emerald; unpinned shows an outline pin on the card
    // colour.
    pinButton_->setFace(tileFace(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"), 12.5,
                                 pinned ? QColor(Qt::white) : palette.textPrimary,
                                 pinned ? palette.emerald : palette.cardFill));
    // The pin's state is otherwise given only by its look, so it is also stated for assistive
    // technology.
    pinButton_->setAccessibleDescription(pinned ? tr("on") : tr("off"));

    KitFace settings = KitFace::label(localized(u"toolbar.settings"), kitFont(12, Weight::medium), palette.textPrimary);
    settings.symbol = QStringLiteral("gearshape.fill");
    settings.symbolSize = 12;
    settings.padding = QMarginsF(10, 0, 10, 0);
    // The width is measured after the text, symbol and padding are set, so it includes them; the
    // height of 26 matches the tiles.
    settings.fixedSize = QSizeF(settings.sizeHint().width(), 26);
    settings.shape = FaceShape::roundedRect;
    settings.radius = tileRadius;
    settings.fill = palette.cardFill;
    settings.borderColour = palette.border;
    settings.borderWidth = 0.6;
    settingsButton_->setFace(settings);
}

void WorkspaceToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = modePicker_->sizeHint();
    // The picker is not in the row's layout, so it is placed by hand on every resize. For example,
    // a width of 800, a height of 46 and a hint of 240×28 give x = 280 and y = 9.
    modePicker_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

void WorkspaceToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitPalette::current().material());
}

PresetStrip::PresetStrip(MacAppState& state, const WorkspaceActions& actions, QWidget* parent)
    : QWidget(parent), state_(state), actions_(actions) {
    setObjectName(QStringLiteral("presetStrip"));
    setFixedHeight(stripHeight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sidePadding, 0, sidePadding, 0);
    row->setSpacing(8);

    capLabel_ = new KitPill(this);
    row->addWidget(capLabel_);
    // One checkable chip per quick pick, in casesOf order, so chips_[i] matches picks[i] in
    // refresh, showChips and widthWithFullChips.
    for (MacTargetMBQuickPick pick : casesOf<MacTargetMBQuickPick>()) {
        auto* chip = new KitButton(this);
        chip->setObjectName(QStringLiteral("targetChip_") + rawValueText(pick));
        chip->setCheckable(true);
        // The getter reports whether this chip's pick is selected; the setter selects the pick and
        // ignores the toggled value.
        bindCheckedState(
            chip, [this, pick] { return state_.targetMBPick() == pick; },
            [this, pick](bool) { state_.setTargetMBPick(pick); });
        chips_.append(chip);
        row->addWidget(chip);
    }

    slider_ = new KitSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("customTargetSlider"));
    slider_->setRange(WorkspacePresentation::customTargetMinimumMB, WorkspacePresentation::customTargetMaximumMB);
    slider_->setSingleStep(1);
    slider_->setPageStep(10);
    slider_->setFixedWidth(110);
    slider_->setAccessibleName(localized(u"preset.custom_mb"));
    const QString emerald = KitPalette::current().emerald.name();
    // Draws a thin grey groove, an emerald filled part and a white round handle that gets an
    // emerald border on focus, using the emerald read at construction.
    slider_->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: "
                                          "rgba(128,128,128,0.35); }"
                                          "QSlider::sub-page:horizontal { border-radius: 2px; background: %1; }"
                                          "QSlider::handle:horizontal { width: 14px; margin: -5px 0; border-radius: 7px;"
                                          " background: white; border: 1px solid rgba(0,0,0,0.25); }"
                                          "QSlider::handle:horizontal:focus { border: 2px solid %1; }")
                               .arg(emerald));
    // Each value change is written to the state; refresh blocks this signal when it pushes the
    // state's value back, so the two do not loop.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { state_.setCustomTargetMB(value); });
    row->addWidget(slider_);

    modeSymbol_ = new KitPill(this);
    modeSubtitle_ = new KitPill(this);
    // The subtitle may shrink and has stretch 1, so it gives up width before the fixed controls
    // do.
    modeSubtitle_->setShrinkable(true);
    row->addWidget(modeSymbol_);
    row->addWidget(modeSubtitle_, 1);
    row->addStretch(1);

    rerunButton_ = new KitButton(this);
    rerunButton_->setObjectName(QStringLiteral("rerunAllButton"));
    connect(rerunButton_, &QAbstractButton::clicked, this, [this] { perform(actions_.recompressAll); });
    row->addWidget(rerunButton_);

    connect(&KitAppearance::instance(), &KitAppearance::changed, this, &PresetStrip::refresh);
    connect(&state_, &MacAppState::universalModeChanged, this, &PresetStrip::refresh);
    connect(&state_, &MacAppState::targetMBPickChanged, this, &PresetStrip::refresh);
    connect(&state_, &MacAppState::customTargetMBChanged, this, &PresetStrip::refresh);
    // itemsChanged is connected so the re-run button appears and disappears with the item list.
    connect(&state_, &MacAppState::itemsChanged, this, &PresetStrip::refresh);
    refresh();
}

void PresetStrip::refresh() {
    const KitPalette& palette = KitPalette::current();
    // Target mode shows the cap label and chips (and possibly the slider); every other mode shows
    // the mode glyph and subtitle instead.
    const bool targetMode = state_.universalMode() == UniversalVeskMode::targetMB;
    const MacTargetMBQuickPick selectedPick = state_.targetMBPick();

    capLabel_->setVisible(targetMode);
    capLabel_->setFace(KitFace::label(localized(u"umode.target_cap_label"), kitFont(11.5, Weight::medium),
                                      palette.textSecondary));
    const QList<MacTargetMBQuickPick> picks = casesOf<MacTargetMBQuickPick>();
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        chips_[i]->setChecked(picks[i] == selectedPick);
        chips_[i]->setVisible(targetMode);
    }
    // The slider appears only in target mode with the custom pick selected.
    slider_->setVisible(targetMode && selectedPick == MacTargetMBQuickPick::custom);
    {
        const QSignalBlocker blocker(slider_);
        slider_->setValue(static_cast<int>(state_.customTargetMB()));
    }

    // The archive mode gets a drive glyph; any other non-target mode gets sparkles.
    const bool archive = state_.universalMode() == UniversalVeskMode::highQualityArchive;
    modeSymbol_->setVisible(!targetMode);
    modeSubtitle_->setVisible(!targetMode);
    modeSymbol_->setFace(KitFace::glyph(archive ? QStringLiteral("internaldrive.fill") : QStringLiteral("sparkles"), 11.5,
                                        palette.emerald));
    modeSubtitle_->setFace(
        KitFace::label(subtitle(state_.universalMode()), kitFont(11.5, Weight::regular), palette.textSecondary));

    KitFace rerun = KitFace::label(localized(u"toolbar.rerun_short"), kitFont(11.5, Weight::semibold), palette.emerald);
    rerun.symbol = QStringLiteral("arrow.clockwise");
    rerun.padding = QMarginsF(4, 3, 4, 3);
    rerunButton_->setFace(rerun);
    // Re-running needs items, so the button is hidden when the list is empty.
    rerunButton_->setVisible(!state_.items().isEmpty());
    // This comes after the visibility changes because widthWithFullChips skips hidden widgets.
    showChips(widthWithFullChips() > width());
}

// Both text functions receive the chip's pick, the selected pick and the custom size; the chip is
// drawn as selected when its pick is the state's pick.
KitFace PresetStrip::chipFace(MacTargetMBQuickPick pick, bool compact) const {
    const auto text = compact ? WorkspacePresentation::compactTargetChipText : WorkspacePresentation::targetChipText;
    return targetChipFace(text(pick, state_.targetMBPick(), state_.customTargetMB()), pick == state_.targetMBPick(),
                          KitPalette::current());
}

void PresetStrip::showChips(bool compact) {
    // The chosen mode is recorded so resizeEvent rebuilds faces only when it changes.
    compactChips_ = compact;
    const QList<MacTargetMBQuickPick> picks = casesOf<MacTargetMBQuickPick>();
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        const KitFace face = chipFace(picks[i], compact);
        chips_[i]->setFace(face);
        // A shortened chip still tells, on pointing, what the size is for.
        const QString full = chipFace(picks[i], false).text;
        // The help text is empty when the shown label is already the full one.
        chips_[i]->setHelp(face.text == full ? QString() : full);
    }
}

// The row's width with every chip's whole label: what decides whether the chips are shortened.
int PresetStrip::widthWithFullChips() const {
    const QList<MacTargetMBQuickPick> picks = casesOf<MacTargetMBQuickPick>();
    const QMargins margins = layout()->contentsMargins();
    int total = margins.left() + margins.right();
    int shown = 0;
    // Hidden widgets add neither width nor a gap; shown counts the widgets that do.
    const auto add = [&](const QWidget* widget, int width) {
        if (widget->isHidden()) return;
        total += width;
        ++shown;
    };
    add(capLabel_, capLabel_->sizeHint().width());
    for (qsizetype i = 0; i < chips_.size(); ++i)
        add(chips_[i], static_cast<int>(std::ceil(chipFace(picks[i], false).sizeHint().width())));
    // The slider has a fixed width, so its current width is its full width.
    add(slider_, slider_->width());
    add(rerunButton_, rerunButton_->sizeHint().width());
    // n shown widgets have n − 1 gaps. For example, margins of 18 + 18, a 60-pixel cap, three
    // 50-pixel chips and a 40-pixel re-run button give 286 plus 4 × 8 = 318.
    return total + std::max(shown - 1, 0) * layout()->spacing();
}

void PresetStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // With the 318 from the example above, a width of 300 switches the chips to compact and a
    // width of 320 keeps the full labels.
    const bool compact = widthWithFullChips() > width();
    if (compact != compactChips_) showChips(compact);
}

void PresetStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The strip is filled with the surface colour at 60% opacity.
    painter.fillRect(rect(), withOpacity(KitPalette::current().surface, 0.6));
}

} // namespace TamsioMac
