/*
 * Builds the texts of the MCP set-up: the tool path, the agent prompt, the client JSON, the shell
 * link command and the examples. It also holds the copy-button state that shows which text was
 * copied last. The JSON and shell texts escape the tool path so that any path stays one value.
 */
#include "TamsioMac/App/MCPSetupTexts.h"

#include "TamsioMac/App/AnalyticsTracking.h"
#include "TamsioMac/Models/AppStrings.h"

#include <QDir>
#include <QStringList>

namespace TamsioMac {
namespace {

// The contents of a JSON string: quote and backslash escaped, control characters as \u escapes,
// everything else (the slash included) as it is.
QString jsonStringContents(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    // Iterates UTF-16 units, so characters outside the basic plane pass through unchanged as
    // surrogate pairs.
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            escaped += u'\\';
            escaped += c;
        } else if (c.category() == QChar::Other_Control) {
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

QString mcpToolPath(const QString& applicationDirectory) {
    return QDir(applicationDirectory).filePath(QStringLiteral("tamsio-cli"));
}

QString mcpAgentPrompt(const QString& toolPath) { return localizedFormat(u"mcp.agent_prompt_template", toolPath); }

QString mcpConfigJSON(const QString& toolPath) {
    return QStringList{
        QStringLiteral("{"),
        QStringLiteral("  \"mcpServers\": {"),
        QStringLiteral("    \"tamsio\": {"),
        QStringLiteral("      \"command\": \"") + jsonStringContents(toolPath) + QStringLiteral("\","),
        QStringLiteral("      \"args\": [\"mcp\"]"),
        QStringLiteral("    }"),
        QStringLiteral("  }"),
        QStringLiteral("}"),
    }
        .join(QLatin1Char('\n'));
}

// Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
// 'it'\''s'.
QString shellQuoted(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString cliInstallCommand(const QString& toolPath) {
    // Double quotes let the shell expand $HOME while a home path with spaces stays one word; %1
    // fills both places the folder appears.
    const QString folder = QStringLiteral("\"") + QLatin1String(cliLinkFolder) + QStringLiteral("\"");
    // -n replaces a link to a folder instead of linking inside that folder.
    return QStringLiteral("mkdir -p %1 && ln -sfn %2 %1/tamsio-cli").arg(folder, shellQuoted(toolPath));
}

QString cliExampleLines() {
    return QStringList{
        QStringLiteral("tamsio-cli shrink demo.mov --max-mb 10"),
        QStringLiteral("tamsio-cli mov2mp4 recording.mov"),
        QStringLiteral("tamsio-cli shrink deck.pdf --preset balanced"),
    }
        .join(QLatin1Char('\n'));
}

// The scheduler is held by reference and must outlive this object.
CopyConfirmation::CopyConfirmation(WriteClipboard writeClipboard, DelayScheduler& scheduler,
                                   AnalyticsTracking* analytics, QString source,
                                   std::chrono::milliseconds confirmationTime, QObject* parent)
    : QObject(parent), writeClipboard_(std::move(writeClipboard)), scheduler_(scheduler), analytics_(analytics),
      source_(std::move(source)), confirmationTime_(confirmationTime) {}

// An unset writer skips the clipboard but still shows the confirmation, and analytics is optional.
// Each copy schedules its own clearing, bound to the tag it showed.
void CopyConfirmation::copy(const QString& text, const QString& tag) {
    if (writeClipboard_) writeClipboard_(text);
    setCopiedTarget(tag);
    if (tag == QLatin1String("prompt") && analytics_)
        analytics_->track(QStringLiteral("mcp_prompt_copied"), {{QStringLiteral("source"), source_}});
    scheduler_.schedule(confirmationTime_, this, [this, tag] {
        // A later copy owns the confirmation now; its own check ends it.
        if (copiedTarget_ == tag) setCopiedTarget(std::nullopt);
    });
}

void CopyConfirmation::setCopiedTarget(std::optional<QString> target) {
    // Only a real change emits, so a second copy of the tag already shown raises no signal.
    if (copiedTarget_ == target) return;
    copiedTarget_ = std::move(target);
    emit copiedTargetChanged();
}

} // namespace TamsioMac
