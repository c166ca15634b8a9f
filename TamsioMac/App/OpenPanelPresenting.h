#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace TamsioMac {

// The modal open panel; the widget layer provides it. One panel cannot pick files and folders at
// once, so there are two. Each returns what the user chose, nothing when they cancelled.
class OpenPanelPresenting {
public:
    virtual ~OpenPanelPresenting() = default;
    // `extensions` are lower-case, without dots: the files the panel offers.
    virtual QList<QUrl> chooseFiles(const QStringList& extensions) = 0;
    virtual QList<QUrl> chooseFolder() = 0;
    // One folder for a watch, with `prompt` on the confirming button and `message` as the
    // panel's question, opening in `startFolder` when there is one. A panel that cannot ask
    // answers as if cancelled.
    virtual std::optional<QUrl> chooseWatchFolder(const QString& /*prompt*/, const QString& /*message*/,
                                                  const std::optional<QUrl>& /*startFolder*/) {
        return std::nullopt;
    }
};

} // namespace TamsioMac
