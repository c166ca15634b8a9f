#pragma once

#include "TamsioMac/Views/Settings/SettingsActions.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace TamsioMac {

class CopyConfirmation;
class DelayScheduler;
class KitButton;
class MacAppState;

// The settings pane that connects an AI agent to the command-line tool: the prompt to paste into
// the agent, and, folded away, the MCP client configuration.
class McpSetupInlinePane final : public QWidget {
    Q_OBJECT
public:
    McpSetupInlinePane(MacAppState& state, const SettingsActions& actions, DelayScheduler& scheduler,
                       QWidget* parent = nullptr);

    QString oneSentencePrompt() const;
    QString mcpJSON() const;
    void copy(const QString& text, const QString& tag);
    CopyConfirmation& confirmation() const { return *confirmation_; }
    bool showAdvanced() const { return showAdvanced_; }
    void setShowAdvanced(bool show);

private:
    void showConfirmation();

    MacAppState& state_;
    QString toolPath_;
    CopyConfirmation* confirmation_;
    KitButton* promptButton_;
    QPushButton* jsonButton_;
    KitButton* disclosure_;
    QWidget* advanced_;
    bool showAdvanced_ = false;
};

// The larger set-up sheet over the main window: the prompt, the configuration and the command
// that links the tool into the user's bin folder.
class McpSetupSheet final : public QDialog {
    Q_OBJECT
public:
    McpSetupSheet(MacAppState& state, const SettingsActions& actions, DelayScheduler& scheduler,
                  QWidget* parent = nullptr);

    QString oneSentenceAgentPrompt() const;
    QString mcpConfigJSON() const;
    QString cliInstallCmd() const;
    void copyText(const QString& text, const QString& tag);
    CopyConfirmation& confirmation() const { return *confirmation_; }
    bool showAdvancedManual() const { return showAdvancedManual_; }
    void setShowAdvancedManual(bool show);

private:
    void showConfirmation();

    QString toolPath_;
    CopyConfirmation* confirmation_;
    KitButton* promptButton_;
    KitButton* jsonChip_;
    KitButton* cliChip_;
    KitButton* disclosure_;
    QWidget* manual_;
    bool showAdvancedManual_ = false;
};

// Shows the set-up sheet over `host` while the state's sheet is the MCP set-up, and clears the
// state's sheet when the sheet is dismissed.
class McpSetupSheetPresenter final : public QObject {
    Q_OBJECT
public:
    McpSetupSheetPresenter(MacAppState& state, const SettingsActions& actions, DelayScheduler& scheduler,
                           QWidget* host);
    McpSetupSheet* sheet() const { return sheet_; }

private:
    void follow();

    MacAppState& state_;
    SettingsActions actions_;
    DelayScheduler& scheduler_;
    QWidget* host_;
    QPointer<McpSetupSheet> sheet_;
};

} // namespace TamsioMac
