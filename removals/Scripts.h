#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelvora {

// The statement texts of the three removals, in execution order. The texts are
// what the status bar and the log show, so every blank and semicolon counts.

// ReleaseEstablishmentReferences: 42 statements for one establishment code.
std::vector<std::string> ReleaseEstablishmentStatements(std::int32_t code);
// DeleteEstablishmentData: 213 statements for one establishment code.
std::vector<std::string> DeleteEstablishmentStatements(std::int32_t code);
// One sub-select of the deletion script's catalogue ("CCU", "IEM-CCU", ...),
// nested tags expanded; throws std::out_of_range for an unknown tag.
std::string EstablishmentSubSelect(std::string_view tag, std::int32_t code);
// RemoveLocal99: 62 statements; localLiteral is the location code already
// written as an SQL string literal ('99').
std::vector<std::string> Local99Statements(const std::string& localLiteral);
// RemoveUser: 7 statements; the generic user's code is written as it was read.
std::vector<std::string> UserStatements(std::int32_t user, std::int64_t generic);

}  // namespace quelvora
