#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quelvora::test {

// The outcome of one quelvora-cli process.
struct CliResult {
    int status = -1;       // exit status; -1 when a signal ended it
    int signal = 0;        // the signal that ended it, if any
    std::string out;       // stdout
    std::string err;       // stderr
    bool timedOut = false;  // killed after CliRun::timeoutSeconds
    double seconds = 0;     // from start to end
};

// Where a standard output of the child goes.
enum class Sink {
    Captured,              // a pipe read to its end
    Full,                  // /dev/full: every write fails with ENOSPC
    ClosedAfterFirstLine,  // a pipe whose reader goes away after one line, as "| head -1"
};

struct CliRun {
    std::vector<std::string> args;          // after the program name
    std::vector<std::string> environment;   // "NAME=value", added to this process's
    // Standard input: /dev/null, or a pseudo-terminal that gets this text.
    bool terminalInput = false;
    std::string terminalAnswer;
    // Called with every line of stderr as it comes, with the child's pid; the
    // line is kept in err all the same.
    std::function<void(const std::string& line, int pid)> onErrorLine;
    Sink out = Sink::Captured;
    Sink err = Sink::Captured;
    int timeoutSeconds = 120;  // then the child is killed
    // Standard input instead: a pipe nobody writes to and that stays open until the
    // child ends (a program waiting on it waits until the timeout).
    bool inputPipeHeldOpen = false;
};

// Runs the built quelvora-cli and waits for it.
CliResult runCli(const CliRun& run);
// The same with another program.
CliResult runProgram(const std::string& program, const CliRun& run);

}  // namespace quelvora::test
