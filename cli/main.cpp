// quelvora-cli: the four operations without a window (see --help).
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "session/RunControl.h"

namespace {

std::atomic<quelvora::RunControl*> interruptTarget{nullptr};
volatile sig_atomic_t interruptSignals = 0;

// SIGINT and SIGTERM ask the run to stop after the statement in progress.
// The handler stays installed: a second signal asks again and never kills
// the process half-way through a commit.
extern "C" void onInterrupt(int) {
    interruptSignals = interruptSignals + 1;
    if (quelvora::RunControl* target = interruptTarget.load()) target->requestInterruption();
}

void installHandlers() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// One line from the terminal; no value on end of input or on Ctrl-C. Polls,
// so that a signal ends the wait (a restarted read would not).
std::optional<std::string> readAnswer() {
    std::string line;
    const int signalsBefore = interruptSignals;
    for (;;) {
        if (interruptSignals != signalsBefore) return std::nullopt;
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
    installHandlers();
    quelvora::cli::Terminal terminal{std::cout, std::cerr, false, false, 80, {}};
    terminal.inputIsTerminal = isatty(STDIN_FILENO) != 0;
    terminal.errorIsTerminal = isatty(STDERR_FILENO) != 0;
    terminal.errorColumns = terminal.errorIsTerminal ? terminalColumns() : 80;
    terminal.readAnswer = readAnswer;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = quelvora::cli::run(args, terminal, [](quelvora::RunControl* control) {
        interruptTarget.store(control);
        // A signal that came before the run control existed counts too.
        if (control != nullptr && interruptSignals > 0) control->requestInterruption();
    });
    interruptTarget.store(nullptr);
    std::cout.flush();
    std::cerr.flush();
    return status;
}
