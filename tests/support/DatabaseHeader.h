#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quelvora::test {

// The header page as Firebird's own gstat -h prints it: the independent
// witness of what the care operations read.
struct GstatHeader {
    std::int64_t pageSize = 0;
    std::string ods;  // "12.0"
    std::int64_t oldestTransaction = 0;
    std::int64_t oldestActive = 0;
    std::int64_t oldestSnapshot = 0;
    std::int64_t nextTransaction = 0;
};

// gstat -h on the file (Debian calls the program fbstat); nothing when the
// program is not installed. Fails the test when it runs and says nothing.
std::optional<GstatHeader> gstatHeader(const std::string& path);

// Leaves the oldest interesting transaction behind on purpose: a transaction
// that changed a row and was rolled back without its automatic undo stays
// "rolled back" in the transaction inventory until a sweep reaches it. The
// statement must change at least one row.
void leaveRolledBackTransaction(const std::string& path, const std::string& statement);

}  // namespace quelvora::test
