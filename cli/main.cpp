// quelvora-cli: the four operations without a window (see --help).
#include <atomic>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "platform/Console.h"
#include "session/RunControl.h"

namespace {

std::atomic<quelvora::RunControl*> interruptTarget{nullptr};
std::atomic<int> interruptRequests{0};
int requestsBeforeAnswer = 0;

// Ctrl-C (SIGINT, SIGTERM; on Windows also Ctrl-Break and closing the
// console) asks the run to stop after the statement in progress. It comes on
// a thread of its own, never inside the engine's signal handling, so the
// closing commit still runs; and a second Ctrl-C only asks again.
void onInterrupt() {
    interruptRequests.fetch_add(1);
    if (quelvora::RunControl* target = interruptTarget.load()) target->requestInterruption();
}

bool interruptedSinceAsked() { return interruptRequests.load() != requestsBeforeAnswer; }

// One line from the terminal; no value on end of input or on Ctrl-C.
std::optional<std::string> readAnswer() {
    requestsBeforeAnswer = interruptRequests.load();
    return quelvora::platform::readInputLine(interruptedSinceAsked);
}

}  // namespace

int main(int argc, char** argv) {
    using quelvora::platform::Stream;
    std::ios::sync_with_stdio(false);
    quelvora::platform::handleInterrupts(onInterrupt);
    quelvora::platform::useUtf8Console();
    quelvora::cli::Terminal terminal{std::cout, std::cerr, false, false, 80, {}};
    terminal.inputIsTerminal = quelvora::platform::isTerminal(Stream::Input);
    terminal.errorIsTerminal = quelvora::platform::isTerminal(Stream::Error);
    terminal.errorColumns =
        terminal.errorIsTerminal ? quelvora::platform::terminalColumns(Stream::Error) : 80;
    terminal.readAnswer = readAnswer;
    const std::vector<std::string> args = quelvora::platform::utf8Arguments(argc, argv);
    const int status = quelvora::cli::run(args, terminal, [](quelvora::RunControl* control) {
        interruptTarget.store(control);
        // A request that came before the run control existed counts too.
        if (control != nullptr && interruptRequests.load() > 0) control->requestInterruption();
    });
    interruptTarget.store(nullptr);
    std::cout.flush();
    std::cerr.flush();
    return status;
}
