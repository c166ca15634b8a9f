// The desktop app under load, its main window's content drawn (offscreen), each case in a fresh
// process of its own:
//  1. flood: 3,000 small PNGs moved at once into a watched folder;
//  2. drop: 200 12-megapixel photos dropped at once;
//     for both, the GUI thread's longest stall against one frame at 60 Hz (16 ms);
//  3. memory: rounds of 40 12-megapixel photos, each run through the queue and then cleared;
//     resident size and live heap after each clear against the same process just started
//     (aim: within 50 MB).
//
// Usage: app_load_bench [work folder] [memory rounds, default 5] [flood | drop | memory: that case alone]
#include "BenchProcess.h"
#include "TamsioMac/App/DelayScheduler.h"
#include "TamsioMac/App/MacAppState.h"
#include "TamsioMac/Services/ThumbnailService.h"
#include "TamsioMac/Services/WatchFolderService.h"
#include "TamsioMac/Views/MainWorkspaceView.h"
#include "VideoCore/Image/ImageCompressor.h"
#include "VideoCore/Platform/System/LargeAllocationReuse.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int floodFiles = 3000;
constexpr int droppedPhotos = 200;
constexpr int photosPerRound = 40;
constexpr double frameMs = 16;

void mustRun(const std::vector<std::string>& argv) {
    std::string errors;
    if (TamsioBench::run(argv, &errors) != 0) {
        std::fprintf(stderr, "failed: %s\n%s\n", argv.front().c_str(), errors.c_str());
        std::exit(1);
    }
}

QUrl urlOf(const fs::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }

fs::path photoPath(const fs::path& work, int index) {
    return work / "photos" / ("photo" + std::to_string(index) + ".jpg");
}

// One 12-megapixel photo, linked under 200 names: each name is a file of its own to the app.
void makeFixtures(const fs::path& work) {
    fs::create_directories(work / "photos");
    const fs::path original = work / "photo-original.jpg";
    if (!fs::exists(original))
        mustRun({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=4000x3000", "-frames:v", "1",
                 "-q:v", "2", original.string()});
    for (int index = 0; index < droppedPhotos; ++index)
        if (!fs::exists(photoPath(work, index))) fs::create_hard_link(original, photoPath(work, index));
    fs::create_directories(work / "flood-staging");
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int index = 0; index < floodFiles; ++index) {
        const fs::path path = work / "flood-staging" / ("shot" + std::to_string(index) + ".png");
        if (fs::exists(path)) continue;
        picture.fill(QColor::fromHsv(index % 360, 200, 200));
        picture.save(QString::fromStdString(path.string()));
    }
}

qint64 threadCPUNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// What the GUI thread did between two ticks of the probe below: each event it delivered (not those
// sent from within another), by its receiver's class and the event's type, and how long it took.
// Made without allocating: the probe must not take the heap's lock on the thread it watches,
// where the workers keep it busy. The receiver is named when the stall is told.
struct Delivery {
    const char* className;
    QString objectName;
    int type;
    qint64 nanoseconds;
};

class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0 || QThread::currentThread() != thread()) {
            ++depth_;
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        const char* className = receiver->metaObject()->className();
        const QString objectName = receiver->objectName();
        const int type = event->type();
        QElapsedTimer clock;
        clock.start();
        ++depth_;
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        deliveries_.push_back({className, objectName, type, clock.nsecsElapsed()});
        return handled;
    }

    // The deliveries since they were last cleared; room is kept for the next ones.
    std::vector<Delivery>& deliveries() { return deliveries_; }

    static TimedApplication* instance() { return dynamic_cast<TimedApplication*>(QCoreApplication::instance()); }

private:
    thread_local static inline int depth_ = 0;
    std::vector<Delivery> deliveries_ = [] {
        std::vector<Delivery> room;
        room.reserve(1 << 14);
        return room;
    }();
};

// The GUI thread's own counts since it started: CPU time, waits it chose (a lock, a poll) and
// waits forced on it (its core given to another thread), and page faults.
struct ThreadCounts {
    qint64 cpuNanoseconds = 0;
    long voluntarySwitches = 0;
    long involuntarySwitches = 0;
    long minorFaults = 0;
    long majorFaults = 0;

    static ThreadCounts now() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return {threadCPUNanoseconds(), usage.ru_nvcsw, usage.ru_nivcsw, usage.ru_minflt, usage.ru_majflt};
    }
    ThreadCounts operator-(const ThreadCounts& earlier) const {
        return {cpuNanoseconds - earlier.cpuNanoseconds, voluntarySwitches - earlier.voluntarySwitches,
                involuntarySwitches - earlier.involuntarySwitches, minorFaults - earlier.minorFaults,
                majorFaults - earlier.majorFaults};
    }
};

// The longest gap between ticks of a 1 ms timer on the GUI thread: in wall time, and what the GUI
// thread did in it: its own CPU time ("busy"), its waits and faults, and the events it delivered.
class StallProbe {
public:
    StallProbe() {
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            const ThreadCounts counts = ThreadCounts::now();
            static std::vector<Delivery> none;
            std::vector<Delivery>& deliveries =
                TimedApplication::instance() ? TimedApplication::instance()->deliveries() : none;
            if (now - last_ > longest_) {
                longest_ = now - last_;
                longestCounts_ = counts - lastCounts_;
                longestDeliveries_ = deliveries;
            }
            deliveries.clear();
            last_ = now;
            lastCounts_ = counts;
        });
        // What came before the probe is no part of any stall it measures.
        if (auto* application = TimedApplication::instance()) application->deliveries().clear();
        clock_.start();
        lastCounts_ = ThreadCounts::now();
        ticker_.start();
    }
    double longestMs() const { return static_cast<double>(longest_) / 1e6; }
    double longestBusyMs() const { return static_cast<double>(longestCounts_.cpuNanoseconds) / 1e6; }
    std::string verdict() const {
        char text[200];
        std::snprintf(text, sizeof text, "longest stall %.1f ms (%.2f frames of 16 ms), of it busy %.1f ms -> %s",
                      longestMs(), longestMs() / frameMs, longestBusyMs(),
                      longestMs() <= frameMs ? "within a frame" : "OVER");
        std::string said = text;
        std::snprintf(text, sizeof text,
                      "\n  %ld waits of its own, %ld times its core was taken, %ld page faults (%ld from disk)",
                      longestCounts_.voluntarySwitches, longestCounts_.involuntarySwitches,
                      longestCounts_.minorFaults + longestCounts_.majorFaults, longestCounts_.majorFaults);
        said += text;
        // What filled the longest stall: its deliveries by receiver and type, the costliest first.
        std::map<std::pair<QString, int>, std::pair<qint64, int>> byKind;
        for (const Delivery& delivery : longestDeliveries_) {
            const QString receiver = QString::fromLatin1(delivery.className) + QLatin1Char(' ') + delivery.objectName;
            auto& [nanoseconds, count] = byKind[{receiver, delivery.type}];
            nanoseconds += delivery.nanoseconds;
            ++count;
        }
        std::vector<std::pair<std::pair<QString, int>, std::pair<qint64, int>>> kinds(byKind.begin(), byKind.end());
        std::sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
        qint64 delivered = 0;
        for (const Delivery& delivery : longestDeliveries_) delivered += delivery.nanoseconds;
        std::snprintf(text, sizeof text, "\n  %.1f ms outside any event (work called directly, or no core)",
                      static_cast<double>(longest_ - delivered) / 1e6);
        said += text;
        for (std::size_t i = 0; i < std::min<std::size_t>(6, kinds.size()); ++i) {
            std::snprintf(text, sizeof text, "\n  %.1f ms in %d events of type %d to %s",
                          kinds[i].second.first / 1e6, kinds[i].second.second, kinds[i].first.second,
                          qPrintable(kinds[i].first.first));
            said += text;
        }
        return said;
    }

private:
    QTimer ticker_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    ThreadCounts lastCounts_;
    ThreadCounts longestCounts_;
    std::vector<Delivery> longestDeliveries_;
};

// Runs the event loop until `done` holds or `limitSeconds` have passed.
void runUntil(const std::function<bool()>& done, double limitSeconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitSeconds * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

void settle(double seconds) {
    runUntil([] { return false; }, seconds);
}

struct Memory {
    double residentMB;
    double liveHeapMB;
};

Memory memoryNow() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    const struct mallinfo2 heap = mallinfo2();
    return {static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6,
            static_cast<double>(heap.uordblks + heap.hblkhd) / 1e6};
}

// The app as its entry makes it, minus the desktop services no case here uses.
struct App {
    TamsioMac::TimerScheduler scheduler;
    TamsioMac::WatchFolderService* watchers = nullptr;
    std::unique_ptr<TamsioMac::MacAppState> state;
    std::unique_ptr<TamsioMac::MainWorkspaceView> view;

    App() {
        auto services = TamsioMac::MacAppServices::inactive();
        services.thumbnails = &TamsioMac::ThumbnailService::shared();
        services.makeWatchFolder = [this] {
            auto made = std::make_unique<TamsioMac::WatchFolderService>(scheduler);
            watchers = made.get();
            return made;
        };
        state = std::make_unique<TamsioMac::MacAppState>(std::move(services));
        state->setShowFloatingHUD(false);
        state->setAutoCopyToClipboard(false);
        view = std::make_unique<TamsioMac::MainWorkspaceView>(*state, [] {});
        view->resize(880, 580);
        view->show();
        settle(0.5);
    }
    ~App() {
        state->cancelQueue();
        runUntil([this] { return !state->isProcessingQueue(); }, 120);
    }
};

void floodCase(const fs::path& work) {
    App app;
    const fs::path watched = work / "flood-watched";
    fs::create_directories(watched);
    app.state->watchFolder().saveFolder(TamsioMac::WatchSlot::customFolder, urlOf(watched));
    app.state->setCustomWatchFolderEnabled(true);
    StallProbe probe;
    std::atomic<bool> moved = false;
    std::thread mover([&] {
        for (int index = 0; index < floodFiles; ++index) {
            const std::string name = "shot" + std::to_string(index) + ".png";
            fs::rename(work / "flood-staging" / name, watched / name);
        }
        moved = true;
    });
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return moved && app.watchers->customFolder().pendingCount() == 0 && clock.elapsed() > 3000; }, 120);
    settle(1.5);
    mover.join();
    std::printf("flood of %d files: %lld items, notice \"%s\"\n", floodFiles,
                static_cast<long long>(app.state->items().size()),
                qPrintable(app.state->bannerNotice().value_or(QString())));
    std::printf("flood: GUI thread's %s\n", probe.verdict().c_str());
    app.state->setCustomWatchFolderEnabled(false);
    for (int index = 0; index < floodFiles; ++index) {
        const std::string name = "shot" + std::to_string(index) + ".png";
        fs::rename(watched / name, work / "flood-staging" / name);
    }
    for (const auto& entry : fs::directory_iterator(watched)) fs::remove(entry.path());
}

void dropCase(const fs::path& work) {
    App app;
    QList<QUrl> urls;
    for (int index = 0; index < droppedPhotos; ++index) urls.append(urlOf(photoPath(work, index)));
    StallProbe probe;
    app.state->enqueueURLs(urls);
    const qsizetype items = app.state->items().size();
    runUntil([&] { return app.state->thumbnails().size() >= items; }, 60);
    settle(2);
    std::printf("drop of %d photos: %lld items, %lld thumbnails\n", droppedPhotos, static_cast<long long>(items),
                static_cast<long long>(app.state->thumbnails().size()));
    std::printf("drop: GUI thread's %s\n", probe.verdict().c_str());
}

void removeOutputs(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find("_vesk") != std::string::npos) fs::remove(entry.path());
}

void memoryCase(const fs::path& work, int rounds) {
    App app;
    settle(1);
    const Memory fresh = memoryNow();
    std::printf("memory at a fresh start: resident %.0f MB, live heap %.0f MB\n", fresh.residentMB, fresh.liveHeapMB);
    StallProbe probe;
    for (int round = 0; round < rounds; ++round) {
        QList<QUrl> urls;
        for (int index = 0; index < photosPerRound; ++index)
            urls.append(urlOf(photoPath(work, (round * photosPerRound + index) % droppedPhotos)));
        app.state->enqueueURLs(urls);
        runUntil([&] { return !app.state->isProcessingQueue(); }, 900);
        app.state->clearCompleted();
        settle(1);
        const Memory now = memoryNow();
        std::printf("after round %d and a clear: resident %.0f MB (%+.0f), live heap %.0f MB (%+.0f)\n", round + 1,
                    now.residentMB, now.residentMB - fresh.residentMB, now.liveHeapMB,
                    now.liveHeapMB - fresh.liveHeapMB);
        removeOutputs(work / "photos");
    }
    std::printf("memory rounds: GUI thread's %s\n", probe.verdict().c_str());
    const Memory last = memoryNow();
    std::printf("memory: resident %+.0f MB over a fresh start (aim: within 50 MB) -> %s\n",
                last.residentMB - fresh.residentMB, last.residentMB - fresh.residentMB <= 50 ? "within" : "OVER");
}

// Each case in a process of its own, so none starts with what an earlier one left behind.
void runInChild(int argc, char** argv, const std::function<void()>& work) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        TimedApplication application(argc, argv);
        work();
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

int main(int argc, char** argv) {
    const fs::path work =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("app-load-bench-" + std::to_string(::getpid()));
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    fs::create_directories(work / "config");
    // The app's preferences and statistics go to the work folder, never the user's own.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((work / "config").string()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::printf("making fixtures in %s\n", work.c_str());
    // As the app's entry does, before any thread starts.
    VideoCore::limitHeapArenas(TamsioMac::MacAppState::heapArenas);
    VideoCore::ImageCompressor::setThreadsPerOperation(TamsioMac::MacAppState::imageThreadsPerOperation());
    // No application yet: the cases fork, and a child must not inherit the threads of one.
    makeFixtures(work);
    const std::string only = argc > 3 ? argv[3] : "";
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"flood", [&] { floodCase(work); }},
        {"drop", [&] { dropCase(work); }},
        {"memory", [&] { memoryCase(work, rounds); }},
    };
    for (const auto& [name, run] : cases)
        if (only.empty() || only == name) runInChild(argc, argv, run);
    if (argc <= 1) fs::remove_all(work);
    return 0;
}
