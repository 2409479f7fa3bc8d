#pragma once

// The run history viewer as designed, read by both windows: its caption and
// size, the columns of its list of runs (those of "quelvora-cli history"),
// what a row and the record pane show, and its notices. No toolkit here.

#include <array>
#include <cstddef>
#include <iterator>
#include <string>

#include "session/RunHistory.h"

namespace quelvora::design::history {

inline constexpr const char* kCaption = "Histórico de execuções";
inline constexpr const char* kClose = "Fechar";
// Closes the viewer and undoes the selected run from its backup (quelvora-cli undo N).
inline constexpr const char* kUndo = "Desfazer esta execução";
inline constexpr const char* kListName = "Execuções";
inline constexpr const char* kRecordName = "Registro da execução";
inline constexpr int kWidth = 900;
inline constexpr int kHeight = 600;

struct Column {
    const char* title;
    bool rightAligned;  // the numbers
};
inline constexpr Column kColumns[] = {
    {"Nº", true},         {"Início", false}, {"Operação", false}, {"Banco de dados", false},
    {"Resultado", false}, {"Linhas", true},  {"Falhas", true},    {"Ensaio", false},
};
inline constexpr std::size_t kColumnCount = std::size(kColumns);

// The name the "Operação" column gives a recorded command: its row's name,
// the command itself when no row of the table has it.
std::string operationName(const std::string& command);

// The cells of the run listed at `number` (1: the newest); "-" where an
// unfinished run's summary says nothing. Values as the command line's list
// shows them (platform::printableText, TAB escaped).
std::array<std::string, kColumnCount> cells(const RecordedRun& run, int number);

// Above the list: the files that could not be read, one a line, or that
// there is no run yet; empty when there is nothing to say.
std::string notice(const RunHistory& history, const std::string& folder);

// The record pane's text for a run read back: its lines as written, the
// reason it could not be read instead, and a note when it was cut; what a
// damaged record holds as platform::printableText shows it.
std::string recordText(const RunText& text);

// The runs of a folder's records as the viewer lists them, read once.
class RunList {
public:
    explicit RunList(const std::string& folder);

    // Above the list (notice()); empty when there is nothing to say.
    const std::string& notice() const { return notice_; }
    int size() const { return static_cast<int>(history_.runs.size()); }
    // The cells of the row at index, 0 the newest.
    std::array<std::string, kColumnCount> row(int index) const;
    // The record pane's text for the row at index; empty outside the list.
    std::string record(int index) const;
    // Whether the row at index can be undone: a run that made a backup
    // before it started.
    bool undoable(int index) const;

private:
    RunHistory history_;
    std::string notice_;
};

}  // namespace quelvora::design::history
