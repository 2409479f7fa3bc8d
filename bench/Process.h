#pragma once

#include <string>
#include <vector>

namespace quelvora::bench {

// What one child process cost, as its parent sees it.
struct ChildRun {
    int exitStatus = -1;      // exit code, or -1 when killed by a signal
    double wallSeconds = 0;   // from just before fork to the return of wait4
    long peakKilobytes = 0;   // ru_maxrss of the child alone
};

struct Redirect {
    std::string stdinPath;   // empty: inherit
    std::string stdoutPath;  // empty: inherit
    std::string stderrPath;  // empty: inherit
};

// Runs argv[0] (searched in PATH) with the given arguments and waits for it.
// The child's own resource usage comes from wait4, so every run has its own
// peak, whatever the parent or earlier children used.
ChildRun runChild(const std::vector<std::string>& argv, const Redirect& redirect = {},
                  const std::vector<std::string>& extraEnvironment = {});

// Monotonic clock in seconds; the same clock in every process of the machine.
double monotonicSeconds();

std::string readFile(const std::string& path);

}  // namespace quelvora::bench
