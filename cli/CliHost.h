#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "session/OperationHost.h"
#include "session/RunControl.h"

namespace quelvora::cli {

// What the command line is attached to: its two output streams, whether
// they and the input are terminals, and how an answer is read from the
// terminal (no value on end of input or when the run was interrupted).
struct Terminal {
    std::ostream& out;
    std::ostream& err;
    bool inputIsTerminal = false;
    bool errorIsTerminal = false;
    int errorColumns = 80;
    std::function<std::optional<std::string>()> readAnswer;
};

// The command line's side of an operation: log entries on stdout as the
// window's log shows them (a CR LF inside an entry becomes a line break);
// status texts as progress on stderr when it is a terminal, redrawn on one
// line, "[k/n] " before them while a run counts its steps; dialogs answered
// by --yes, or on the terminal. Observes its run to end the progress with
// the run's last status text (written also when stderr is no terminal), and
// with --verbose to write the service tasks' lines on stderr.
class CliHost : public OperationHost, public RunObserver {
public:
    // No kind: a care command given only its database.
    CliHost(Terminal& terminal, std::optional<DatabaseKind> kind, std::string path, bool quiet, bool yes)
        : terminal_(terminal), kind_(kind), path_(std::move(path)), quiet_(quiet), yes_(yes) {}

    // --json: stdout is kept for the document; the log entries and the dry
    // run's lines go to stderr.
    void setLogToStderr(bool toStderr) { logToStderr_ = toStderr; }
    // --verbose: gbak's lines on stderr too, not only in the run record, and
    // without a terminal every status text on a line of its own.
    void setVerbose(bool verbose) { verbose_ = verbose; }
    // Lines said before a question asked on the terminal: what the answer
    // applies to (the database, the operation, its code or marks).
    void setConfirmationContext(std::vector<std::string> lines) { context_ = std::move(lines); }
    ~CliHost() override;

    // A line on stdout that is not a log entry (the dry run's report); a
    // progress line on a terminal is ended first.
    void writeOutputLine(const std::string& line);

    bool confirmationRefused() const { return refused_; }
    bool interruptedAtPrompt() const { return interruptedAtPrompt_; }

    void setStatusText(const std::string& text) override;
    void clearLog() override {}
    void appendLog(const std::string& text) override;
    void refreshWindow() override {}
    void processMessages() override {}
    void setControlEnabled(FrameControl, bool) override {}
    bool controlAvailable(FrameControl, DatabaseKind) override { return true; }
    void setBusyCursor(bool) override {}
    std::string databasePath() override { return path_; }
    DatabaseKind databaseKind() override { return kind_.value_or(DatabaseKind::Zorvan); }
    bool databaseKindKnown() override { return kind_.has_value(); }
    bool confirm(const std::string& text) override;
    std::string inputBox(const std::string& caption, const std::string& prompt,
                         const std::string& defaultAnswer) override;
    void showMessage(const std::string& text) override;
    void progress(int done, int total) override;

    // RunObserver
    void runEnding() override { ending_ = true; }
    void toolOutput(const std::string& line) override;
    bool asksForToolOutput() const override { return verbose_; }

private:
    void endProgressLine();

    Terminal& terminal_;
    std::optional<DatabaseKind> kind_;
    std::string path_;
    bool quiet_;
    bool yes_;
    bool ending_ = false;
    bool logToStderr_ = false;
    bool verbose_ = false;
    std::vector<std::string> context_;
    int done_ = 0;
    int total_ = 0;
    bool progressLineOpen_ = false;
    std::size_t progressWidth_ = 0;  // characters of the progress line drawn last
    bool refused_ = false;
    bool interruptedAtPrompt_ = false;
};

// The text with every CR LF (or lone CR) as a line feed.
std::string withLineFeeds(const std::string& text);
// A status text as the progress line shows it: every run of blanks, line
// breaks and other control characters one blank, none at its ends.
std::string progressLineText(const std::string& text);

}  // namespace quelvora::cli
