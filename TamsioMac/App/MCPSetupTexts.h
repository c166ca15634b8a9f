#pragma once

#include "TamsioMac/App/DelayScheduler.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AnalyticsTracking;

namespace TamsioMac {

// The command-line tool installed beside the app: both programs live in one bin folder.
QString mcpToolPath(const QString& applicationDirectory);

// The one-sentence prompt for an AI agent, naming the tool.
QString mcpAgentPrompt(const QString& toolPath);

// An MCP client configuration naming the tool as server "tamsio" with the argument "mcp": eight
// lines, no line feed after the closing brace, the path written as a JSON string.
QString mcpConfigJSON(const QString& toolPath);

// The folder the linking command puts the tool in, as the shell spells it. A normal user can
// write there; it must be on PATH for the tool to be found by name.
inline constexpr char cliLinkFolder[] = "$HOME/.local/bin";

// A shell command that creates the user's bin folder and links `tamsio-cli` there to the tool,
// replacing an older link. The path is single-quoted, so the shell (interactive or not) takes
// every character of it literally.
QString cliInstallCommand(const QString& toolPath);

// Example command lines of the tool, one per line.
QString cliExampleLines();

// `text` quoted as one word for a POSIX shell.
QString shellQuoted(const QString& text);

// The copy buttons of the MCP set-up: each copy puts a text on the clipboard and shows its
// confirmation on the pressed control until `confirmationTime` has passed, unless a later copy
// took over. Copying the prompt reports "mcp_prompt_copied" with the view's `source`.
class CopyConfirmation final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> copiedTarget READ copiedTarget NOTIFY copiedTargetChanged)

public:
    using WriteClipboard = std::function<void(const QString& text)>;

    CopyConfirmation(WriteClipboard writeClipboard, DelayScheduler& scheduler, AnalyticsTracking* analytics,
                     QString source, std::chrono::milliseconds confirmationTime, QObject* parent = nullptr);

    const std::optional<QString>& copiedTarget() const { return copiedTarget_; }
    void copy(const QString& text, const QString& tag);

signals:
    void copiedTargetChanged();

private:
    void setCopiedTarget(std::optional<QString> target);

    WriteClipboard writeClipboard_;
    DelayScheduler& scheduler_;
    AnalyticsTracking* analytics_;
    QString source_;
    std::chrono::milliseconds confirmationTime_;
    std::optional<QString> copiedTarget_;
};

} // namespace TamsioMac
