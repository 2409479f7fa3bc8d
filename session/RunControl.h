#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "db/Statement.h"
#include "session/OperationHost.h"

namespace quelvora {

class Session;

// Leaves an operation when the user asked for the run to stop; the frame's
// closing steps run first, as for any error of the body.
class RunInterrupted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace run_texts {
inline constexpr const char* kInterruptedAfter = "Processamento interrompido pelo usuário após o comando:\r\n";
inline constexpr const char* kInterruptedBeforeAny =
    "Processamento interrompido pelo usuário antes do primeiro comando.";
}  // namespace run_texts

// What a run is: written at the head of its record.
struct RunInfo {
    std::string startTime;     // local time, "yyyy-mm-dd hh:mm:ss"
    std::string osUser;
    std::string kind;          // "ZORVAN" or "PDV"
    std::string databasePath;  // as the connect step used it, a local relative path made absolute
    std::string operation;
    std::vector<std::pair<std::string, std::string>> parameters;
    bool dryRun = false;
};

// One statement sent (or, in a dry run, listed and not sent).
struct StatementRecord {
    std::string sql;  // named parameters written as literals
    bool query = false;
    double milliseconds = 0;
    std::int64_t rowsAffected = -1;  // -1 for queries and failed statements
    bool failed = false;
    bool skipped = false;  // a generator restart in a dry run
};

// A result of a run that is no row count: a file size, a transaction number,
// a file written. Named in the words the person reads; a number is written
// as one where the format has numbers (--json).
struct RunResult {
    std::string name;
    std::string value;
    bool number = false;
};

struct RunSummary {
    int statements = 0;  // sent to the engine
    int failures = 0;    // LogKind::Failure entries of the log, and an error that ended the run
                         // without one
    std::int64_t rowsAffected = 0;
    double totalSeconds = 0;
    bool interrupted = false;
    bool connected = false;
    bool dryRun = false;
    // The backup made before the run (backupMade); empty when none.
    std::string backup;
    // Rows changed per table, in the order the tables were first changed.
    std::vector<std::pair<std::string, std::int64_t>> rowsPerTable;
};

// Hears a run from its frame's opening to its closing. Every call has an
// empty default.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void runStarted(const RunInfo&) {}
    virtual void statementDone(const StatementRecord&) {}
    virtual void logEntry(LogKind, const std::string&) {}
    // A parameter of the run learnt inside its frame (a code asked once the
    // database is open), after runStarted.
    virtual void parameterKnown(const std::string& name, const std::string& value) {
        (void)name;
        (void)value;
    }
    // A result of the run, as it becomes known.
    virtual void resultKnown(const RunResult&) {}
    // The backup before the run is made: its file, an absolute path (a
    // server's backup: the path on the server).
    virtual void backupMade(const std::string& file) { (void)file; }
    // The frame's closing steps start: the next status text is the run's last.
    virtual void runEnding() {}
    // A commit of the run went through: what was recorded so far is done.
    virtual void committed() {}
    // A line of a service task's verbose output (gbak's), made printable.
    virtual void toolOutput(const std::string&) {}
    // Whether this observer wants those lines where a task runs without
    // them unless asked (they cost it time): the command line's --verbose.
    virtual bool asksForToolOutput() const { return false; }
    virtual void runFinished(const RunSummary&) {}
};

// The run control of a session: progress, interruption, dry run and the
// observers that keep a record. With none of them used, an operation sends,
// commits, logs and shows exactly what it always did.
class RunControl : public db::ExecutionListener {
public:
    explicit RunControl(Session& session) : session_(session) {}

    // Interruption. Safe to call from a signal handler.
    void requestInterruption() noexcept { interruptionRequested_.store(true, std::memory_order_relaxed); }
    bool interruptionRequested() const noexcept { return interruptionRequested_.load(std::memory_order_relaxed); }
    // Called by the runners before each statement: when asked to stop, logs
    // after which statement the run stopped and throws RunInterrupted.
    void checkInterruption();
    // While held, checkInterruption lets the statements through: a unit that
    // must finish whole (a clearing recipe, whose releases prepare its
    // deletes) holds it, and checks once more at its next boundary.
    void holdInterruption(bool held) { interruptionHeld_ = held; }

    // Dry run: the statements go in one transaction that is rolled back at
    // the end; commits are held; generator restarts are listed, not sent.
    void setDryRun(bool dryRun) { dryRun_ = dryRun; }
    bool dryRun() const { return dryRun_; }

    // Backup before a run: when set, every run that is not a dry run starts
    // with a backup of its database into the folder (empty: the database's
    // own folder), and does not start when it fails.
    // With verify, the backup is restored into a temporary database and
    // counted before the run goes on; a backup that fails its check stops
    // the run as a failed backup does.
    void setBackupBeforeRun(std::optional<std::string> folder, bool verify = false) {
        backupFolder_ = std::move(folder);
        verifyBackup_ = verify;
    }
    const std::optional<std::string>& backupBeforeRun() const { return backupFolder_; }
    // The backup waits for the operation (Session::makeDeferredBackup): one
    // that asks its code and question inside its frame makes it only once
    // they are answered.
    void deferBackup(bool deferred) { backupDeferred_ = deferred; }
    bool backupDeferred() const { return backupDeferred_; }
    // The kind the next run's database must be, read from its tables once it
    // is connected; none: not checked.
    void expectKind(std::optional<DatabaseKind> kind) { expectedKind_ = kind; }
    const std::optional<DatabaseKind>& expectedKind() const { return expectedKind_; }
    bool verifyBackup() const { return verifyBackup_; }

    // What the next run is, for its record (the operation and its
    // parameters; the kind, path, user and time are taken at the start).
    void describe(std::string operation, std::vector<std::pair<std::string, std::string>> parameters = {});
    // The file the next run's record names as its database when the run
    // works on another than the host's: a restore's target, the backup a
    // check reads. Spent by that run.
    void recordDatabase(std::string path) { recordedDatabase_ = std::move(path); }
    // A parameter the run learns inside its frame: told to the observers.
    void addParameter(const std::string& name, const std::string& value);
    // A result of the run: told to the observers (its record, --json).
    void addResult(const std::string& name, const std::string& value);
    void addResult(const std::string& name, std::int64_t value);
    // The backup before the run is made: told to the observers and kept in
    // the summary.
    void backupMade(const std::string& file);
    // A line of a service task's verbose output: told to the observers.
    void toolOutput(const std::string& line);
    // Whether an observer asks for those lines (asksForToolOutput).
    bool toolOutputAsked() const;

    void addObserver(RunObserver* observer) { observers_.push_back(observer); }

    // Progress: total steps of the run, known in advance or revised as the
    // run finds them, and one call as each step starts. Reaches the host.
    void setTotalSteps(int total);
    void stepStarting();
    int stepsDone() const { return stepsDone_; }
    int totalSteps() const { return totalSteps_; }

    // The operation frame tells the control where it is.
    void frameOpened();
    void connected();
    void frameClosing();
    void beforeClosingCommit();
    void frameClosed();
    // A run that writes files rather than statements (a restore) has
    // started its work: ended at once, it would leave them half written.
    void sendingStarted() { stage_.store(Stage::Sending); }
    void logEntry(LogKind kind, const std::string& text);
    // An error that is no failure entry of the log ended the run (a refusal
    // shown in an error box, an unexpected error): the summary counts it.
    void failureEndedRun() { ++summary_.failures; }

    bool frameWasOpened() const { return frameWasOpened_; }

    // How far the run in progress has come, readable from any thread: a host
    // interrupted while nothing was sent (connecting to a server that does
    // not answer) may end the process at once, there is nothing to commit.
    // A backup before the run counts as sending: ended at once, it would
    // leave its file half written.
    enum class Stage { NoRun, NothingSent, Sending };
    Stage stage() const noexcept { return stage_.load(); }
    const RunSummary& summary() const { return summary_; }

    // db::ExecutionListener
    bool beforeExecute(db::Statement& statement, db::TraceKind kind) override;
    void afterExecute(db::Statement& statement, db::TraceKind kind, std::chrono::nanoseconds elapsed,
                      bool failed) override;
    void committed() override;

private:
    bool detailed() const { return dryRun_ || !observers_.empty(); }

    Session& session_;
    std::atomic<bool> interruptionRequested_{false};
    bool interruptionHeld_ = false;
    std::atomic<Stage> stage_{Stage::NoRun};
    bool dryRun_ = false;
    std::optional<std::string> backupFolder_;
    std::optional<DatabaseKind> expectedKind_;
    bool backupDeferred_ = false;
    bool verifyBackup_ = false;
    bool frameWasOpened_ = false;
    bool inFrame_ = false;
    std::string operation_;
    std::vector<std::pair<std::string, std::string>> parameters_;
    std::optional<std::string> recordedDatabase_;
    std::vector<RunObserver*> observers_;
    std::string lastStatement_;
    std::string pendingText_;  // the statement being sent, with its literals
    int stepsDone_ = 0;
    int totalSteps_ = 0;
    std::chrono::steady_clock::time_point started_;
    RunSummary summary_;
};

// A file a run's record names (a backup, a restore's target): a local
// relative path made absolute, as the engine and its services take it from
// the current folder, whether the file exists yet or not; a server's path as
// it is.
std::string recordedFilePath(const std::string& path);

// A generator restart: not transactional in Firebird, so a dry run lists it
// instead of sending it.
bool isGeneratorRestart(const std::string& sql);

// The table a DELETE, UPDATE or INSERT statement changes; empty otherwise.
std::string changedTable(const std::string& sql);

}  // namespace quelvora
