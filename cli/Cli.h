#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cli/CliHost.h"
#include "operations/Operations.h"

namespace quelvora {
class RunControl;
}

namespace quelvora::cli {

// Exit statuses of quelvora-cli.
inline constexpr int kExitOk = 0;           // the run logged no failure entry
inline constexpr int kExitFailures = 1;     // it ended with failure entries, or an operation check or error ended it
inline constexpr int kExitRefused = 2;      // usage error, refused or missing confirmation: nothing was sent
inline constexpr int kExitConnection = 3;   // connection or backup failure, or no client: nothing was sent
inline constexpr int kExitOutputLost = 74;  // the run went to its end but its output or record could not be written
inline constexpr int kExitHungUp = 129;     // SIGHUP: the terminal went away; stopped as by Ctrl-C
inline constexpr int kExitInterrupted = 130;

// Runs one command line (the arguments after the program name). onSession,
// when given, hears of the run control before anything is sent, so that a
// signal handler can ask it to stop.
int run(const std::vector<std::string>& args, Terminal& terminal,
        const std::function<void(RunControl*)>& onSession = {});
// The same with the commands of the given operation table.
int run(const std::vector<std::string>& args, Terminal& terminal, const std::function<void(RunControl*)>& onSession,
        std::span<const operations::Operation> operations);

// The status once the output is flushed: a run whose standard output or
// error could not be written (a closed pipe, a full disk) went to its end
// all the same, and says so by kExitOutputLost in place of 0 or 1.
int withLostOutput(int status, Terminal& terminal);

// The --help text: its usage lines, and --then's steps, from the table.
std::string helpText();
std::string helpText(std::span<const operations::Operation> operations);

// --commands, for the shells' completion: one line per command, the table's
// then list and history, each "COMMAND<tab>SUMMARY".
std::string commandsText(std::span<const operations::Operation> operations);

}  // namespace quelvora::cli
