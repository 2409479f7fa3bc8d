#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "session/RunRecord.h"

namespace quelvora {

// The per-user folder where the program keeps what it writes for itself (the
// run records): platform::userStateFolder() in UTF-8. Empty when the system
// names none: never the current folder. Not created here.
std::string stateFolder();

// The run record file of the month of `when` (local time) in the folder:
// quelvora-yyyy-mm.log.
std::string monthlyRunRecordPath(const std::string& folder, std::time_t when);

// Appends every run's record to the month's file in the state folder,
// creating the folder (readable by its owner alone) when it is missing. A
// folder that other users may write in is not used: whoever can write there
// can replace the month's file, or plant a link at its name. The file is
// chosen as each run starts, so a program left open across the turn of a
// month writes the new month's file.
class MonthlyRunRecord : public RunObserver {
public:
    void runStarted(const RunInfo& info) override;
    void statementDone(const StatementRecord& record) override;
    void logEntry(LogKind kind, const std::string& text) override;
    void parameterKnown(const std::string& name, const std::string& value) override;
    void resultKnown(const RunResult& result) override;
    void backupMade(const std::string& file) override;
    void committed() override;
    void runFinished(const RunSummary& summary) override;

    // The file of the last run; empty when there was no folder to write in.
    const std::string& lastPath() const { return lastPath_; }
    // False when the last run's record could not be written, or not all of it.
    bool written() const { return written_; }
    // Why the last run's record was not written, for the person who started
    // the program; empty while written.
    const std::string& failure() const { return failure_; }

private:
    void fail(std::string why);

    std::optional<RunRecord> record_;
    std::string lastPath_;
    bool written_ = true;
    std::string failure_;
};

// Creates the folder and its missing parents, the new ones readable by the
// owner alone; true when it exists afterwards.
bool makePrivateFolder(const std::string& folder);

}  // namespace quelvora
