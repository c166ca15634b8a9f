/*
 * Records which of two sheets is shown over the main window, as a variant holding either a compare
 * payload or an empty MCP set-up marker. Sheets are built through the two factories and read
 * through as<T>(), which returns null for the other case. Two sheets are equal when they hold the
 * same case with equal fields, and id gives each sheet a string key.
 */
#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <variant>

namespace TamsioMac {

// The sheet shown over the main window: the compare sheet or the MCP set-up sheet.
class ActiveMacSheet {
public:
    struct ComparePreview {
        QUrl sourceURL;
        QUrl previewURL;
        QString title;
        std::int64_t originalBytes = 0;
        std::int64_t previewBytes = 0;
        bool operator==(const ComparePreview&) const = default;
    };
    struct MCPSetup {
        bool operator==(const MCPSetup&) const = default;
    };

    static ActiveMacSheet comparePreview(ComparePreview preview) { return ActiveMacSheet(std::move(preview)); }
    static ActiveMacSheet mcpSetup() { return ActiveMacSheet(MCPSetup{}); }

    // A default-constructed sheet is the MCP set-up sheet.
    ActiveMacSheet() : value_(MCPSetup{}) {}

    template <typename T>
    const T* as() const noexcept { return std::get_if<T>(&value_); }

    // "compare-" and the preview's path, or "mcp-setup".
    QString id() const {
        if (const auto* preview = as<ComparePreview>()) return QStringLiteral("compare-") + preview->previewURL.path();
        return QStringLiteral("mcp-setup");
    }

    bool operator==(const ActiveMacSheet&) const = default;

private:
    explicit ActiveMacSheet(std::variant<ComparePreview, MCPSetup> value) : value_(std::move(value)) {}
    std::variant<ComparePreview, MCPSetup> value_;
};

} // namespace TamsioMac
