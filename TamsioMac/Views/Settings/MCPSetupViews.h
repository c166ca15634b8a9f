#pragma once

#include "TamsioMac/Views/Settings/SettingsActions.h"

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
class MCPSetupInlinePane final : public QWidget {
    Q_OBJECT
public:
    MCPSetupInlinePane(MacAppState& state, const SettingsActions& actions, DelayScheduler& scheduler,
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

// The content of the larger set-up sheet over the main window: the prompt, the configuration and
// the command that links the tool into the user's bin folder. Its close button dismisses the
// sheet that holds it.
class MCPSetupSheet final : public QWidget {
    Q_OBJECT
public:
    MCPSetupSheet(MacAppState& state, const SettingsActions& actions, DelayScheduler& scheduler,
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

} // namespace TamsioMac
