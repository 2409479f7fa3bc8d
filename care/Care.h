#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "db/DatabaseInfo.h"
#include "session/RunControl.h"

// What the database-care operations (sweep, compaction, restore, backup
// verification, statistics) share.
namespace quelvora {
class Session;
}

namespace quelvora::care {

// The size of a database or backup file this machine can see: nothing for a
// server path (host:path), a missing file or one that cannot be read.
std::optional<std::uintmax_t> localFileSize(const std::string& path);

// A size as people read it, in decimal units with a comma: "18,3 MB",
// "512 bytes".
std::string sizeText(std::uintmax_t bytes);

// A whole number with a dot between thousands: "1.234.567".
std::string groupedNumber(std::int64_t value);

// Milliseconds as seconds with one decimal and a comma: "8,5 s".
std::string secondsText(std::int64_t milliseconds);

// The header's transaction figures as the log shows them: "mais antiga
// (OIT) 4, ativa mais antiga (OAT) 8, snapshot mais antigo (OST) 8,
// próxima 9".
std::string transactionFiguresText(const db::DatabaseFigures& figures);

// The same figures as results of the run, each name followed by the suffix
// (" antes", " depois" or nothing).
void addTransactionResults(RunControl& control, const db::DatabaseFigures& figures,
                           const std::string& suffix);

// Runs a care operation's body: any OperationError or database error that
// ends it becomes a failure entry of the log first, so that the run's
// summary, record, history and --json count it, and then leaves as a
// LoggedFailure. An interruption or a lost connection leaves as it came.
void withFailuresLogged(Session& session, const std::function<void()>& body);

}  // namespace quelvora::care
