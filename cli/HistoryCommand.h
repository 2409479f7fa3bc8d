#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "session/RunHistory.h"

namespace quelvora::cli {

// What "history" was asked for: the list (its newest `last` runs), or one
// run whole ("history show N", 1 the newest).
struct HistoryRequest {
    std::optional<std::size_t> last;
    std::optional<std::size_t> show;
    bool json = false;
    bool header = true;
};

// The history of the run records in the folder, on out; what could not be
// read, and that there is nothing, on err. The exit status: 0, 1 when a file
// could not be read, 2 when the run to show is not there.
int runHistoryCommand(const HistoryRequest& request, const std::string& folder, std::ostream& out,
                      std::ostream& err);

// --json's object of one run (docs/json/history-run.schema.json); with its
// whole record when text is given, then a document of its own, with the
// schemaVersion.
std::string historyJson(const RecordedRun& run, std::size_t number, const std::string* text = nullptr);

}  // namespace quelvora::cli
