#pragma once

#include <optional>
#include <string>
#include <vector>

#include "session/RunControl.h"

namespace quelvora {

// The texts of a dry run's report, the same for every host: the command line
// prints them as the run goes; the window adds the totals to its log at the
// end of the run.

// Said when the run starts.
std::string dryRunHeading();
// One line per statement that changed rows or was listed and not sent;
// nothing for queries and failed statements.
std::optional<std::string> dryRunStatementLine(const StatementRecord& record);
// The rows per table, the total and the closing remarks (what the rollback
// undid and what it cannot undo), one line each; without a connection, only
// that nothing was sent.
std::vector<std::string> dryRunTotalsLines(const RunSummary& summary);

}  // namespace quelvora
