/*
 * Supplies the building blocks of settings panes: labels, pane headers, cards, dividers, rows and
 * pickers, styled from the current KitPalette and kit fonts. A card is a vertical stack with no
 * spacing, so rows and dividers sit flush. Dividers start at the same inset as the text of the
 * rows, so the lines align with titles. A row adopts its trailing control and names it for screen
 * readers from the title. setUsable dims a widget with an opacity effect, which contentOpacity
 * reads back.
 */
#include "TamsioMac/Views/Settings/SettingsRows.h"

#include "TamsioMac/App/SettingsPaneRules.h"
#include "TamsioMac/Views/Kit/KitPainting.h"
#include "TamsioMac/Views/Kit/KitPalette.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace TamsioMac {
namespace {

// Left margin of ordinary rows and their dividers, and the right margin of every row.
constexpr int rowInset = 16;
// Indented rows and dividers start 18 pixels further in than ordinary ones.
constexpr int indentedRowInset = 34;
constexpr int rowVerticalPadding = 12;

int insetFor(bool indented) { return indented ? indentedRowInset : rowInset; }

// A screen reader announces a control by the text a person sees on it: a button that shows its own
// words ("Change…") is named by them and described by the row's title; a switch or a picker, which
// shows none, is named by the title.
void nameForAssistiveTechnology(QWidget& control, const QString& rowTitle) {
    const auto* button = qobject_cast<const QAbstractButton*>(&control);
    if (button && !button->text().isEmpty()) {
        // A description set before the row was made is kept, and the same goes for names below.
        if (control.accessibleDescription().isEmpty()) control.setAccessibleDescription(rowTitle);
        return;
    }
    if (control.accessibleName().isEmpty()) control.setAccessibleName(rowTitle);
}

} // namespace

QLabel* makeSettingsLabel(const QString& text, double pixelSize, Weight weight, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Plain text, so titles containing markup characters show exactly as given.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* makePaneHeader(const QString& title, const QString& subtitle, QWidget* parent) {
    const KitPalette& palette = KitPalette::current();
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("paneHeader"));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* titleLabel = makeSettingsLabel(title, 20, Weight::bold, palette.textPrimary, header);
    titleLabel->setObjectName(QStringLiteral("paneTitle"));
    QLabel* subtitleLabel = makeSettingsLabel(subtitle, 12.5, Weight::regular, palette.textSecondary, header);
    subtitleLabel->setObjectName(QStringLiteral("paneSubtitle"));
    subtitleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    layout->addWidget(subtitleLabel);
    return header;
}

// Zero margins and spacing, so all gaps come from the rows' own padding.
SettingsGroupCard::SettingsGroupCard(QWidget* parent) : QWidget(parent), content_(new QVBoxLayout(this)) {
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(0);
}

void SettingsGroupCard::addRow(QWidget* row) { content_->addWidget(row); }

void SettingsGroupCard::paintEvent(QPaintEvent*) {
    const KitPalette& palette = KitPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRectPath(rect(), 12), palette.cardFill);
    strokeRoundedRectInside(painter, rect(), 12, palette.border, 0.7);
}

SettingsDivider::SettingsDivider(bool indented, QWidget* parent) : QWidget(parent), inset_(insetFor(indented)) {
    // One pixel tall; the line runs from the inset to the right edge.
    setFixedHeight(1);
}

void SettingsDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect().adjusted(inset_, 0, 0, 0), KitPalette::current().border);
}

SettingsRow::SettingsRow(const QString& title, const QString& subtitle, bool indented, QWidget* control,
                         QWidget* parent)
    : QWidget(parent), control_(control) {
    const KitPalette& palette = KitPalette::current();
    auto* layout = new QHBoxLayout(this);
    // Padding of 12 above and below. The left margin follows the indentation, and the right margin
    // is always 16.
    layout->setContentsMargins(insetFor(indented), rowVerticalPadding, rowInset, rowVerticalPadding);
    layout->setSpacing(14);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = makeSettingsLabel(title, 13, Weight::medium, palette.textPrimary, this);
    title_->setObjectName(QStringLiteral("rowTitle"));
    texts->addWidget(title_);
    // With an empty subtitle no label is made, so a search for "rowSubtitle" finds nothing and
    // subtitle() returns an empty string.
    if (!subtitle.isEmpty()) {
        subtitle_ = makeSettingsLabel(subtitle, 11.5, Weight::regular, palette.textSecondary, this);
        subtitle_->setObjectName(QStringLiteral("rowSubtitle"));
        subtitle_->setWordWrap(true);
        texts->addWidget(subtitle_);
    }
    // A stretch of 1 on the texts pushes the control to the trailing edge.
    layout->addLayout(texts, 1);
    if (control_) {
        // The row becomes the control's parent, so the control is deleted along with the row.
        control_->setParent(this);
        layout->addWidget(control_, 0, Qt::AlignVCenter);
        nameForAssistiveTechnology(*control_, title);
    }
}

QString SettingsRow::title() const { return title_->text(); }

QString SettingsRow::subtitle() const { return subtitle_ ? subtitle_->text() : QString(); }

void setUsable(QWidget* widget, bool usable) {
    widget->setEnabled(usable);
    if (usable) {
        // Qt deletes the effect being replaced, which removes the dimming.
        widget->setGraphicsEffect(nullptr);
    } else if (!widget->graphicsEffect()) {
        auto* effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(disabledRowOpacity);
        widget->setGraphicsEffect(effect);
    }
}

double contentOpacity(const QWidget* widget) {
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    // A widget with no opacity effect counts as fully opaque.
    return effect ? effect->opacity() : 1.0;
}

SettingsToggleRow::SettingsToggleRow(const QString& title, const QString& subtitle, bool indented, QWidget* parent)
    : SettingsRow(title, subtitle, indented, new KitSwitch, parent) {
    toggle()->setHelp(title);
}

QComboBox* makeSettingsPicker(const QStringList& options, int width, QWidget* parent) {
    auto* picker = new QComboBox(parent);
    picker->addItems(options);
    picker->setFixedWidth(width);
    picker->setFont(kitFont(13));
    return picker;
}

} // namespace TamsioMac
