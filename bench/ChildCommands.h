#pragma once

#include <string>
#include <string_view>
#include <vector>

// The sub-commands that quelvora_bench runs in its child processes, each
// given the arguments after its name; each returns the exit status.

namespace quelvora::bench {

// A whole number, at least 0, written in full; anything else is an error.
long long parseCount(std::string_view text);

// build zorvan|pdv <path> <rows>: a reference database.
int buildCommand(const std::vector<std::string>& args);
// build-netcost <path> <group size> <history rows>: a database for the
// net-cost pruning.
int buildNetCostCommand(const std::vector<std::string>& args);
// op <operation> <path> [--record <script>] [--result <file>] [--backup
// <file>] [--into <path>]: one operation through the bench host, its
// statements recorded as an isql-fb script on request; prints or writes its
// figures.
int opCommand(const std::vector<std::string>& args);
// tables <path>: every table's row count and every generator's value.
int tablesCommand(const std::vector<std::string>& args);

}  // namespace quelvora::bench
