// quelvora-cli: the four operations without a window (see --help).
#include <atomic>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "platform/Console.h"
#include "session/RunControl.h"

namespace {

using quelvora::RunControl;
using quelvora::platform::Interruption;

std::mutex targetMutex;
std::atomic<RunControl*> interruptTarget{nullptr};
std::atomic<bool> runControlGone{false};
std::atomic<int> interruptRequests{0};
std::atomic<bool> hungUp{false};
bool errorIsTerminal = false;
int requestsBeforeAnswer = 0;

constexpr const char* kEndedAtSecondRequest =
    "Interrompido novamente: o programa termina agora, sem esperar o comando em andamento, que pode ter sido "
    "confirmado (commit) ou não no banco de dados.\n";

int interruptedStatus() {
    return hungUp.load() ? quelvora::cli::kExitHungUp : quelvora::cli::kExitInterrupted;
}

// Ctrl-C (SIGINT, SIGTERM; on Windows also Ctrl-Break) and SIGHUP (the
// console window closing on Windows) come on a thread of their own, never
// inside the engine's signal handling. Before anything is sent (reading the
// settings or a selection file, connecting to a server that does not
// answer) the process ends at once: nothing is there to commit. During a run
// the first request stops it after the statement in progress, so that the
// closing commit still runs; a second one ends the process at once.
void onInterrupt(Interruption interruption) {
    if (interruption == Interruption::HangUp) hungUp.store(true);
    const int requests = interruptRequests.fetch_add(1) + 1;
    // Held while the run control is used, so that it cannot be dropped (and
    // destroyed with its session) in between.
    const std::lock_guard<std::mutex> lock(targetMutex);
    if (runControlGone.load()) return;  // the run is over: the program is ending anyway
    RunControl* target = interruptTarget.load();
    const RunControl::Stage stage = target == nullptr ? RunControl::Stage::NothingSent : target->stage();
    if (stage == RunControl::Stage::NothingSent)
        quelvora::platform::endProcessNow(interruptedStatus(), nullptr);
    if (stage == RunControl::Stage::Sending && requests > 1) {
        const std::string message = (errorIsTerminal ? "\n" : "") + std::string(kEndedAtSecondRequest);
        quelvora::platform::endProcessNow(interruptedStatus(), message.c_str());
    }
    // During a run: stop after the statement in progress. Before its frame
    // the run control waits at a confirmation, which the request ends with
    // its own message.
    if (target != nullptr) target->requestInterruption();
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
    terminal.errorIsTerminal = errorIsTerminal = quelvora::platform::isTerminal(Stream::Error);
    terminal.errorColumns =
        terminal.errorIsTerminal ? quelvora::platform::terminalColumns(Stream::Error) : 80;
    terminal.readAnswer = readAnswer;
    const std::vector<std::string> args = quelvora::platform::utf8Arguments(argc, argv);
    int status = quelvora::cli::run(args, terminal, [](RunControl* control) {
        const std::lock_guard<std::mutex> lock(targetMutex);
        if (control == nullptr) runControlGone.store(true);
        interruptTarget.store(control);
    });
    runControlGone.store(true);
    // A run stopped by SIGHUP says so in its status.
    if (status == quelvora::cli::kExitInterrupted) status = interruptedStatus();
    return quelvora::cli::withLostOutput(status, terminal);
}
