/*
 * Builds two views that show how to connect the app's tool to an agent: a pane inside the settings
 * and a sheet of fixed width. Each view derives every text it shows or copies from one tool path,
 * worked out once from the application directory. Copies go through that view's own
 * CopyConfirmation, which remembers the tag copied last. On each change of that tag,
 * `showConfirmation` resets the copy buttons' faces. A folding manual section hides the JSON
 * configuration until the disclosure is clicked; in the sheet it also hides the terminal command.
 * The anonymous helpers build the shared parts: text boxes, the badge row, button faces and the
 * command boxes' colours.
 */
#include "TamsioMac/Views/Settings/MCPSetupViews.h"

#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/App/MCPSetupTexts.h"
#include "TamsioMac/Models/AppStrings.h"
#include "TamsioMac/Views/Kit/KitButton.h"
#include "TamsioMac/Views/Kit/KitPainting.h"
#include "TamsioMac/Views/Kit/KitPalette.h"
#include "TamsioMac/Views/Settings/SettingsRows.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace TamsioMac {
namespace {

// The pane's and the sheet's confirmation times, given to their own CopyConfirmation objects.
constexpr auto paneConfirmationTime = 2200ms;
constexpr auto sheetConfirmationTime = 2400ms;
// Also the width at which `setShowAdvancedManual` measures the sheet's height.
constexpr int sheetWidth = 520;

// Every key goes through `localized`; some callers pass a literal caption such as "MCP JSON" as
// the key.
QString setupText(const char* key) { return localized(QString::fromLatin1(key)); }

// Selectable text on a filled, optionally outlined, rounded box.
class TextBox final : public QWidget {
public:
    // `padding` becomes the layout margin on all four sides. A positive `lineSpacing` adds that
    // many pixels between lines, and zero keeps the label in plain text.
    struct Look {
        QFont font;
        QColor textColour;
        QColor fill;
        double radius;
        QColor stroke; // invalid: no outline
        double strokeWidth;
        int padding;
        double lineSpacing;
    };

    // The label wraps and can be selected with the mouse but not edited. Its colour comes from the
    // palette's WindowText role.
    TextBox(const QString& content, const Look& look, QWidget* parent) : QWidget(parent), look_(look) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(look.padding, look.padding, look.padding, look.padding);
        label_ = new QLabel(this);
        label_->setObjectName(QStringLiteral("boxText"));
        label_->setFont(look.font);
        label_->setWordWrap(true);
        label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, look.textColour);
        label_->setPalette(palette);
        setText(content);
        layout->addWidget(label_);
    }

    void setText(const QString& content) {
        // For example, a font with 15 px line spacing and a `lineSpacing` of 3 gives
        // `line-height:18px`. The content is HTML-escaped first, so brackets and ampersands in it
        // show as typed, and its newlines become `<br>`.
        if (look_.lineSpacing > 0) {
            // Extra space between lines needs rich text; the content itself stays plain.
            label_->setTextFormat(Qt::RichText);
            label_->setText(QStringLiteral("<div style=\"line-height:%1px\">%2</div>")
                                .arg(QFontMetricsF(look_.font).lineSpacing() + look_.lineSpacing)
                                .arg(content.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
        } else {
            label_->setTextFormat(Qt::PlainText);
            label_->setText(content);
        }
    }

protected:
    // The label draws the text over this; the box paints only its fill and the optional inner
    // outline.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedRectPath(rect(), look_.radius), look_.fill);
        if (look_.stroke.isValid()) strokeRoundedRectInside(painter, rect(), look_.radius, look_.stroke, look_.strokeWidth);
    }

private:
    Look look_;
    QLabel* label_;
};

// The "recommended" badge and the prompt's title side by side.
QWidget* promptTitleRow(const QColor& badgeText, Weight titleWeight, const QColor& titleColour, QWidget* parent) {
    // A zero-margin row: the badge, then the title, then a stretch that keeps both at the left
    // edge whatever the row's width.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    KitFace badge = KitFace::label(setupText("mcp.recommended_badge"), kitFont(9.5, Weight::heavy, true), badgeText);
    badge.padding = QMarginsF(7, 2.5, 7, 2.5);
    badge.shape = FaceShape::capsule;
    badge.fill = KitPalette::current().emerald;
    badge.alignment = Qt::AlignCenter;
    auto* pill = new KitPill(badge, row);
    pill->setObjectName(QStringLiteral("recommendedBadge"));
    layout->addWidget(pill);
    layout->addWidget(makeSettingsLabel(setupText("mcp.one_sentence_title"), 12.5, titleWeight, titleColour, row));
    layout->addStretch(1);
    return row;
}

// A full-width emerald copy button whose face says whether its text was just copied.
KitFace promptButtonFace(bool copied, const QFont& font, double symbolSize, const QColor& ink, FaceShape shape,
                         double verticalPadding) {
    KitFace face;
    // Both the symbol and the text switch together, so the button reads as copied only while its
    // tag is the one copied last.
    face.symbol = copied ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("doc.on.clipboard.fill");
    face.symbolSize = symbolSize;
    face.text = copied ? setupText("mcp.prompt_copied") : setupText("mcp.copy_one_sentence");
    face.font = font;
    face.textColour = ink;
    face.spacing = 7;
    face.padding = QMarginsF(12, verticalPadding, 12, verticalPadding);
    face.shape = shape;
    face.radius = 9;
    face.fill = KitPalette::current().emerald;
    return face;
}

// A folding section's heading: an arrow that turns down when open, then the title.
KitFace disclosureFace(bool open, double pixelSize, Weight weight) {
    const KitPalette& palette = KitPalette::current();
    // The arrow and two spaces are prepended to the localized title, so the heading needs no
    // separate arrow widget.
    KitFace face = KitFace::label((open ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) + setupText("mcp.advanced_manual"),
                                  kitFont(pixelSize, weight), palette.textSecondary);
    face.padding = QMarginsF(0, 2, 0, 2);
    return face;
}

// The sheet's configuration and command boxes read as a terminal does, light text on a dark box,
// in both looks. Black at 0.45 is dark over the dark canvas but mid-grey over the light one, where
// neither the emerald command nor dark text can be read: there the box is darker, its text light.
struct CommandBoxColours {
    // `fill` is shared by both boxes, while the two boxes use different text colours.
    QColor fill;
    QColor configText;
    QColor commandText;
};

CommandBoxColours commandBoxColours(const KitPalette& palette) {
    // 115 of 255 is the 0.45 black over the dark canvas, and 204 is about 0.8 over the light one.
    // The config text is always the dark look's primary text, so it stays light on the dark box in
    // both looks.
    return {QColor(0, 0, 0, palette.dark() ? 115 : 204), KitPalette::of(ThemeAppearance::dark).textPrimary,
            palette.emerald};
}

KitButton* makeDisclosure(const QString& name, QWidget* parent) {
    // Created with no face; `setShowAdvanced` or `setShowAdvancedManual` gives it its first one.
    auto* button = new KitButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

MCPSetupInlinePane::MCPSetupInlinePane(MacAppState& state, const SettingsActions& actions, DelayScheduler& scheduler,
                                       QWidget* parent)
    : QWidget(parent), state_(state), toolPath_(mcpToolPath(actions.applicationDirectory)) {
    // Each view owns its own confirmation, so a copy in the pane leaves the sheet's faces
    // unchanged and the reverse.
    confirmation_ = new CopyConfirmation(actions.writeClipboard, scheduler, state.services().analytics,
                                         QStringLiteral("settings"), paneConfirmationTime, this);
    const KitPalette& palette = KitPalette::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(makePaneHeader(setupText("mcp.title"), setupText("mcp.subtitle"), this));

    auto* promptCard = new SettingsGroupCard(this);
    auto* promptContent = new QWidget(promptCard);
    auto* promptLayout = new QVBoxLayout(promptContent);
    promptLayout->setContentsMargins(16, 16, 16, 16);
    promptLayout->setSpacing(12);
    promptLayout->addWidget(promptTitleRow(Qt::white, Weight::semibold, palette.textPrimary, promptContent));
    // Plain text on the surface colour: radius 9, a 0.7 px border outline, padding 12, no extra
    // line spacing.
    auto* prompt = new TextBox(oneSentencePrompt(),
                               {kitFont(12), palette.textPrimary, palette.surface, 9, palette.border, 0.7, 12, 0},
                               promptContent);
    prompt->setObjectName(QStringLiteral("promptBox"));
    promptLayout->addWidget(prompt);
    promptButton_ = new KitButton(promptContent);
    promptButton_->setObjectName(QStringLiteral("copyPrompt"));
    promptButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The tags "prompt" and "json" must match the ones `showConfirmation` compares against, or the
    // button never turns to its copied face.
    connect(promptButton_, &QAbstractButton::clicked, this, [this] { copy(oneSentencePrompt(), QStringLiteral("prompt")); });
    promptLayout->addWidget(promptButton_);
    QLabel* summary = makeSettingsLabel(setupText("mcp.tools_summary"), 11, Weight::regular, palette.textSecondary, promptContent);
    summary->setWordWrap(true);
    promptLayout->addWidget(summary);
    promptCard->addRow(promptContent);
    layout->addWidget(promptCard);

    auto* folding = new QWidget(this);
    auto* foldingLayout = new QVBoxLayout(folding);
    foldingLayout->setContentsMargins(0, 0, 0, 0);
    foldingLayout->setSpacing(8);
    disclosure_ = makeDisclosure(QStringLiteral("advancedManual"), folding);
    connect(disclosure_, &QAbstractButton::clicked, this, [this] { setShowAdvanced(!showAdvanced_); });
    foldingLayout->addWidget(disclosure_, 0, Qt::AlignLeft);

    auto* advancedCard = new SettingsGroupCard(folding);
    advanced_ = advancedCard;
    auto* advancedContent = new QWidget(advancedCard);
    auto* advancedLayout = new QVBoxLayout(advancedContent);
    advancedLayout->setContentsMargins(14, 14, 14, 14);
    advancedLayout->setSpacing(10);
    auto* caption = new QHBoxLayout;
    // Overrides the font `makeSettingsLabel` chose with the variant that passes `true` to
    // `kitFont`.
    QLabel* captionLabel = makeSettingsLabel(setupText("MCP JSON"), 11, Weight::bold, palette.textPrimary, advancedContent);
    captionLabel->setFont(kitFont(11, Weight::bold, true));
    caption->addWidget(captionLabel);
    caption->addStretch(1);
    jsonButton_ = new QPushButton(advancedContent);
    jsonButton_->setObjectName(QStringLiteral("copyJSON"));
    jsonButton_->setFont(kitFont(11.5));
    connect(jsonButton_, &QPushButton::clicked, this, [this] { copy(mcpJSON(), QStringLiteral("json")); });
    caption->addWidget(jsonButton_);
    advancedLayout->addLayout(caption);
    // An invalid stroke colour, so the configuration box has a fill but no outline.
    auto* config = new TextBox(mcpJSON(),
                               {kitFont(11, Weight::regular, true), palette.textPrimary, palette.surface, 8, QColor(), 0, 10, 0},
                               advancedContent);
    config->setObjectName(QStringLiteral("configBox"));
    advancedLayout->addWidget(config);
    // The command that links the tool for a terminal, with the rest of the manual set-up.
    auto* openSheet = new QPushButton(setupText("mcp.open_cli_setup"), advancedContent);
    openSheet->setObjectName(QStringLiteral("openCliSetup"));
    openSheet->setFont(kitFont(11.5));
    openSheet->setMinimumWidth(openSheet->sizeHint().width() + 12);
    // Opens the sheet by changing the state's active sheet, not by showing the sheet from here.
    connect(openSheet, &QPushButton::clicked, this, [this] { state_.setActiveSheet(ActiveMacSheet::mcpSetup()); });
    advancedLayout->addWidget(openSheet, 0, Qt::AlignLeft);
    advancedCard->addRow(advancedContent);
    foldingLayout->addWidget(advancedCard);
    layout->addWidget(folding);
    layout->addStretch(1);

    connect(confirmation_, &CopyConfirmation::copiedTargetChanged, this, &MCPSetupInlinePane::showConfirmation);
    // The copy buttons start with no face or text, so this call gives them their idle look before
    // any copy.
    showConfirmation();
    // The manual section starts folded, and this also gives the disclosure its first face.
    setShowAdvanced(false);
}

QString MCPSetupInlinePane::oneSentencePrompt() const { return mcpAgentPrompt(toolPath_); }

QString MCPSetupInlinePane::mcpJSON() const { return mcpConfigJSON(toolPath_); }

void MCPSetupInlinePane::copy(const QString& text, const QString& tag) { confirmation_->copy(text, tag); }

void MCPSetupInlinePane::setShowAdvanced(bool show) {
    showAdvanced_ = show;
    advanced_->setVisible(show);
    disclosure_->setFace(disclosureFace(show, 12, Weight::medium));
}

// An empty optional never equals a tag, so with nothing copied both buttons show their idle text.
void MCPSetupInlinePane::showConfirmation() {
    const std::optional<QString>& copied = confirmation_->copiedTarget();
    promptButton_->setFace(promptButtonFace(copied == QLatin1String("prompt"), kitFont(13, Weight::bold), 13, Qt::white,
                                            FaceShape::roundedRect, 9));
    // The JSON control is a plain QPushButton, so only its text changes.
    jsonButton_->setText(copied == QLatin1String("json") ? setupText("action.copied_cmd_v") : setupText("mcp.copy_json"));
}

MCPSetupSheet::MCPSetupSheet(MacAppState& state, const SettingsActions& actions, DelayScheduler& scheduler,
                             QWidget* parent)
    : QWidget(parent), toolPath_(mcpToolPath(actions.applicationDirectory)) {
    setObjectName(QStringLiteral("mcpSetupSheet"));
    confirmation_ = new CopyConfirmation(actions.writeClipboard, scheduler, state.services().analytics,
                                         QStringLiteral("sheet"), sheetConfirmationTime, this);
    const KitPalette& palette = KitPalette::current();
    setFixedWidth(sheetWidth);
    // Fills the sheet's background with the canvas colour, since the sheet paints nothing itself.
    setAutoFillBackground(true);
    QPalette background = this->palette();
    background.setColor(QPalette::Window, palette.canvas);
    setPalette(background);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->setSpacing(16);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    KitFace titleFace = KitFace::label(setupText("mcp.title"), kitFont(18, Weight::bold), palette.textPrimary);
    titleFace.symbol = QStringLiteral("sparkles.rectangle.stack.fill");
    titleFace.symbolSize = 16;
    titleFace.symbolColour = palette.emerald;
    titleFace.spacing = 7;
    titles->addWidget(new KitPill(titleFace, this));
    QLabel* subtitle = makeSettingsLabel(setupText("mcp.subtitle"), 12, Weight::regular, palette.textSecondary, this);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto* close = new KitButton(KitFace::glyph(QStringLiteral("xmark.circle.fill"), 18, palette.textSecondary), this);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setHelp(setupText("action.close"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Inside a QDialog the sheet rejects it, so the dialog ends as rejected; in any other
        // window it just closes that window.
        if (auto* sheet = qobject_cast<QDialog*>(window()))
            sheet->reject();
        else
            window()->close();
    });
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto* promptSection = new QVBoxLayout;
    promptSection->setSpacing(10);
    promptSection->addWidget(promptTitleRow(Qt::black, Weight::bold, palette.textPrimary, this));
    // Unlike the pane's box, this one uses the elevated surface, radius 12, a 1 px emerald outline
    // at 45 % opacity, padding 13 and 3 extra pixels per line, so it takes the rich-text path.
    auto* prompt = new TextBox(oneSentenceAgentPrompt(),
                               {kitFont(12), withOpacity(palette.textPrimary, 0.95), palette.surfaceElevated, 12,
                                withOpacity(palette.emerald, 0.45), 1, 13, 3},
                               this);
    prompt->setObjectName(QStringLiteral("promptBox"));
    promptSection->addWidget(prompt);
    promptButton_ = new KitButton(this);
    promptButton_->setObjectName(QStringLiteral("copyPrompt"));
    promptButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(promptButton_, &QAbstractButton::clicked, this,
            [this] { copyText(oneSentenceAgentPrompt(), QStringLiteral("prompt")); });
    promptSection->addWidget(promptButton_);
    QLabel* summary = makeSettingsLabel(setupText("mcp.tools_summary"), 10.5, Weight::regular, palette.textSecondary, this);
    summary->setWordWrap(true);
    promptSection->addWidget(summary);
    layout->addLayout(promptSection);

    disclosure_ = makeDisclosure(QStringLiteral("advancedManual"), this);
    connect(disclosure_, &QAbstractButton::clicked, this, [this] { setShowAdvancedManual(!showAdvancedManual_); });
    layout->addWidget(disclosure_, 0, Qt::AlignLeft);

    manual_ = new QWidget(this);
    auto* manualLayout = new QVBoxLayout(manual_);
    manualLayout->setContentsMargins(0, 8, 0, 0);
    manualLayout->setSpacing(12);
    const CommandBoxColours boxColours = commandBoxColours(palette);
    // Captures `palette` and `boxColours` by reference, which is sound only because the lambda is
    // called within this constructor. The caption, the copy chip and a dark text box are added to
    // the manual layout, and the faceless chip is returned for `showConfirmation` to dress.
    const auto block = [this, manualLayout, &palette, &boxColours](const QString& caption, const QString& chipName,
                                                                   const QString& boxName, const QString& boxText,
                                                                   const QColor& boxColour) {
        auto* blockLayout = new QVBoxLayout;
        blockLayout->setSpacing(6);
        auto* captionRow = new QHBoxLayout;
        QLabel* captionLabel = makeSettingsLabel(caption, 10, Weight::bold, palette.textSecondary, manual_);
        captionLabel->setFont(kitFont(10, Weight::bold, true));
        captionRow->addWidget(captionLabel);
        captionRow->addStretch(1);
        auto* chip = new KitButton(manual_);
        chip->setObjectName(chipName);
        captionRow->addWidget(chip);
        blockLayout->addLayout(captionRow);
        auto* box = new TextBox(boxText,
                                {kitFont(10.5, Weight::regular, true), boxColour, boxColours.fill, 9, QColor(), 0, 10, 0},
                                manual_);
        box->setObjectName(boxName);
        blockLayout->addWidget(box);
        manualLayout->addLayout(blockLayout);
        return chip;
    };
    jsonChip_ = block(setupText("MCP JSON"), QStringLiteral("copyJSON"), QStringLiteral("configBox"), mcpConfigJSON(),
                      boxColours.configText);
    // The sheet tags this copy "mcp", where the pane uses "json"; `showConfirmation` below
    // compares against "mcp".
    connect(jsonChip_, &QAbstractButton::clicked, this, [this] { copyText(mcpConfigJSON(), QStringLiteral("mcp")); });
    // The box shows the CLI example lines, while its chip copies only the install command from
    // `cliInstallCmd`.
    cliChip_ = block(setupText("TERMINAL CLI"), QStringLiteral("copyCLI"), QStringLiteral("cliBox"), cliExampleLines(),
                     boxColours.commandText);
    connect(cliChip_, &QAbstractButton::clicked, this, [this] { copyText(cliInstallCmd(), QStringLiteral("cli")); });
    QLabel* pathNote = makeSettingsLabel(setupText("mcp.cli_path_note"), 10.5, Weight::regular, palette.textSecondary, manual_);
    pathNote->setObjectName(QStringLiteral("cliPathNote"));
    pathNote->setWordWrap(true);
    manualLayout->addWidget(pathNote);
    layout->addWidget(manual_);

    connect(confirmation_, &CopyConfirmation::copiedTargetChanged, this, &MCPSetupSheet::showConfirmation);
    showConfirmation();
    // Called last because it measures the finished layout to fix the starting height.
    setShowAdvancedManual(false);
}

QString MCPSetupSheet::oneSentenceAgentPrompt() const { return mcpAgentPrompt(toolPath_); }

QString MCPSetupSheet::mcpConfigJSON() const { return TamsioMac::mcpConfigJSON(toolPath_); }

QString MCPSetupSheet::cliInstallCmd() const { return cliInstallCommand(toolPath_); }

void MCPSetupSheet::copyText(const QString& text, const QString& tag) { confirmation_->copy(text, tag); }

void MCPSetupSheet::setShowAdvancedManual(bool show) {
    showAdvancedManual_ = show;
    manual_->setVisible(show);
    disclosure_->setFace(disclosureFace(show, 11.5, Weight::semibold));
    // The sheet is as tall as its wrapped texts at its fixed width, with no space to spread.
    setFixedHeight(layout()->hasHeightForWidth() ? layout()->heightForWidth(sheetWidth) : layout()->sizeHint().height());
}

void MCPSetupSheet::showConfirmation() {
    const KitPalette& palette = KitPalette::current();
    const std::optional<QString>& copied = confirmation_->copiedTarget();
    // Black ink on an emerald capsule here, where the pane uses white on a rounded rectangle.
    promptButton_->setFace(promptButtonFace(copied == QLatin1String("prompt"), kitFont(13.5, Weight::bold), 13, Qt::black,
                                            FaceShape::capsule, 11));
    const auto chipFace = [&palette, &copied](const char* tag, const char* idleKey) {
        KitFace face = KitFace::label(copied == QLatin1String(tag) ? setupText("action.copied_cmd_v") : setupText(idleKey),
                                      kitFont(10.5, Weight::semibold), palette.textPrimary);
        face.padding = QMarginsF(8, 3.5, 8, 3.5);
        face.shape = FaceShape::capsule;
        // A faint white tint on the dark look and a faint black tint on the light one, so the chip
        // stands out from the canvas in both.
        face.fill = palette.dark() ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 18);
        face.alignment = Qt::AlignCenter;
        return face;
    };
    // Each chip's tag must match the tag its click passes to `copyText`: "mcp" and "cli".
    jsonChip_->setFace(chipFace("mcp", "mcp.copy_json"));
    cliChip_->setFace(chipFace("cli", "mcp.copy_cli"));
}

} // namespace TamsioMac
