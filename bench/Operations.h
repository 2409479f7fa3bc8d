#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "operations/Operations.h"
#include "session/OperationHost.h"
#include "session/Session.h"

namespace quelvora::bench {

// The Firebird tool that does the same job as a row, each on its own copy.
enum class Baseline {
    Replay,      // isql-fb sending the recorded statements and commits, in the tool's transactions
    Sweep,       // gfix -sweep
    Compaction,  // gbak -b, then gbak -c of that backup into a new file
    Restore,     // gbak -c of the backup into a new file
    Verify,      // gbak -c of the backup into a scratch file, then the recorded counts through isql-fb
    Statistics,  // gstat -h, then the recorded counts through isql-fb
};

// What the benchmark measures: every row of the operation table on each kind
// it runs on, then the net-cost pruning alone.
struct OperationInfo {
    const operations::Operation* row;  // null for the pruning, which no host offers on its own
    DatabaseKind kind;
    std::string name;   // on the command line: the command, with "-zorvan" or "-pdv" when it runs on both
    std::string label;  // in the report
    Baseline baseline;
};

// Every row, checked: a row the benchmark cannot run (no command, no
// baseline, a code without a sample) throws, naming it, at the first call.
std::span<const OperationInfo> operations();
const OperationInfo* findOperation(std::string_view name);

// The row's need of a backup to read (restore, verify).
inline bool takesBackup(const OperationInfo& operation) {
    return operation.row != nullptr && operation.row->takesBackup;
}

// The files a care row is given beside its database.
struct CareFiles {
    std::string backup;  // the backup a row that takes one reads
    std::string into;    // where a restore writes its new database
};

// The quelvora-cli arguments of the same run (without --database); empty
// for the pruning.
std::vector<std::string> commandLineArgs(const OperationInfo& operation, const CareFiles& files);

// The code an operation that takes one is given: the sample of its row's
// code input.
std::optional<std::int32_t> benchCode(const OperationInfo& operation);

// Queues the dialog answers the operation will ask for, on hosts that take a
// script: Yes to its confirmations.
template <typename Host>
void scriptAnswers(const OperationInfo& operation, Host& host) {
    if (operation.row == nullptr) return;
    // One before the frame, or one the operation asks inside it.
    host.confirmAnswers.push_back(true);
}

// Runs the operation as its button or menu entry does, the code and the care
// files given as the command line gives them; the clearing with every
// catalog entry marked "S", the pruning inside the clearing run's operation
// frame, on its own.
void runOperation(const OperationInfo& operation, Session& session, const CareFiles& files = {});

}  // namespace quelvora::bench
