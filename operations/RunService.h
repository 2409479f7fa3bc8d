#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "operations/Operations.h"
#include "session/Session.h"
#include "session/StateFolder.h"

namespace quelvora::operations {

// One run as a host asks for it: the row and what the host already has for
// it; what it lacks (a code, a care input) the row asks through the host.
struct RunRequest {
    const Operation* operation = nullptr;
    CatalogTable* catalog = nullptr;
    std::optional<std::int32_t> code;  // the command line's CODE, converted
    std::optional<CareInput> care;     // the command line's care arguments
    bool dryRun = false;
    // A backup before the run, as the person chose it (setting, menu, --backup):
    // made only before an operation that deletes rows, never before a step
    // after a run. The folder is empty for the database's own.
    bool backup = false;
    std::string backupFolder;
    bool verifyBackup = false;
    // The care step after the run (after_run, --then), and whether it also
    // follows a run with failures (--then-always). Its care input, when the
    // host has one (the command line's --no-keep).
    const Operation* stepAfter = nullptr;
    bool stepAfterFailures = false;
    std::optional<CareInput> stepCare;
};

// How a run ended.
enum class RunEnd {
    Done,          // the operation ran its course: its summary says connected or not, and failures
    Refused,       // a question before the frame answered No or cancelled: nothing ran
    Interrupted,   // stopped at the person's request; its entry is in the log
    BackupFailed,  // the backup before the run failed: nothing was sent
    Failed,        // an error ended it: error
    WrongKind,     // the database is not of the kind chosen: nothing was sent; error
};

struct RunOutcome {
    RunEnd end = RunEnd::Done;
    std::string error;           // Failed, BackupFailed: the error's text
    bool errorLogged = false;    // the log already holds it as a failure entry
    bool databaseError = false;  // a database error the operation did not expect
    bool frameOpened = false;    // the operation frame opened (something may have been sent)
    RunSummary summary;

    // Ran its course, connected and not stopped.
    bool wentThrough() const { return end == RunEnd::Done && summary.connected && !summary.interrupted; }
    // The window tells error in its error box.
    bool showsError() const {
        return end == RunEnd::Failed || end == RunEnd::BackupFailed || end == RunEnd::WrongKind;
    }
};

// What a run will touch and how, in the person's words, told before its
// question: the command line prints the lines, the windows show them as one
// line beside the status message.
struct RunFacts {
    std::string database;   // "Banco de dados: PATH (ZORVAN)"
    std::string operation;  // "Operação: clear, 3 de 39 entradas do catálogo marcadas"
    std::string mode;       // "Simulação: nada será gravado", "Cópia de segurança antes da execução", or empty
    std::vector<std::string> lines() const;
    std::string line() const;  // the lines joined by "; "
};
RunFacts runFacts(const Operation& operation, std::optional<DatabaseKind> kind, const std::string& database,
                  const CatalogTable* catalog, std::optional<std::int32_t> code, bool dryRun, bool backup);

// How a run ended, as one line: its record's summary ("resumo: comandos
// enviados …"), and after a stop what was kept and the backup to restore from.
std::string runEndLine(const RunOutcome& outcome);

// Why the step after a run does not run.
enum class StepSkip {
    DryRun,       // never after a dry run
    NotFinished,  // a refusal, a stop, an error, no connection
    Failures,     // a run with failure entries, unless the host allows it
    Closing,      // the window is closing
};

// What a host hears of a run while the service carries it.
class RunListener {
public:
    virtual ~RunListener() = default;
    // What the run will touch, once its code is known (when asked before
    // its question) and before its question.
    virtual void aboutToAsk(const RunFacts& facts) { (void)facts; }
    // A run, or the step after it, ended; called before the step starts.
    virtual void runEnded(const Operation& operation, const RunOutcome& outcome) {
        (void)operation;
        (void)outcome;
    }
    virtual void stepStarting(const Operation& step) { (void)step; }
    virtual void stepSkipped(const Operation& step, StepSkip why) {
        (void)step;
        (void)why;
    }
    // True once the window asked to close: no step after the run then.
    virtual bool closing() { return false; }
};

// The run's life, once for every host: the dry run and the backup before it,
// the operation's row, the error classification, the step after the run and
// every run's record in the state folder's month file. The hosts draw and
// print what it reports. An error no operation expects (a fault of the
// program) is not classified: it leaves to the host.
class RunService {
public:
    explicit RunService(Session& session);
    RunService(const RunService&) = delete;
    RunService& operator=(const RunService&) = delete;

    struct Outcomes {
        RunOutcome run;
        std::optional<RunOutcome> step;  // when the step after the run ran
    };
    Outcomes run(const RunRequest& request, RunListener& listener);

    // The month file's record of the last run.
    const MonthlyRunRecord& record() const { return record_; }

private:
    RunOutcome runOne(const Operation& operation, CatalogTable* catalog, std::optional<std::int32_t> code,
                      std::optional<CareInput> care, const std::function<void(std::optional<std::int32_t>)>& beforeQuestion);

    Session& session_;
    MonthlyRunRecord record_;
};

// The step that the settings' after_run names for a run of the row: a row
// that may follow a run, after a run of a button's row; null for none ("")
// or a value that names no such row.
const Operation* stepFromSetting(std::span<const Operation> operations, const std::string& afterRun,
                                 const Operation& operation);

// A window's request for a click on a row: its marks, the dry run and the
// backup before the run as its context menu has them, the settings' backup
// folder and check, and the step that after_run names.
RunRequest windowRequest(std::span<const Operation> operations, const Operation& operation,
                         CatalogTable& catalog, const Settings& settings, bool dryRun, bool backup);

}  // namespace quelvora::operations
