/*
 * Runs a program as a forked child with its standard streams set as a CliRun asks, then reads its
 * stdout and stderr through pipes until both reach end-of-file or the deadline passes, and finally
 * reaps it. Standard input is a pseudo-terminal, a held-open pipe or /dev/null, and each output
 * goes to a pipe or to /dev/full. Stderr lines reach the callback as they arrive, and the result
 * gathers the output, the exit status or signal, the elapsed time and whether the child was
 * killed.
 */
#include "CliProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace quelvora::test {

namespace {
// Reads errno, so it must run straight after the call that failed.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}
}  // namespace

CliResult runCli(const CliRun& run) { return runProgram(QUELVORA_CLI, run); }

CliResult runProgram(const std::string& program, const CliRun& run) {
    int outPipe[2], errPipe[2];
    // With O_CLOEXEC, any pipe end not dup2'ed onto 0-2 closes at execv, so the child keeps no
    // extra copy of a write end.
    check(pipe2(outPipe, O_CLOEXEC) == 0 && pipe2(errPipe, O_CLOEXEC) == 0, "pipe");
    int master = -1, slave = -1;
    if (run.terminalInput) check(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0, "openpty");
    int inPipe[2] = {-1, -1};
    if (run.inputPipeHeldOpen) check(pipe2(inPipe, O_CLOEXEC) == 0, "pipe");

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    const pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        if (run.terminalInput) {
            dup2(slave, 0);
        } else if (run.inputPipeHeldOpen) {
            dup2(inPipe[0], 0);
        } else {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
        }
        const int full = open("/dev/full", O_WRONLY);
        dup2(run.out == Sink::Full ? full : outPipe[1], 1);
        dup2(run.err == Sink::Full ? full : errPipe[1], 2);
        // putenv keeps the pointer itself, and the strings stay valid in the child's copy of
        // memory until execv.
        for (const std::string& e : run.environment) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails; 127 follows the shell's status for a command it cannot
        // run.
        _exit(127);
    }
    // The parent must drop its write ends, or read would never see end-of-file and the loop would
    // run to the deadline.
    close(outPipe[1]);
    close(errPipe[1]);
    if (run.inputPipeHeldOpen) close(inPipe[0]);
    if (run.terminalInput) {
        close(slave);
        const std::string answer = run.terminalAnswer;
        // The answer waits in the terminal's buffer until the child reads it.
        if (!answer.empty()) check(write(master, answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()), "write");
    }

    CliResult result;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(run.timeoutSeconds);
    std::string errLine;
    bool outOpen = true, errOpen = true;
    // The reader going away: the read end closed, as a pager or head does.
    auto closeAfterFirstLine = [](Sink sink, const std::string& text, int& fd, bool& open) {
        // After this close, later writes by the child to that stream fail with EPIPE or raise
        // SIGPIPE.
        if (sink != Sink::ClosedAfterFirstLine || text.find('\n') == std::string::npos) return;
        close(fd);
        fd = -1;
        open = false;
    };
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        if (!outOpen) fds[0].fd = -1;
        if (!errOpen) fds[1].fd = -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A poll result of 0 is the timeout, and an error (such as EINTR) is treated the same way.
        if (left.count() <= 0 || poll(fds, 2, static_cast<int>(left.count())) <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        char buffer[4096];
        // POLLHUP is included so a pipe the child closed with nothing left is read once, giving 0
        // and ending that stream.
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP))) {
            const ssize_t n = read(outPipe[0], buffer, sizeof buffer);
            if (n <= 0) outOpen = false;
            else result.out.append(buffer, static_cast<std::size_t>(n));
            if (outOpen) closeAfterFirstLine(run.out, result.out, outPipe[0], outOpen);
        }
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
            const ssize_t n = read(errPipe[0], buffer, sizeof buffer);
            if (n <= 0) {
                errOpen = false;
            } else {
                result.err.append(buffer, static_cast<std::size_t>(n));
                closeAfterFirstLine(run.err, result.err, errPipe[0], errOpen);
                // errLine carries a partial line across reads, so a final line with no newline
                // never reaches onErrorLine.
                for (ssize_t i = 0; i < n; ++i) {
                    if (buffer[i] != '\n') {
                        errLine += buffer[i];
                        continue;
                    }
                    if (run.onErrorLine) run.onErrorLine(errLine, pid);
                    errLine.clear();
                }
            }
        }
    }
    // closeAfterFirstLine may have set the descriptor to -1 already.
    if (outPipe[0] >= 0) close(outPipe[0]);
    if (errPipe[0] >= 0) close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (master >= 0) close(master);
    // inPipe[1] stays open until the child is reaped, so the child never sees end-of-file on it.
    if (inPipe[1] >= 0) close(inPipe[1]);
    // If a signal ended the child, status keeps its default of -1.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace quelvora::test
