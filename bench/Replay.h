#pragma once

#include <string>
#include <vector>

#include "db/Statement.h"
#include "db/Transaction.h"

namespace quelvora::bench {

// One unit of a run's database work, in the order the tool did it.
struct ReplayStep {
    db::TraceKind kind;
    std::string sql;  // empty for a commit
};

// Records, through the data-access layer's trace hook, every statement
// executed or opened and every commit, while it is alive.
class ReplayRecorder {
public:
    ReplayRecorder();
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // A statement that failed while it was being prepared never reached the
    // hook, but the engine was still asked to run it: the runner's failure
    // entry names it (the status text shows it), and it is added here unless
    // it was recorded already.
    void noteFailedStatement(const std::string& statement);

    const std::vector<ReplayStep>& steps() const { return steps_; }
    int failuresAdded() const { return failuresAdded_; }

private:
    std::vector<ReplayStep> steps_;
    int failuresAdded_ = 0;
};

// The isql-fb script that sends the steps: DDL is not committed on its own,
// a failed statement does not stop the script, each statement goes as it was
// sent (trailing semicolons included) and each commit where the tool
// committed; every transaction is started with the tool's parameters.
std::string isqlScript(const std::vector<ReplayStep>& steps, const db::TransactionParams& transaction);

// isql-fb's SET TRANSACTION for the parameters.
std::string isqlSetTransaction(const db::TransactionParams& transaction);

}  // namespace quelvora::bench
