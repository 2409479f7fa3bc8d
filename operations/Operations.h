#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "catalog/CatalogTable.h"
#include "catalog/DatabaseKind.h"
#include "session/OperationHost.h"
#include "session/Session.h"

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
};

// What the function that runs an operation is given.
struct Request {
    CatalogTable* catalog = nullptr;  // the marks, for the operations that use them
    // The code: asked (through the host's input box, or taken as the host
    // gave it), converted, and named in the run record. Called once.
    std::function<std::int32_t()> code;
};

// One operation as every host offers it.
struct Operation {
    std::string_view command;  // quelvora-cli's command; the run record's "operação"
    FrameControl control;      // its button in the window
    Kinds kinds;               // the kinds of database it runs on
    Kinds buttonKinds;         // the kinds with which its button is enabled outside runs
    bool usesMarks;            // runs on the catalog's marks
    InputStep input;
    const CodeInput* codeInput;  // how the code is asked; null when input is None
    // The confirmation asked before the frame, given the code (0 when none);
    // null when there is none, or the operation asks its own inside the frame.
    std::string (*confirmation)(std::int32_t code);
    void (*run)(Session& session, const Request& request);
    // The parameter its run record names: the marked tables, or the code.
    std::string_view recordParameter;
};

// The four operations, in the window's order of buttons.
std::span<const Operation> table();

// The row of a command, or of a window control; null when there is none.
const Operation* findCommand(std::span<const Operation> operations, std::string_view command);
const Operation* findControl(std::span<const Operation> operations, FrameControl control);

// Whether the control is enabled outside runs while the kind is selected:
// an operation's button as its row says, every other control always.
bool controlAvailable(std::span<const Operation> operations, FrameControl control, DatabaseKind kind);

// What the host gives a run beside its session.
struct Given {
    CatalogTable* catalog = nullptr;
    // The code as the host already has it (the command line's argument,
    // converted by the row's reader); without it, the input box asks.
    std::optional<std::int32_t> code;
};

enum class Outcome {
    Done,     // the operation ran (its frame, or its own checks, ended it)
    Refused,  // the confirmation before the frame was answered No: nothing ran
};

// Runs the operation as its button does: the code asked before the frame
// (an answer that is no code ends here with OperationError), the
// confirmation, the description of the run for its record, and the run.
// Errors of the operation leave to the host.
Outcome run(const Operation& operation, Session& session, const Given& given);

// The marked tables as the run record names them: "A,B,C".
std::string markedTables(const CatalogTable& catalog);

}  // namespace quelvora::operations
