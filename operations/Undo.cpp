/*
 * Plans and runs the undoing of run N of the state folder's history, 1 being the newest.
 * readRunNumber turns a typed answer into N. planUndo reads the newest N runs, takes the Nth and
 * lists the later runs on the same database. undoTarget, undoConfirmation and undo each build the
 * plan again from the history, and undo restores the run's backup over its database through
 * care::RestoreBackup.
 */
#include "operations/Undo.h"

#include <charconv>

#include "care/Restore.h"
#include "operations/Operations.h"
#include "session/StateFolder.h"

namespace quelvora::operations {

namespace {

std::string described(std::size_t number, const RecordedRun& run) {
    return std::to_string(number) + " (" + run.operation + ", " + run.startTime + ")";
}

}  // namespace

std::int32_t readRunNumber(const std::string& answer) {
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), number);
    // The whole answer must be a number of at least 1: "3" gives 3, while "", "3a", "0", "-1" or a
    // value past int32 range throw.
    if (answer.empty() || error != std::errc() || end != answer.data() + answer.size() || number < 1)
        throw OperationError("'" + answer + "' não é o número de uma execução do histórico (1 é a mais recente).");
    return number;
}

UndoPlan planUndo(std::int32_t number) {
    // Checked before the casts to size_t below, where zero or a negative number would wrap.
    if (number < 1) throw OperationError("Não há execução " + std::to_string(number) + " no histórico.");
    const std::string folder = stateFolder();
    // Only the newest `number` runs are read; total still counts every recorded run, for the
    // message.
    const RunHistory history = readRunHistory(folder, static_cast<std::size_t>(number));
    if (history.runs.size() < static_cast<std::size_t>(number))
        throw OperationError("Não há execução " + std::to_string(number) + " no histórico (" +
                             std::to_string(history.total) + " execuções registradas).");
    // Newest first, so run 3 is runs[2].
    UndoPlan plan{history.runs[static_cast<std::size_t>(number) - 1], {}};
    if (plan.run.backup.empty())
        throw OperationError("A execução " + described(static_cast<std::size_t>(number), plan.run) +
                             " não fez cópia de segurança antes de começar: não há como desfazê-la.");
    // i-- > 0 tests before it decrements, so i goes from number-2 down to 0 and number 1 lists
    // nothing. The lower indexes hold the newer runs, so walking down lists them oldest first,
    // each with its history number i+1: for run 3, run 2 and then run 1.
    for (std::size_t i = static_cast<std::size_t>(number) - 1; i-- > 0;) {
        const RecordedRun& later = history.runs[i];
        // Dry runs and runs that never connected changed nothing on the database, so they are not
        // listed as lost.
        if (later.database == plan.run.database && !later.dryRun && later.outcome != RunOutcome::NotConnected)
            plan.later.emplace_back(i + 1, later);
    }
    return plan;
}

UndoTarget undoTarget(std::int32_t number) {
    const UndoPlan plan = planUndo(number);
    UndoTarget target{plan.run.database, std::nullopt};
    // The kind stays empty when the record names neither "ZORVAN" nor "PDV".
    if (plan.run.kind == "ZORVAN") target.kind = DatabaseKind::Zorvan;
    if (plan.run.kind == "PDV") target.kind = DatabaseKind::Pdv;
    return target;
}

std::string undoConfirmation(const Request& request) {
    const UndoPlan plan = planUndo(request.code);
    std::string text = "Desfazer a execução " + described(static_cast<std::size_t>(request.code), plan.run) +
                       "?\r\nO banco de dados " + plan.run.database + " volta ao estado da cópia " +
                       plan.run.backup + "; a cópia é restaurada e conferida antes de tomar o lugar do banco, que " +
                       (request.care.keepOriginal ? "fica guardado com outro nome na mesma pasta."
                                                  : "é apagado depois da conferência.");
    if (!plan.later.empty()) {
        text += "\r\nO que estas execuções posteriores fizeram no mesmo banco também se perde:";
        for (const auto& [number, run] : plan.later) text += "\r\n  " + described(number, run);
    }
    return text;
}

void undo(Session& session, const Request& request) {
    const UndoPlan plan = planUndo(request.code);
    // The plan is read again at run time, and a host database that differs from the run's is
    // refused before any restore.
    if (request.databasePath != plan.run.database)
        throw OperationError("A execução " + std::to_string(request.code) + " foi feita no banco de dados " +
                             plan.run.database + ", não em " + request.databasePath + ": nada foi alterado.");
    care::RestoreChoice choice;
    choice.backup = plan.run.backup;
    // Restores over the database in place; keeping the old file follows the request's care input,
    // as the confirmation told the person.
    choice.replace = true;
    choice.keepOriginal = request.care.keepOriginal;
    choice.keptAs = "antes-de-desfazer";
    care::RestoreBackup(session, choice);
}

}  // namespace quelvora::operations
