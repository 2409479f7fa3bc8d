#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quelvora {

// How a run ended, as the summary line of its record says.
enum class RunOutcome {
    Completed,     // no failure entry
    WithFailures,  // failure entries in the log
    Interrupted,   // stopped by the person
    NotConnected,  // the connect step failed: nothing was sent
    Unfinished,    // the block has no summary: the run never reached its end
};

// The outcome in the words the history shows: "concluída", "com falhas",
// "interrompida", "sem conexão", "inacabada".
const char* runOutcomeText(RunOutcome outcome);

// One run read back from a record file: its head and its summary. Values are
// as the record wrote them, escapes included (see oneLine): a record does not
// escape backslashes, so "\n" in a Windows path could not be told apart from
// an escaped line break, and a shown value stays on its line.
struct RecordedRun {
    std::string startTime;  // "yyyy-mm-dd hh:mm:ss"; empty when the head has none
    std::string user;
    std::string kind;
    std::string database;
    std::string operation;
    std::vector<std::pair<std::string, std::string>> parameters;
    // Its "resultado NAME: VALUE" lines, in order.
    std::vector<std::pair<std::string, std::string>> results;
    bool dryRun = false;
    // The backup made before the run, as the record names it; empty when none.
    std::string backup;
    RunOutcome outcome = RunOutcome::Unfinished;
    // From the summary; none for an unfinished run.
    std::optional<int> statements;
    std::optional<int> failures;
    std::optional<std::int64_t> rowsAffected;
    std::optional<double> seconds;
    // Where its block lies: the record file (UTF-8 path) and the bytes from
    // its head line to the end of its last line.
    std::string file;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// The rows the history shows for a run: those it changed, or, for a run that
// changes none but counts them (a backup's check, a restore), those it
// counted; none for an unfinished run.
std::optional<std::int64_t> shownRows(const RecordedRun& run);

struct RunHistory {
    std::vector<RecordedRun> runs;  // newest first
    // Every run the files hold, also those not kept in runs.
    std::size_t total = 0;
    // A file or the folder that could not be read, one message each, in the
    // person's words; what the other files hold is in runs all the same.
    std::vector<std::string> problems;
};

// The runs of the record files of a folder (quelvora-yyyy-mm.log), newest
// first; with newest given, only that many of the newest are kept. A missing
// folder holds none and is no problem. Damaged content is read past, never
// thrown: lines before the first head or after a summary belong to no run, a
// block cut short is an unfinished run, an overlong line is read only in
// part. Files are read line by line, never whole, and a run not kept is not
// held past its last line.
RunHistory readRunHistory(const std::string& folder, std::optional<std::size_t> newest = std::nullopt);

// The run numbered `number` in readRunHistory's order (1 the newest), alone
// in runs, or no run when there are fewer; total and problems as there. Of
// the runs before it only their place in the order is held, and its block is
// read again once found.
RunHistory readRunNumber(const std::string& folder, std::size_t number);

// The runs of one record file, in the file's order; problem says why it
// could not be read (or not to its end), empty otherwise.
std::vector<RecordedRun> readRunRecordFile(const std::string& path, std::string& problem);

// Whether the name is that of a monthly record file.
bool isRunRecordFileName(const std::string& name);

struct RunText {
    std::string text;  // the block's lines as written, each with its line end
    bool cut = false;  // the block was longer than the text keeps
    std::string problem;
};

// The whole record of one run, read again from its file (which only grows,
// so the block is where it was found); at most maxBytes of it.
RunText readRunText(const RecordedRun& run, std::uint64_t maxBytes = 16u << 20);

}  // namespace quelvora
