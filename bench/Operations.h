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

// What the benchmark measures: every row of the operation table on each kind
// it runs on, then the net-cost pruning alone.
struct OperationInfo {
    const operations::Operation* row;  // null for the pruning, which no host offers on its own
    DatabaseKind kind;
    std::string name;   // on the command line: the command, with "-zorvan" or "-pdv" when it runs on both
    std::string label;  // in the report
};

std::span<const OperationInfo> operations();
const OperationInfo* findOperation(std::string_view name);

// The quelvora-cli arguments of the same run (without --database); empty
// for the pruning and a row the command line does not offer.
std::vector<std::string> commandLineArgs(const OperationInfo& operation);

// The code an operation that takes one is given: establishment 2 and user 5
// exist in every reference database, and user 5 has clients.
std::optional<std::int32_t> benchCode(const OperationInfo& operation);

// Queues the dialog answers the operation will ask for, on hosts that take a
// script: Yes to its confirmations.
template <typename Host>
void scriptAnswers(const OperationInfo& operation, Host& host) {
    if (operation.row == nullptr) return;
    // One before the frame, or one the operation asks inside it.
    host.confirmAnswers.push_back(true);
}

// Runs the operation as its button does, the code given as the command line
// gives it; the clearing with every catalog entry marked "S", the pruning
// inside the clearing run's operation frame, on its own.
void runOperation(const OperationInfo& operation, Session& session);

}  // namespace quelvora::bench
