#include "bench/Replay.h"

#include <stdexcept>

namespace quelvora::bench {

namespace {
// A terminator that no statement of the tool holds, so that a statement's own
// trailing ";" goes to the engine as part of its text, as the tool sends it.
constexpr std::string_view kTerminator = "!!";
}  // namespace

ReplayRecorder::ReplayRecorder() {
    db::setTraceHook([this](db::TraceKind kind, const std::string& sql) { steps_.push_back({kind, sql}); });
}

ReplayRecorder::~ReplayRecorder() { db::setTraceHook({}); }

void ReplayRecorder::noteFailedStatement(const std::string& statement) {
    if (!steps_.empty() && steps_.back().kind != db::TraceKind::Commit && steps_.back().sql == statement) return;
    steps_.push_back({db::TraceKind::Execute, statement});
    ++failuresAdded_;
}

std::string isqlSetTransaction(const db::TransactionParams& transaction) {
    std::string text = "SET TRANSACTION ";
    text += transaction.write ? "READ WRITE" : "READ ONLY";
    text += transaction.wait ? " WAIT" : " NO WAIT";
    if (transaction.readCommitted)
        text += transaction.recVersion ? " ISOLATION LEVEL READ COMMITTED RECORD_VERSION"
                                       : " ISOLATION LEVEL READ COMMITTED NO RECORD_VERSION";
    else
        text += " ISOLATION LEVEL SNAPSHOT";
    return text;
}

std::string isqlScript(const std::vector<ReplayStep>& steps, const db::TransactionParams& transaction) {
    // isql starts its own (snapshot, wait) transaction after a commit unless
    // told otherwise.
    const std::string start = isqlSetTransaction(transaction).append(kTerminator).append("\n");
    std::string script = "SET AUTODDL OFF;\nSET BAIL OFF;\nSET TERM ";
    script.append(kTerminator).append(" ;\n").append(start);
    for (const ReplayStep& step : steps) {
        if (step.kind == db::TraceKind::Commit) {
            script.append("COMMIT").append(kTerminator).append("\n").append(start);
            continue;
        }
        if (step.sql.find(kTerminator) != std::string::npos)
            throw std::runtime_error("statement holds the script terminator: " + step.sql);
        script.append(step.sql).append(kTerminator).append("\n");
    }
    // The tool's last commit has been written; whatever isql opened after it
    // holds no work.
    script.append("QUIT").append(kTerminator).append("\n");
    return script;
}

}  // namespace quelvora::bench
