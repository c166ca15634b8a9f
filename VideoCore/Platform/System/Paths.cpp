/*
 * Turns a path typed by a user into a file location. A leading tilde is replaced with a home
 * folder taken from the password database, and a relative result is joined to the current
 * directory.
 */
#include "VideoCore/Platform/System/Paths.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace VideoCore {

namespace {

std::string homeFolder(const std::string& user) {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // When sysconf gives no size hint, the buffer starts at 16384 bytes.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    for (;;) {
        int status = user.empty() ? getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)
                                  : getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the entry did not fit. The buffer doubles and the lookup repeats, but only
        // while the buffer is under 1 MiB; after that the error falls through to the empty result.
        if (status == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0 || found == nullptr || found->pw_dir == nullptr) return {};
        return found->pw_dir;
    }
}

} // namespace

std::string expandingTildeInPath(const std::string& path) {
    if (path.empty() || path[0] != '~') return path;
    auto slash = path.find('/');
    // "~/x" gives an empty user, which selects the caller's own uid; "~name/x" looks up "name".
    std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string home = homeFolder(user);
    if (home.empty()) return path;
    std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);
    // Trims the home folder's trailing slash so no doubled slash appears. For example, home "/"
    // with rest "/x" gives "/x", not "//x".
    if (home.size() > 1 && home.back() == '/') home.pop_back();
    return rest.empty() ? home : (home == "/" ? rest : home + rest);
}

std::filesystem::path fileURLFromUserPath(const std::string& path) {
    std::filesystem::path expanded(expandingTildeInPath(path));
    if (expanded.is_absolute()) return expanded;
    std::error_code error;
    auto current = std::filesystem::current_path(error);
    // If the current directory cannot be read, the relative path comes back as it is.
    return error ? expanded : current / expanded;
}

} // namespace VideoCore
