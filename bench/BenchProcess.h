#pragma once

// Runs peer tools for the benchmarks, without a shell in between.

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace TamsioBench {

// Runs a program (looked up in PATH) with its standard output discarded; its standard error is
// kept in `errorText` when given, discarded otherwise. Returns the exit status, or -1.
inline int run(const std::vector<std::string>& argv, std::string* errorText = nullptr) {
    const std::filesystem::path errors =
        std::filesystem::temp_directory_path() / ("bench-stderr-" + std::to_string(::getpid()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorText ? errors.c_str() : "/dev/null",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (errorText) {
        std::ifstream in(errors);
        errorText->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::filesystem::remove(errors);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The best wall time of `runs` runs of `work`: the least disturbed by whatever else the machine is
// doing. `beforeEach`, when given, runs untimed before every run (to remove the last run's output,
// whose unlink would otherwise be timed as part of the next write).
inline double bestWallSeconds(int runs, const std::function<void()>& work,
                              const std::function<void()>& beforeEach = {}) {
    double best = 0;
    for (int attempt = 0; attempt < runs; ++attempt) {
        if (beforeEach) beforeEach();
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (attempt == 0 || seconds < best) best = seconds;
    }
    return best;
}

} // namespace TamsioBench
