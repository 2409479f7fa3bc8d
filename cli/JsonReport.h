#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/JsonFields.h"
#include "session/RunControl.h"

namespace quelvora::cli {

// Hears a run for --json's document, written at its end on stdout.
class JsonReport : public RunObserver {
public:
    void runStarted(const RunInfo& info) override;
    void statementDone(const StatementRecord& record) override;
    void parameterKnown(const std::string& name, const std::string& value) override;
    void resultKnown(const RunResult& result) override;
    void runFinished(const RunSummary& summary) override;

    bool finished() const { return finished_; }
    // One JSON object, on one line (docs/json/run.schema.json): the run, its
    // summary, the rows per table, in a dry run every statement, its results,
    // whether the code matched a row (for an operation that takes one), and
    // the exit status.
    std::string document(int exitStatus, std::optional<bool> codeMatched) const;

private:
    RunInfo info_;
    std::vector<std::pair<std::string, std::string>> parameters_;
    std::vector<StatementRecord> statements_;
    std::vector<std::pair<std::string, std::string>> results_;
    RunSummary summary_;
    bool finished_ = false;
};

}  // namespace quelvora::cli
