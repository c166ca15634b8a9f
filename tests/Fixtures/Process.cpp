/*
 * Starts a program as a child without a shell, feeds it standard input and collects its standard
 * output and error into a ProcessResult. runProcess wires three pipes to the child's descriptors 0
 * to 2 and spawns it with the inherited environment plus overrides. It then polls until both
 * output pipes reach end of file, writing input whenever the child accepts it, and finally reaps
 * the child. runTool and runCLI wrap it, adding a test expectation or the CLI's path.
 */
#include "Fixtures/Process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TamsioTest {

namespace {

// Owns both ends of one pipe. Closing an end sets it to -1, so each end is closed at most once,
// and the destructor closes whatever is left, also on the early spawn-failure return.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() {
        // O_CLOEXEC keeps the parent's ends out of the child. The dup2 file actions give the child
        // fresh descriptors 0, 1 and 2, which do not carry the flag.
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (fds[0] >= 0) ::close(fds[0]);
        fds[0] = -1;
    }
    void closeWrite() {
        if (fds[1] >= 0) ::close(fds[1]);
        fds[1] = -1;
    }
};

} // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& extraEnvironment, const ProcessWatch* watch) {
    Pipe in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.fds[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out.fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fds[1], 2);

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    // Each override replaces inherited entries of the same name. The prefix keeps the '=', so
    // "FOO=1" removes "FOO=..." but not "FOOBAR=...".
    for (const auto& extra : extraEnvironment) {
        auto name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        environment.push_back(extra);
    }
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ProcessResult result;
    if (spawned != 0) {
        result.err = std::string("spawn failed: ") + std::strerror(spawned);
        return result;
    }
    // The parent drops the child's ends so that the output pipes report end of file once every
    // holder of the write ends has exited.
    in.closeRead();
    out.closeWrite();
    err.closeWrite();

    std::size_t written = 0;
    // Empty input closes standard input at once, so a reading child sees end of file. Otherwise
    // writes are non-blocking, so a child that fills its output pipe before reading cannot stall
    // the parent in the middle of a write.
    if (input.empty()) in.closeWrite();
    else fcntl(in.fds[1], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + (watch ? watch->deadline : std::chrono::milliseconds(0));
    constexpr int tickMilliseconds = 20;
    // Runs until both output pipes are closed. After the deadline the watchdog kills only once,
    // then keeps draining until the dead child's pipes close.
    while (out.fds[0] >= 0 || err.fds[0] >= 0) {
        if (watch && !result.timedOut) {
            if (std::chrono::steady_clock::now() >= deadline) {
                result.timedOut = true;
                ::kill(pid, SIGKILL);
            } else if (watch->onTick) {
                watch->onTick(pid);
            }
        }
        pollfd fds[3];
        int count = 0;
        for (int fd : {out.fds[0], err.fds[0]})
            if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
        if (in.fds[1] >= 0) fds[count++] = {in.fds[1], POLLOUT, 0};
        // With a watch, poll wakes every 20 ms, so the deadline and onTick are checked even while
        // the child is silent. Without a watch it blocks until a pipe is ready.
        int ready = poll(fds, count, watch ? tickMilliseconds : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < count; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == in.fds[1]) {
                ssize_t n = ::write(in.fds[1], input.data() + written, input.size() - written);
                if (n > 0) written += static_cast<std::size_t>(n);
                // A write error other than EAGAIN, such as the child having closed its input, ends
                // feeding: the input counts as fully written and the pipe is closed.
                if (n < 0 && errno != EAGAIN) written = input.size();
                if (written >= input.size()) in.closeWrite();
                continue;
            }
            char buffer[65536];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            bool isOut = fds[i].fd == out.fds[0];
            if (n > 0) (isOut ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR) (isOut ? out : err).closeRead();
        }
    }
    in.closeWrite();
    int status = 0;
    // Retries while a signal interrupts waitpid, so the child is always reaped before its status
    // is read.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A normal exit gives its code and signal 0. Death by a signal, such as the watchdog's
    // SIGKILL, gives status -1 and that signal.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

ProcessResult runTool(const std::vector<std::string>& argv) {
    auto result = runProcess(argv);
    std::string line;
    for (const auto& a : argv) line += a + " ";
    // EXPECT rather than ASSERT, so the test goes on and still gets the result. The failure
    // message is the space-joined command line followed by the child's standard error.
    EXPECT_EQ(result.status, 0) << line << "\n" << result.err;
    return result;
}

ProcessResult runCLI(const std::vector<std::string>& arguments, const std::string& input,
                     const std::vector<std::string>& extraEnvironment, const ProcessWatch* watch) {
    // The built CLI's path becomes argv[0], ahead of the caller's arguments.
    std::vector<std::string> argv{TAMSIO_CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProcess(argv, input, extraEnvironment, watch);
}

} // namespace TamsioTest
