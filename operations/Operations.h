#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/CatalogTable.h"
#include "catalog/DatabaseKind.h"
#include "operations/Undo.h"
#include "session/OperationHost.h"
#include "session/Session.h"
#include "session/Settings.h"

namespace quelvora::operations {

// A set of database kinds.
struct Kinds {
    bool zorvan = false;
    bool pdv = false;
    constexpr bool has(DatabaseKind kind) const { return kind == DatabaseKind::Pdv ? pdv : zorvan; }
    // The only kind of the set, if it holds one.
    constexpr std::optional<DatabaseKind> single() const {
        if (zorvan == pdv) return std::nullopt;
        return zorvan ? DatabaseKind::Zorvan : DatabaseKind::Pdv;
    }
};
inline constexpr Kinds kZorvanOnly{true, false};
inline constexpr Kinds kBothKinds{true, true};

// When an operation takes the code it works on.
enum class InputStep {
    None,         // it takes none
    BeforeFrame,  // asked and converted before the confirmation and the frame
    InsideFrame,  // asked by the operation once the database is open
};

// The input box that asks the code, and its conversion: read throws
// OperationError with the message the user sees when the answer is no code.
struct CodeInput {
    const char* caption;
    const char* prompt;
    std::int32_t (*read)(const std::string& answer);
    const char* argument;  // its name in the command line's usage
    // A code of this kind that every reference database (quelvora-refdb)
    // holds with rows bound to it: what the benchmark runs the row with.
    std::int32_t sample;
};
// The codes the table's rows ask: an establishment's, a user's, a run's
// number in the history.
extern const CodeInput kEstablishmentCode;
extern const CodeInput kUserCode;
extern const CodeInput kRunNumber;

// What a database-care operation works with beside the database: given by
// the command line's arguments, or asked by the row's askCare in the window.
struct CareInput {
    std::string backup;               // restore, verify: the backup file
    std::optional<std::string> into;  // restore: the new database; compaction of a server database: its new file
    bool replace = false;             // restore over the database, the old file kept
    bool keepOriginal = true;         // compaction, restore over the database: keep the old file renamed
};

// The command line's care options an operation takes.
struct CareOptions {
    bool into = false;     // --into PATH
    bool replace = false;  // --replace
    bool noKeep = false;   // --no-keep
};

// One run as the row's functions see it: its confirmation before the frame,
// then its run.
struct Request {
    CatalogTable* catalog = nullptr;  // the marks, for the operations that use them
    std::string databasePath;         // the database the host names
    std::int32_t code = 0;            // input BeforeFrame: the code, converted; 0 otherwise
    // input InsideFrame: asks the code (through the host's input box, or
    // takes it as the host gave it), converts it and names it in the run
    // record. Called once, inside the frame; empty otherwise.
    std::function<std::int32_t()> askCode;
    CareInput care;
};

// Where the hosts offer an operation.
struct Appears {
    bool button = false;       // the window's button, `control`
    bool contextMenu = false;  // the window's context-menu entry, `menuText`
    bool commandLine = false;  // quelvora-cli's command, `command`
};
inline constexpr Appears kButtonAndCommandLine{.button = true, .commandLine = true};
inline constexpr Appears kContextMenuAndCommandLine{.contextMenu = true, .commandLine = true};

// One operation as every host offers it.
struct Operation {
    std::string_view command;  // quelvora-cli's command; the run record's "operação"
    std::string_view name{};   // what the run history's "Operação" column shows
    Appears appears{};
    // Deletes rows: a backup before it applies (backup_before_run, --backup).
    bool deletesRows = false;
    // Sends its kind's statements: refused before the first one on a
    // database that holds the other kind's tables, or neither's.
    bool needsItsKind = false;
    // Its line of quelvora-cli --help after the program's name: the command,
    // its arguments and the options its row takes.
    std::string_view usage{};
    std::string_view summary{};  // what it does, in one line (quelvora-cli --commands)
    // Its button in the window; none for an operation of the context menu.
    std::optional<Control> control;
    Kinds kinds;               // the kinds of database it runs on
    Kinds buttonKinds;         // the kinds with which its button is enabled outside runs
    bool usesMarks;            // runs on the catalog's marks
    InputStep input;
    const CodeInput* codeInput;  // how the code is asked; null when input is None
    // The confirmation asked before the frame; null when there is none, or
    // (an empty text) none for this input, or
    // the operation asks its own inside the frame.
    std::string (*confirmation)(const Request& request);
    void (*run)(Session& session, const Request& request);
    // The parameter its run record names: the marked tables, or the code.
    std::string_view recordParameter;

    // Database care, reached from the window's context menu and the command line:
    const char* menuText = nullptr;  // its context-menu entry; null when appears.contextMenu is not set
    bool takesBackup = false;        // the command line's BACKUP argument
    CareOptions options{};           // the command line's care options it takes
    // Asks the window's user what the command line takes as arguments (a
    // backup file, a new file's name), the database path given; false when
    // the person cancelled. Null when there is nothing to ask.
    bool (*askCare)(OperationHost& host, const std::string& databasePath, CareInput& care) = nullptr;
    // May follow a successful run of a button's operation (--then, after_run).
    bool afterRun = false;
    // Works on the database its code names (an undo: the undone run's), not
    // the one the host names; the host opens that one. Null for the host's.
    UndoTarget (*databaseOfCode)(std::int32_t code) = nullptr;
};

// Every operation: the four of the window's buttons in their order, then
// those of the context menu in the menu's order.
std::span<const Operation> table();

// The row of a command, or of a window control; null when there is none.
const Operation* findCommand(std::span<const Operation> operations, std::string_view command);
const Operation* findControl(std::span<const Operation> operations, Control control);

// Whether the control is enabled outside runs while the kind is selected:
// an operation's button as its row says, every other control always.
bool controlAvailable(std::span<const Operation> operations, Control control, DatabaseKind kind);

// What the host gives a run beside its session.
struct Given {
    CatalogTable* catalog = nullptr;
    // The code as the host already has it (the command line's argument,
    // converted by the row's reader); without it, the input box asks.
    std::optional<std::int32_t> code;
    // The care input as the host already has it; without it, askCare asks.
    std::optional<CareInput> care;
    // Told before the question (the code when known by then); may be empty.
    std::function<void(std::optional<std::int32_t> code)> beforeQuestion;
};

enum class Outcome {
    Done,     // the operation ran (its frame, or its own checks, ended it)
    Refused,  // the confirmation before the frame was answered No, or a question cancelled: nothing ran
};

// Runs the operation as its button does: the code asked before the frame
// (an answer that is no code ends here with OperationError), the
// confirmation, the description of the run for its record, and the run.
// Errors of the operation leave to the host.
Outcome run(const Operation& operation, Session& session, const Given& given);

// Whether a backup before the run (backup_before_run, --backup) applies to
// the operation: to those that delete rows, never to a care operation,
// which changes no row or keeps the old file itself.
inline bool backupBeforeRunApplies(const Operation& operation) { return operation.deletesRows; }

// The commands of the rows that may follow a run (afterRun), in table order:
// the values after_run takes beside "nenhum".
std::vector<std::string_view> afterRunCommands(std::span<const Operation> operations);

// The marked tables as the run record names them: "A,B,C".
std::string markedTables(const CatalogTable& catalog);

}  // namespace quelvora::operations

namespace quelvora {

// The settings file with after_run taking the steps of the operation table
// (the session does not see the table).
Settings loadSettings(const std::string& path);
Settings loadSettings();

}  // namespace quelvora
