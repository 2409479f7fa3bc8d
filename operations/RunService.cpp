/*
 * Carries one run from a host's request to its outcomes. run sets the run control's dry run and
 * backup before the run, and runOne hands the row to operations::run and turns each expected
 * exception into a RunEnd with its text. The listener hears the run's facts before its question,
 * each end, and whether the step after the run starts or why it is skipped. The step goes through
 * the same runOne once the run's backup is cleared. runFacts, runEndLine and windowRequest build
 * the texts and the window's request that the hosts show and send.
 */
#include "operations/RunService.h"

#include "db/DbError.h"
#include "session/BackupBeforeRun.h"
#include "session/DatabaseKindCheck.h"
#include "session/RunRecord.h"

namespace quelvora::operations {

// The record observes the session's run control from construction on, so each run through this
// service, step included, reaches record().
RunService::RunService(Session& session) : session_(session) { session_.control().addObserver(&record_); }

RunOutcome RunService::runOne(const Operation& operation, CatalogTable* catalog,
                              std::optional<std::int32_t> code, std::optional<CareInput> care,
                              const std::function<void(std::optional<std::int32_t>)>& beforeQuestion) {
    RunOutcome outcome;
    // Only a row that sends its kind's statements gets an expected kind, the host's selected one;
    // every other row clears it, so an earlier run's expectation does not carry over.
    session_.control().expectKind(operation.needsItsKind ? std::optional(session_.host().databaseKind())
                                                         : std::nullopt);
    session_.control().deferBackup(operation.input == InputStep::InsideFrame);
    try {
        // Only a refusal needs setting here: Done is the default end, and the catches below set
        // every other end.
        if (operations::run(operation, session_, {catalog, code, std::move(care), beforeQuestion}) ==
            Outcome::Refused)
            outcome.end = RunEnd::Refused;
    } catch (const BackupFailed& e) {
        outcome.end = RunEnd::BackupFailed;
        outcome.error = e.what();
    } catch (const RunInterrupted&) {
        // The frame's closing steps have run; the run control logged after
        // which statement.
        outcome.end = RunEnd::Interrupted;
    } catch (const WrongKind& e) {
        outcome.end = RunEnd::WrongKind;
        outcome.error = e.what();
        // WrongKind and LoggedFailure are already in the log, so the host can show the text
        // without logging it again; a plain OperationError or DbError is not.
        outcome.errorLogged = true;
    } catch (const LoggedFailure& e) {
        outcome.end = RunEnd::Failed;
        outcome.error = e.what();
        outcome.errorLogged = true;
    } catch (const OperationError& e) {
        outcome.end = RunEnd::Failed;
        outcome.error = e.what();
    } catch (const db::DbError& e) {
        outcome.end = RunEnd::Failed;
        outcome.error = e.what();
        outcome.databaseError = true;
    }
    // Read after the try whether or not something was thrown, so a failed or stopped run still
    // reports whether the frame opened and its summary's counts.
    outcome.frameOpened = session_.control().frameWasOpened();
    outcome.summary = session_.control().summary();
    return outcome;
}

RunService::Outcomes RunService::run(const RunRequest& request, RunListener& listener) {
    RunControl& control = session_.control();
    control.setDryRun(request.dryRun);
    control.setBackupBeforeRun(request.backup && backupBeforeRunApplies(*request.operation)
                                   ? std::optional(request.backupFolder)
                                   : std::nullopt,
                               request.verifyBackup);
    Outcomes outcomes;
    OperationHost& host = session_.host();
    // Computed the same way as the control's backup above, so the mode line of the facts matches
    // what the control will do.
    const bool backup = request.backup && backupBeforeRunApplies(*request.operation);
    // Captures by reference and is handed only to the run; the step gets an empty function, so no
    // facts are told before a step's question.
    const auto beforeQuestion = [&](std::optional<std::int32_t> code) {
        listener.aboutToAsk(runFacts(*request.operation,
                                     host.databaseKindKnown() ? std::optional(host.databaseKind()) : std::nullopt,
                                     host.databasePath(), request.catalog, code, request.dryRun, backup));
    };
    outcomes.run = runOne(*request.operation, request.catalog, request.code, request.care, beforeQuestion);
    listener.runEnded(*request.operation, outcomes.run);
    const Operation* step = request.stepAfter;
    if (step == nullptr) return outcomes;

    // The first match wins: a dry run with failures reports DryRun, and a refused run NotFinished,
    // since wentThrough is false for any end but Done and for a run not connected or interrupted.
    // closing() is asked only when nothing else skips the step.
    std::optional<StepSkip> skip;
    if (request.dryRun)
        skip = StepSkip::DryRun;
    else if (!outcomes.run.wentThrough())
        skip = StepSkip::NotFinished;
    else if (outcomes.run.summary.failures > 0 && !request.stepAfterFailures)
        skip = StepSkip::Failures;
    else if (listener.closing())
        skip = StepSkip::Closing;
    if (skip) {
        listener.stepSkipped(*step, *skip);
        return outcomes;
    }
    listener.stepStarting(*step);
    // The run's own backup, if any, is made; the step's entries show below
    // the run's.
    control.setBackupBeforeRun(std::nullopt);
    session_.keepLogForNextRun();
    outcomes.step = runOne(*step, request.catalog, std::nullopt, request.stepCare, {});
    listener.runEnded(*step, *outcomes.step);
    return outcomes;
}

std::vector<std::string> RunFacts::lines() const {
    // Database and operation always come first; the mode line is added only when set, so line()
    // gives "Banco de dados: …; Operação: …" with no trailing separator.
    std::vector<std::string> out{database, operation};
    if (!mode.empty()) out.push_back(mode);
    return out;
}

std::string RunFacts::line() const {
    std::string out;
    for (const std::string& part : lines()) out += (out.empty() ? "" : "; ") + part;
    return out;
}

RunFacts runFacts(const Operation& operation, std::optional<DatabaseKind> kind, const std::string& database,
                  const CatalogTable* catalog, std::optional<std::int32_t> code, bool dryRun, bool backup) {
    RunFacts facts;
    facts.database = "Banco de dados: " + database + (kind ? std::string(" (") + kindName(*kind) + ")" : "");
    facts.operation = "Operação: " + std::string(operation.command);
    if (code) facts.operation += ", código " + std::to_string(*code);
    // The count only applies to rows that use marks and when a catalog is given: records whose
    // EXCLUIR is "S", e.g. 3 of 39 gives ", 3 de 39 entradas do catálogo marcadas".
    if (operation.usesMarks && catalog != nullptr) {
        int marked = 0;
        for (const CatalogRecord& record : catalog->records())
            if (record.EXCLUIR == "S") ++marked;
        facts.operation += ", " + std::to_string(marked) + " de " + std::to_string(catalog->recordCount()) +
                           " entradas do catálogo marcadas";
    }
    // The dry run wins: with both set, only the simulation line shows, since nothing is written.
    if (dryRun)
        facts.mode = "Simulação: nada será gravado";
    else if (backup)
        facts.mode = "Cópia de segurança antes da execução";
    return facts;
}

std::string runEndLine(const RunOutcome& outcome) {
    std::string line = runSummaryLine(outcome.summary);
    // Either the summary or the end may carry the stop; the backup is named only when one was
    // made.
    if (outcome.summary.interrupted || outcome.end == RunEnd::Interrupted) {
        line += "; execução interrompida: o que foi enviado até o comando em andamento foi gravado";
        if (!outcome.summary.backup.empty())
            line += "; o estado de antes da execução está na cópia " + outcome.summary.backup;
    }
    return line;
}

const Operation* stepFromSetting(std::span<const Operation> operations, const std::string& afterRun,
                                 const Operation& operation) {
    // Only a button's row gets a step, and only a row with afterRun set may be one; a command that
    // names no row, or names an ordinary operation, gives null.
    if (afterRun.empty() || !operation.appears.button) return nullptr;
    const Operation* step = findCommand(operations, afterRun);
    return step != nullptr && step->afterRun ? step : nullptr;
}

RunRequest windowRequest(std::span<const Operation> operations, const Operation& operation,
                         CatalogTable& catalog, const Settings& settings, bool dryRun, bool backup) {
    RunRequest request;
    request.operation = &operation;
    request.catalog = &catalog;
    request.dryRun = dryRun;
    request.backup = backup;
    request.backupFolder = settings.backupFolder;
    request.verifyBackup = settings.verifyBackup;
    // Code, care, stepAfterFailures and stepCare stay at their defaults: the row asks what it
    // lacks, and a run with failures skips the step.
    request.stepAfter = stepFromSetting(operations, settings.afterRun, operation);
    return request;
}

}  // namespace quelvora::operations
