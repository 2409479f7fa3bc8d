#pragma once

// How a command-line run ends: its --log record, its exit status and what
// stderr says of it.

#include <optional>
#include <ostream>
#include <string>

#include "cli/CliHost.h"
#include "operations/Operations.h"
#include "operations/RunService.h"
#include "session/RunControl.h"
#include "session/RunRecord.h"

namespace quelvora::cli {

// An error as the window's error box says it, on stderr.
void tellError(std::ostream& err, const std::string& message);

// The run record of --log, told on stderr however the run ends when it could
// not be written whole.
class LogOption {
public:
    LogOption(const std::optional<std::string>& path, std::ostream& err) : path_(path), err_(err) {
        // Opened (created) when the run starts: a refused confirmation leaves none.
        if (path_) record_.emplace(*path_);
    }
    ~LogOption() {
        if (!record_ || record_->written()) return;
        err_ << "quelvora-cli: não foi possível gravar o registro em " << *path_ << ": " << record_->failure()
             << "\n"
             << std::flush;
    }
    LogOption(const LogOption&) = delete;
    LogOption& operator=(const LogOption&) = delete;

    void observe(RunControl& control) {
        if (record_) control.addObserver(&*record_);
    }
    bool lost() const { return record_ && !record_->written(); }

private:
    const std::optional<std::string>& path_;
    std::ostream& err_;
    std::optional<RunRecord> record_;
};

// The exit status of one run (or of the step after it), and what stderr
// says of how it ended.
int statusOf(const operations::RunOutcome& outcome, const operations::Operation& operation, const CliHost& host,
             const LogOption& log, std::ostream& err);

}  // namespace quelvora::cli
