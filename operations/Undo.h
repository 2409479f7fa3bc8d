#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/DatabaseKind.h"
#include "session/RunHistory.h"
#include "session/Session.h"

namespace quelvora::operations {

struct Request;

// What undoing run N of the history (1 the newest) takes back: the run
// itself, restored from its backup, and every later run on the same database.
struct UndoPlan {
    RecordedRun run;
    std::vector<std::pair<std::size_t, RecordedRun>> later;  // number and run, oldest first
};

// The plan for run `number` of the state folder's history. OperationError
// when there is no such run, or it has no backup to restore.
UndoPlan planUndo(std::int32_t number);

// The database and kind that run `number` worked on: the host of an undo
// opens that database. OperationError as planUndo.
struct UndoTarget {
    std::string database;
    std::optional<DatabaseKind> kind;
};
UndoTarget undoTarget(std::int32_t number);

// The undo row's reading of N, its question and its run.
std::int32_t readRunNumber(const std::string& answer);
std::string undoConfirmation(const Request& request);
void undo(Session& session, const Request& request);

}  // namespace quelvora::operations
