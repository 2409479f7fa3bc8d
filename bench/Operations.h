#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/OperationHost.h"
#include "session/Session.h"

namespace quelvora::bench {

enum class Operation {
    ZorvanClearing,
    PdvClearing,
    EstablishmentRemoval,
    Local99Removal,
    UserRemoval,
    NetCostPruning,
};

struct OperationInfo {
    Operation operation;
    std::string_view name;   // on the command line
    std::string_view label;  // in the table
    DatabaseKind kind;
};

std::span<const OperationInfo> operations();

// The quelvora-cli arguments of the same run (without --database); empty
// for the pruning, which the command line offers only inside a clearing.
std::vector<std::string> commandLineArgs(Operation operation);
const OperationInfo* findOperation(std::string_view name);

// The establishment and user that the removals take; both exist in every
// reference database, and user 5 has clients.
inline constexpr const char* kRemovedEstablishment = "2";
inline constexpr std::int32_t kRemovedUser = 5;

// Queues the dialog answers the operation will ask for, on hosts that take a
// script (the establishment removal asks its code and a confirmation).
template <typename Host>
void scriptAnswers(Operation operation, Host& host) {
    if (operation != Operation::EstablishmentRemoval) return;
    host.inputAnswers.push_back(kRemovedEstablishment);
    host.confirmAnswers.push_back(true);
}

// Runs the operation as its button does, after the button's own
// confirmation: the clearing runs with every catalog entry marked "S"; the
// pruning inside the clearing run's operation frame, on its own.
void runOperation(Operation operation, Session& session);

}  // namespace quelvora::bench
