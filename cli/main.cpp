// quelvora-cli: the four operations without a window (see --help).
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/Cli.h"
#include "session/RunControl.h"

namespace {

std::atomic<quelvora::RunControl*> interruptTarget{nullptr};
std::atomic<int> interruptSignals{0};

// SIGINT and SIGTERM ask the run to stop after the statement in progress.
// They are blocked in every thread (the embedded engine's threads inherit the
// mask) and taken by one thread of ours: the engine's own handler, which
// shuts its attachments down on these signals, never sees them, so the
// closing commit still runs; and a second Ctrl-C only asks again.
void takeSignalsInOwnThread() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        for (;;) {
            int signal = 0;
            if (sigwait(&signals, &signal) != 0) continue;
            interruptSignals.fetch_add(1);
            if (quelvora::RunControl* target = interruptTarget.load()) target->requestInterruption();
        }
    }).detach();
}

// One line from the terminal; no value on end of input or on Ctrl-C. Polls,
// so that a signal ends the wait (a restarted read would not).
std::optional<std::string> readAnswer() {
    std::string line;
    const int signalsBefore = interruptSignals.load();
    for (;;) {
        if (interruptSignals.load() != signalsBefore) return std::nullopt;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, 200);
        if (ready < 0 && errno != EINTR) return std::nullopt;
        if (ready <= 0) continue;
        char c = 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') return line;
        line += c;
    }
}

int terminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    takeSignalsInOwnThread();
    quelvora::cli::Terminal terminal{std::cout, std::cerr, false, false, 80, {}};
    terminal.inputIsTerminal = isatty(STDIN_FILENO) != 0;
    terminal.errorIsTerminal = isatty(STDERR_FILENO) != 0;
    terminal.errorColumns = terminal.errorIsTerminal ? terminalColumns() : 80;
    terminal.readAnswer = readAnswer;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = quelvora::cli::run(args, terminal, [](quelvora::RunControl* control) {
        interruptTarget.store(control);
        // A signal that came before the run control existed counts too.
        if (control != nullptr && interruptSignals.load() > 0) control->requestInterruption();
    });
    interruptTarget.store(nullptr);
    std::cout.flush();
    std::cerr.flush();
    return status;
}
