#include "VideoCore/Platform/System/PartialFileJournal.h"

#include "VideoCore/Platform/System/SystemCall.h"
#include "VideoCore/Platform/System/TemporaryFiles.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace VideoCore {

namespace {

// Entries are a mark ('+' made, '-' done) and a file name, each ended by a NUL: a name may hold
// any other byte, a line break included.
constexpr char madeMark = '+';
constexpr char doneMark = '-';
constexpr std::string_view journalPrefix = ".tamsio-journal-";
// A journal is made under this name, locked, and only then given its journal name, so that no run
// ever finds a live run's journal unlocked.
constexpr std::string_view startingPrefix = ".tamsio-journal-starting-";

// This run's journal. Never destroyed: files may still be made while the process exits.
struct Journal {
    std::mutex mutex;
    std::filesystem::path folder;
    int fd = -1;
};

Journal& journal() {
    static Journal* const running = new Journal;
    return *running;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

void writeEntry(char mark, const std::filesystem::path& path) noexcept {
    auto& running = journal();
    std::lock_guard lock(running.mutex);
    if (running.fd < 0 || path.parent_path() != running.folder) return;
    std::string entry(1, mark);
    entry += path.filename().native();
    entry += '\0';
    for (std::size_t written = 0; written < entry.size();) {
        const ssize_t got =
            retryingOnInterrupt([&] { return ::write(running.fd, entry.data() + written, entry.size() - written); });
        if (got <= 0) return;
        written += static_cast<std::size_t>(got);
    }
}

std::string readAll(int fd) {
    std::string bytes;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = retryingOnInterrupt([&] { return ::read(fd, buffer, sizeof buffer); });
        if (got <= 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// The names a journal leaves as temporary files: made and not done since.
std::set<std::string> namesLeftIn(const std::string& entries) {
    std::set<std::string> left;
    for (std::size_t start = 0; start < entries.size();) {
        std::size_t end = entries.find('\0', start);
        if (end == std::string::npos) break; // an entry cut short by the kill
        const std::string_view entry(entries.data() + start, end - start);
        start = end + 1;
        if (entry.size() < 2) continue;
        const std::string name(entry.substr(1));
        if (entry.front() == madeMark) left.insert(name);
        else if (entry.front() == doneMark) left.erase(name);
    }
    return left;
}

// A name that stands for a file of the folder itself, never one above or below it.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.rfind(journalPrefix, 0) != 0;
}

bool isOursAndRegular(int folder, const char* name) {
    struct stat info {};
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid();
}

std::vector<std::string> journalNames(int folder) {
    std::vector<std::string> names;
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return names;
    DIR* listing = ::fdopendir(listed);
    if (!listing) {
        ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (name.rfind(journalPrefix, 0) == 0 && name.rfind(startingPrefix, 0) != 0) names.emplace_back(name);
    }
    ::closedir(listing);
    return names;
}

// Removes what the journal `name` leaves, then the journal, unless its run still lives.
int removeWhatAnEndedRunLeft(int folder, const std::string& name) {
    const auto open = [&] { return ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); };
    const Descriptor journalFile(retryingOnInterrupt(open));
    if (journalFile.get() < 0 || !isOursAndRegular(folder, name.c_str())) return 0;
    if (::flock(journalFile.get(), LOCK_EX | LOCK_NB) != 0) return 0;
    int removed = 0;
    for (const std::string& left : namesLeftIn(readAll(journalFile.get()))) {
        if (!isPlainName(left) || !isOursAndRegular(folder, left.c_str())) continue;
        if (::unlinkat(folder, left.c_str(), 0) == 0) ++removed;
    }
    ::unlinkat(folder, name.c_str(), 0);
    return removed;
}

} // namespace

int removeTemporaryFilesOfEndedRuns(const std::filesystem::path& folder) {
    const Descriptor opened(
        retryingOnInterrupt([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
    if (opened.get() < 0) return 0;
    int removed = 0;
    for (const std::string& name : journalNames(opened.get())) removed += removeWhatAnEndedRunLeft(opened.get(), name);
    return removed;
}

bool startTemporaryFileJournal(const std::filesystem::path& folder) {
    const std::string id = uuidPrefix(8);
    const auto starting = folder / (std::string(startingPrefix) + id);
    const auto named = folder / (std::string(journalPrefix) + id);
    const int fd = retryingOnInterrupt([&] {
        return ::open(starting.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0600);
    });
    if (fd < 0) return false;
    const bool locked = retryingOnInterrupt([&] { return ::flock(fd, LOCK_EX); }) == 0;
    if (!locked || ::rename(starting.c_str(), named.c_str()) != 0) {
        ::unlink(starting.c_str());
        ::close(fd);
        return false;
    }
    auto& running = journal();
    std::lock_guard lock(running.mutex);
    if (running.fd >= 0) ::close(running.fd);
    running.fd = fd;
    running.folder = folder;
    return true;
}

void journalTemporaryFileMade(const std::filesystem::path& path) noexcept { writeEntry(madeMark, path); }

void journalTemporaryFileDone(const std::filesystem::path& path) noexcept { writeEntry(doneMark, path); }

} // namespace VideoCore
