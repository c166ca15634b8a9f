#pragma once

#include "TamsioMac/App/OpenPanelPresenting.h"

#include <QPointer>
#include <QWidget>

namespace TamsioMac {

// The open panel on the desktop's file dialog, modal over the window that asked for it: the active
// window of the app, else `parent` (the main window, or none).
class FileDialogOpenPanel final : public OpenPanelPresenting {
public:
    void setParent(QWidget* parent) { parent_ = parent; }
    QList<QUrl> chooseFiles(const QStringList& extensions) override;
    QList<QUrl> chooseFolder() override;
    std::optional<QUrl> chooseWatchFolder(const QString& prompt, const QString& message,
                                          const std::optional<QUrl>& startFolder) override;

private:
    // Closing a dialog brings its parent forward: the settings window, not the main window over it,
    // when a choose button of the settings asked.
    QWidget* dialogParent() const;

    QPointer<QWidget> parent_;
};

} // namespace TamsioMac
