/*
 * Starts a child process under a memory limit and a time limit, and collects its output.
 * spawnBounded builds argv and the environment before fork; in the child it redirects the standard
 * streams and applies an address-space limit before execve. Under AddressSanitizer the memory
 * limit goes into ASAN_OPTIONS instead of RLIMIT_AS. runBoundedCLI runs the CLI through it with
 * stdin from /dev/null and reads both pipes with poll until they close or the deadline passes,
 * killing the child at the deadline. It then reaps the child and records its exit status or
 * signal.
 */
#include "Fixtures/BoundedProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TamsioTest {

namespace {

// Whether the programs started here run under AddressSanitizer. The sanitized tree builds the tests'
// own code without instrumentation, so the compiler's flag alone cannot tell.
#if defined(TAMSIO_SANITIZED_PROGRAMS) || defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

// Copies the current environment, then each extra assignment replaces any variable of the same
// name. The name keeps its '=', so an assignment to PATH does not remove PATHEXT.
std::vector<std::string> childEnvironment(const ProcessBounds& bounds, const std::vector<std::string>& extra) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    auto set = [&](const std::string& assignment) {
        auto name = assignment.substr(0, assignment.find('=') + 1);
        std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        environment.push_back(assignment);
    };
    for (const auto& e : extra) set(e);
    if (underAddressSanitizer && bounds.memoryBytes) {
        const char* options = std::getenv("ASAN_OPTIONS");
        // The limit is converted from bytes to MiB: 536,870,912 >> 20 = 512. It is appended to any
        // existing ASAN_OPTIONS after a ':'.
        std::string limit = "hard_rss_limit_mb=" + std::to_string(bounds.memoryBytes >> 20);
        set("ASAN_OPTIONS=" + (options && *options ? std::string(options) + ":" : std::string()) + limit);
    }
    return environment;
}

} // namespace

int spawnBounded(const std::vector<std::string>& argv, const ProcessBounds& bounds, int input, int output, int error,
                 const std::vector<std::string>& extraEnvironment) {
    // Everything the child needs is made before fork: after it, in a process that may run other
    // threads, the child calls only functions that are safe there.
    std::vector<std::string> environment = childEnvironment(bounds, extraEnvironment);
    // These char* arrays point into argv and environment, which stay alive in the child until
    // execve replaces it.
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Soft and hard limits are equal, so the child cannot raise its own limit.
    const rlimit addressSpace{bounds.memoryBytes, bounds.memoryBytes};
    // A memoryBytes of zero means no limit.
    const bool limitAddressSpace = bounds.memoryBytes && !underAddressSanitizer;

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A negative descriptor leaves that stream as inherited. If dup2 or setrlimit fails, the
        // child ends with 127, the same status as a failed execve. _exit is used so the child runs
        // no atexit handlers and flushes no inherited buffers.
        if ((input >= 0 && dup2(input, 0) < 0) || (output >= 0 && dup2(output, 1) < 0) ||
            (error >= 0 && dup2(error, 2) < 0) || (limitAddressSpace && setrlimit(RLIMIT_AS, &addressSpace) != 0))
            _exit(127);
        // execve does not search PATH, so argv[0] must be the program's path.
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

BoundedProcessResult runBoundedCLI(const std::vector<std::string>& arguments, const ProcessBounds& bounds,
                                   const std::vector<std::string>& extraEnvironment) {
    int out[2], err[2];
    // O_CLOEXEC keeps the pipe ends from surviving into the executed program. dup2 clears that
    // flag on descriptors 0 to 2, so only the standard streams stay open.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::vector<std::string> argv{TAMSIO_CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The parent closes its copies of the write ends, so each read returns 0 once the child side
    // closes.
    int pid = spawnBounded(argv, bounds, none, out[1], err[1], extraEnvironment);
    ::close(none);
    ::close(out[1]);
    ::close(err[1]);

    BoundedProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + bounds.deadline;
    int streams[2] = {out[0], err[0]};
    // Loops until both pipes have closed. A zero deadline means poll waits without limit (timeout
    // -1).
    while (streams[0] >= 0 || streams[1] >= 0) {
        int wait = -1;
        if (bounds.deadline.count() > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // At the deadline the child gets SIGKILL and the loop ends at once. Any pipe ends
            // still open are closed below.
            if (left.count() <= 0) {
                ::kill(pid, SIGKILL);
                result.killedAtDeadline = true;
                break;
            }
            wait = static_cast<int>(left.count());
        }
        pollfd fds[2];
        int count = 0;
        for (int fd : streams)
            if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
        int ready = poll(fds, count, wait);
        // EINTR just polls again; any other poll error stops reading.
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < count && ready > 0; ++i) {
            if (!fds[i].revents) continue;
            char buffer[65536];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            bool isOut = fds[i].fd == streams[0];
            // A read of 0 (end of file) or an error other than EINTR closes that stream. EINTR
            // leaves it open for the next poll.
            if (n > 0) (isOut ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                streams[isOut ? 0 : 1] = -1;
            }
        }
    }
    for (int fd : streams)
        if (fd >= 0) ::close(fd);
    int status = 0;
    // waitpid is retried on EINTR, so the child is reaped after a normal end and after SIGKILL.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // status is -1 when the child did not exit normally, and signal stays 0 unless a signal ended
    // it.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

} // namespace TamsioTest
