// The open panel on the file dialog: every dialog starts in the home folder (or the folder it is
// given), not in the working folder of whoever started the app.
#include "Fixtures/TemporaryFolder.h"
#include "TamsioMac/Views/FileDialogOpenPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <functional>

namespace {

using namespace TamsioMac;

// Runs `open`, answering the dialog it shows by noting the folder it shows and cancelling it.
QString folderShownBy(const std::function<void()>& open) {
    QString shown;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    watcher.start(10);
    open();
    return shown;
}

TEST(FileDialogOpenPanel, DialogsStartInTheHomeFolderNotTheWorkingFolder) {
    TamsioTest::TemporaryFolder elsewhere;
    const QString workingFolder = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(elsewhere.path().string()));
    const QString given = QString::fromStdString(elsewhere.path().string());
    FileDialogOpenPanel panel;
    const struct {
        const char* name;
        std::function<void()> open;
        QString expected;
    } cases[] = {
        {"files", [&] { panel.chooseFiles({QStringLiteral("mov")}); }, QDir::homePath()},
        {"folder", [&] { panel.chooseFolder(); }, QDir::homePath()},
        {"watch folder", [&] { panel.chooseWatchFolder(QStringLiteral("Watch"), QStringLiteral("Which?"), std::nullopt); },
         QDir::homePath()},
        {"watch folder with a start", [&] { panel.chooseWatchFolder(QStringLiteral("Watch"), QStringLiteral("Which?"), QUrl::fromLocalFile(given)); },
         given},
    };
    for (const auto& c : cases) EXPECT_EQ(folderShownBy(c.open), QDir(c.expected).absolutePath()) << c.name;
    QDir::setCurrent(workingFolder);
}

} // namespace
