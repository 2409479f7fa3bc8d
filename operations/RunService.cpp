#include "operations/RunService.h"

#include "db/DbError.h"
#include "session/BackupBeforeRun.h"

namespace quelvora::operations {

RunService::RunService(Session& session) : session_(session) { session_.control().addObserver(&record_); }

RunOutcome RunService::runOne(const Operation& operation, CatalogTable* catalog,
                              std::optional<std::int32_t> code, std::optional<CareInput> care) {
    RunOutcome outcome;
    try {
        if (operations::run(operation, session_, {catalog, code, std::move(care)}) == Outcome::Refused)
            outcome.end = RunEnd::Refused;
    } catch (const BackupFailed& e) {
        outcome.end = RunEnd::BackupFailed;
        outcome.error = e.what();
    } catch (const RunInterrupted&) {
        // The frame's closing steps have run; the run control logged after
        // which statement.
        outcome.end = RunEnd::Interrupted;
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
    outcomes.run = runOne(*request.operation, request.catalog, request.code, request.care);
    listener.runEnded(*request.operation, outcomes.run);
    const Operation* step = request.stepAfter;
    if (step == nullptr) return outcomes;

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
    outcomes.step = runOne(*step, request.catalog, std::nullopt, request.stepCare);
    listener.runEnded(*step, *outcomes.step);
    return outcomes;
}

const Operation* stepFromSetting(std::span<const Operation> operations, const std::string& afterRun,
                                 const Operation& operation) {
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
    request.stepAfter = stepFromSetting(operations, settings.afterRun, operation);
    return request;
}

}  // namespace quelvora::operations
