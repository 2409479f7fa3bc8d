#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quelvora::platform {

// The command line's console, where Linux and Windows differ.

enum class Stream { Input, Output, Error };

bool isTerminal(Stream stream);
// Width of the terminal behind the stream; 80 when it is none or unknown.
int terminalColumns(Stream stream);

// What asked the program to stop: Ctrl-C or SIGTERM (Ctrl-C and Ctrl-Break
// on Windows), or the terminal going away (SIGHUP; the console window
// closing on Windows).
enum class Interruption { Interrupt, HangUp };

// Interruption: onInterrupt runs on a thread of its own, once per request,
// never inside a signal handler. On Linux the signals are blocked in every
// thread (the embedded engine's threads inherit the mask) and taken by that
// thread alone, so the engine's own handler, which shuts its attachments
// down on them, never sees them. SIGPIPE is ignored as well: a closed output
// makes a write fail, it never ends the program. Call once, before any other
// thread starts.
void handleInterrupts(void (*onInterrupt)(Interruption));

// Ends the process at once with the status, after writing the message (when
// not empty) straight to standard error: no stream is flushed, no destructor
// runs. For a thread other than the one that may be writing.
[[noreturn]] void endProcessNow(int status, const char* message);

// One line of standard input without its line end (UTF-8). No value at the
// end of input, or once stop() is true: it is asked about while waiting, so
// that an interruption ends the wait.
std::optional<std::string> readInputLine(bool (*stop)());

// The program's arguments (after its name) as UTF-8: on Windows read again
// from the wide command line, since argv is in the ANSI code page.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// The program's text is UTF-8. On Windows, std::cout and std::cerr write to
// a console as UTF-16 (whatever its code page), and to a file or a pipe as
// the UTF-8 bytes they are given; the console's code pages are set to UTF-8
// for what is written or typed as bytes. Call after
// std::ios::sync_with_stdio(false), before anything is written.
void useUtf8Console();

}  // namespace quelvora::platform
