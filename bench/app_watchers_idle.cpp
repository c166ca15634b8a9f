// The idle cost of the app's three automations: the state with the real folder watchers and the
// real clipboard watch over two folders of a few hundred files each, with nothing happening:
// the two folder watches on, then the clipboard watch as well, against the same state with all
// off before and after. CPU time (user + system) of the whole process over each window, scaled
// to CPU seconds per minute. Aim: under 0.1 s per minute for all three.
//
// Usage: app_watchers_idle [seconds per window, default 20]
#include "TamsioMac/App/DelayScheduler.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Services/ClipboardService.h"
#include "TamsioMac/Services/WatchFolderService.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU seconds per minute while the event loop idles for `seconds`.
double idleCost(int seconds) {
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const double before = processCPUSeconds();
    loop.exec();
    return (processCPUSeconds() - before) * 60.0 / seconds;
}

void fillFolder(const QString& folder, int files) {
    QDir().mkpath(folder);
    for (int index = 0; index < files; ++index) {
        std::ofstream file((folder + QStringLiteral("/Screenshot %1.png").arg(index)).toStdString());
        file << "picture " << index;
    }
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir work;
    if (!work.isValid()) return 1;
    // Preferences of this run stay out of the user's own.
    qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const QString screenshots = work.filePath(QStringLiteral("Screenshots"));
    const QString inbox = work.filePath(QStringLiteral("Inbox"));
    fillFolder(screenshots, 300);
    fillFolder(inbox, 300);

    TamsioMac::TimerScheduler scheduler;
    auto services = TamsioMac::MacAppServices::inactive();
    services.makeWatchFolder = [&scheduler] { return std::make_unique<TamsioMac::WatchFolderService>(scheduler); };
    services.makeClipboard = [&work] {
        return std::make_unique<TamsioMac::ClipboardService>(QGuiApplication::clipboard(), work.path());
    };
    TamsioMac::MacAppState state(services);
    state.watchFolder().saveFolder(TamsioMac::WatchSlot::screenCaptures, QUrl::fromLocalFile(screenshots));
    state.watchFolder().saveFolder(TamsioMac::WatchSlot::customFolder, QUrl::fromLocalFile(inbox));

    const double off = idleCost(seconds);
    state.setScreenRecordingAutoShrinkEnabled(true);
    state.setCustomWatchFolderEnabled(true);
    if (!state.isScreenRecordingAutoShrinkEnabled() || !state.isCustomWatchFolderEnabled()) {
        std::fputs("the folder watches did not start\n", stderr);
        return 1;
    }
    const double folders = idleCost(seconds);
    state.setClipboardAutoMonitorEnabled(true);
    const double all = idleCost(seconds);
    state.setScreenRecordingAutoShrinkEnabled(false);
    state.setCustomWatchFolderEnabled(false);
    state.setClipboardAutoMonitorEnabled(false);
    const double offAgain = idleCost(seconds);

    // The process idles with the automations off before and after, so the event loop's own
    // wake-ups are taken out of the figures.
    const double baseline = (off + offAgain) / 2;
    std::printf("windows of %d s, scaled to one minute\n", seconds);
    std::printf("  all automations off:   %.4f CPU s/min before, %.4f after\n", off, offAgain);
    std::printf("  two folder watches on: %.4f CPU s/min\n", folders);
    std::printf("  and the clipboard on:  %.4f CPU s/min\n", all);
    std::printf("  cost of the folder watches: %.4f CPU s/min\n", std::max(0.0, folders - baseline));
    std::printf("  cost of all three:          %.4f CPU s/min (aim: under 0.1)\n", std::max(0.0, all - baseline));
    return 0;
}
