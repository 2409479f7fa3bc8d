#pragma once

#include <string>

#include "session/RunControl.h"

namespace quelvora {

// The run record: one block of text per run, appended to a file that is never
// truncated. Its head says when, who, on what and what was run; then every
// statement with its duration and rows, and every log entry, in the order
// they happened; then the summary. The connection's password is never part
// of it: nothing of the settings is written but the database path.
class RunRecord : public RunObserver {
public:
    explicit RunRecord(std::string path) : path_(std::move(path)) {}

    // Whether the file can be opened for appending (it is created if
    // missing); checked before a run so that a bad path stops nothing half-way.
    static bool appendable(const std::string& path);

    void runStarted(const RunInfo& info) override;
    void statementDone(const StatementRecord& record) override;
    void logEntry(const std::string& text) override;
    void runFinished(const RunSummary& summary) override;

    // The block of the last finished run, as it was appended.
    const std::string& lastBlock() const { return lastBlock_; }
    // False when the last block could not be appended.
    bool written() const { return written_; }

private:
    std::string path_;
    std::string block_;
    std::string lastBlock_;
    bool written_ = true;
};

// One line of the record: CR LF and LF inside a text are written as the two
// characters "\n", so that every statement and entry stays on its line.
std::string oneLine(const std::string& text);

}  // namespace quelvora
