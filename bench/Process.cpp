/*
 * Runs a child program and measures it from the parent: runChild forks, points the child's
 * standard streams at files when paths are given, adds environment entries and execs, while the
 * parent waits with wait4 for the exit status and the child's own peak resident size. Wall time
 * runs on the monotonic clock from just before fork to the return of wait4. readFile returns a
 * file's whole content.
 */
#include "bench/Process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quelvora::bench {

namespace {

void redirectTo(const std::string& path, int targetFd, int flags) {
    if (path.empty()) return;
    const int fd = ::open(path.c_str(), flags, 0644);
    // Runs in the child after fork; a file that cannot be opened ends the child with status 126,
    // before exec.
    if (fd < 0) _exit(126);
    ::dup2(fd, targetFd);
    ::close(fd);
}

}  // namespace

double monotonicSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

ChildRun runChild(const std::vector<std::string>& argv, const Redirect& redirect,
                  const std::vector<std::string>& extraEnvironment) {
    // Everything the child needs is built before the clock starts.
    std::vector<char*> args;
    // execvp needs a null-terminated array of char pointers; these point into argv, which stays
    // alive for the whole call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    ChildRun run;
    const double start = monotonicSeconds();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        redirectTo(redirect.stdinPath, STDIN_FILENO, O_RDONLY);
        redirectTo(redirect.stdoutPath, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
        redirectTo(redirect.stderrPath, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
        for (const std::string& assignment : extraEnvironment) ::putenv(const_cast<char*>(assignment.c_str()));
        ::execvp(args[0], args.data());
        std::fprintf(stderr, "exec %s: %s\n", args[0], std::strerror(errno));
        // _exit with 127 when exec fails, so the child runs none of the parent's exit handlers.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 is retried when a signal interrupts it; any other error throws.
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
    }
    run.wallSeconds = monotonicSeconds() - start;
    run.peakKilobytes = usage.ru_maxrss;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A file that cannot be opened gives an empty string, since the stream then reads nothing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace quelvora::bench
