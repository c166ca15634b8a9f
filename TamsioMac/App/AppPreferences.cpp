/*
 * Moves preference writes made on the GUI thread onto one pool thread, and answers reads without
 * opening a file that is being synced. store adds each value to a pending map under a mutex and
 * starts a drain only when none is running. The drain takes the whole map, writes it through a
 * fresh QSettings, syncs, and repeats until the map is empty; it then clears the writing flag and
 * wakes wait(). storePreference bypasses all of this and syncs on the caller's thread.
 */
#include "TamsioMac/App/AppPreferences.h"

#include <QThreadPool>

#include <condition_variable>
#include <map>
#include <mutex>

namespace TamsioMac {

namespace {

// The values stored in the background and not yet on disk, written by one thread.
class BackgroundPreferences {
public:
    static BackgroundPreferences& shared() {
        // At exit, the pool's end waits for a write still running.
        static BackgroundPreferences writer;
        return writer;
    }

    void store(const QString& key, const QVariant& value) {
        const std::lock_guard lock(mutex_);
        pending_.insert_or_assign(key, value);
        // A drain that is already running picks this value up on its next pass, so at most one
        // drain task exists at a time.
        if (writing_) return;
        writing_ = true;
        thread_.start([this] { writePending(); });
    }

    void wait() {
        std::unique_lock lock(mutex_);
        written_.wait(lock, [this] { return !writing_; });
    }

    QVariant read(const QString& key) {
        {
            const std::lock_guard lock(mutex_);
            // The file is the writer's while it syncs: opening it here would wait for the disk.
            if (writing_) {
                const auto known = lastRead_.find(key);
                if (known != lastRead_.end()) return known->second;
            }
        }
        // The file is opened outside the lock, so store and the writer are not held up while it
        // opens.
        QVariant value = openPreferences()->value(key);
        const std::lock_guard lock(mutex_);
        lastRead_.insert_or_assign(key, value);
        return value;
    }

private:
    BackgroundPreferences() { thread_.setMaxThreadCount(1); }

    void writePending() {
        for (;;) {
            std::map<QString, QVariant> values;
            {
                const std::lock_guard lock(mutex_);
                // The empty check and the flag's reset share one lock, so a store that comes after
                // it sees the flag cleared and starts a new drain; it is never left unwritten.
                if (pending_.empty()) {
                    writing_ = false;
                    written_.notify_all();
                    return;
                }
                // Values stored while this batch syncs go into the emptied map and form the next
                // pass.
                values = std::exchange(pending_, {});
            }
            const auto preferences = openPreferences();
            for (const auto& [key, value] : values) preferences->setValue(key, value);
            preferences->sync();
        }
    }

    std::mutex mutex_;
    std::condition_variable written_;
    std::map<QString, QVariant> pending_;
    bool writing_ = false;
    // What `read` last found under each key.
    std::map<QString, QVariant> lastRead_;
    QThreadPool thread_;
};

} // namespace

std::unique_ptr<QSettings> openPreferences() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tamsio"),
                                       QStringLiteral("Tamsio"));
}

void storePreference(const char* key, const QVariant& value) {
    const auto preferences = openPreferences();
    preferences->setValue(QLatin1String(key), value);
    preferences->sync();
}

void storePreferenceInBackground(const char* key, const QVariant& value) {
    BackgroundPreferences::shared().store(QLatin1String(key), value);
}

void waitForStoredPreferences() { BackgroundPreferences::shared().wait(); }

QVariant readPreference(const char* key) { return BackgroundPreferences::shared().read(QLatin1String(key)); }

} // namespace TamsioMac
