#include "cli/Cli.h"

#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "catalog/CatalogTable.h"
#include "cli/HistoryCommand.h"
#include "cli/JsonReport.h"
#include "cli/Options.h"
#include "cli/Printing.h"
#include "cli/RunStatus.h"
#include "operations/RunService.h"
#include "db/ClientLibrary.h"
#include "db/DbError.h"
#include "db/Version.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "session/BackupBeforeRun.h"
#include "session/Credentials.h"
#include "session/DatabaseKindCheck.h"
#include "session/DryRunReport.h"
#include "session/RunControl.h"
#include "session/RunRecord.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/StateFolder.h"

namespace quelvora::cli {

namespace {

// What the command line asks for, read and checked: nothing is sent yet.
struct Prepared {
    Options options;
    Settings settings;
    Credentials credentials;
    CatalogTable catalog;
    std::optional<std::int32_t> code;
};

// Whether the run asks a question before it starts: every button's
// operation does (some inside their frame); a care operation when its row
// has a question for this input (a restore into a new file and a backup's
// check have none).
bool asksConfirmation(const Prepared& p) {
    const Options& o = p.options;
    if (o.operation->appears.button) return true;
    if (o.operation->confirmation == nullptr) return false;
    operations::Request request;
    request.code = p.code.value_or(0);
    request.care = {o.backupFile, o.into, o.replace, !o.noKeep};
    return !o.operation->confirmation(request).empty();
}

// Reads the options, the settings and the marks, and converts the code by
// the operation's own rule and message. An error is told on stderr and gives
// the status to end with.
std::optional<int> prepare(const std::vector<std::string>& args, Terminal& terminal,
                           std::span<const Operation> operations, Prepared& p) {
    std::ostream& err = terminal.err;
    try {
        p.options = parse(args, operations);
        if (p.options.help) {
            terminal.out << helpText(operations) << std::flush;
            return kExitOk;
        }
        if (p.options.commands) {
            terminal.out << commandsText(operations) << std::flush;
            return kExitOk;
        }
        if (p.options.version) {
            // The settings may name the client; what else they hold, and a
            // settings file that is missing or no file, is no concern of
            // --version.
            std::ostringstream problems;
            Settings settings;
            try {
                settings = readSettings(p.options.settings, operations, problems);
            } catch (const UsageError&) {
            }
            for (const std::string& line : db::versionLines("quelvora-cli", settings.clientLibrary))
                terminal.out << line << "\n";
            terminal.out << std::flush;
            return kExitOk;
        }
        const Options& o = p.options;
        if (o.history)
            return runHistoryCommand({o.last, o.show, o.json, !o.noHeader}, stateFolder(), terminal.out, err);
        p.settings = readSettings(o.settings, operations, err);
        // Found before anything is asked: without it no operation can run.
        if (o.operation != nullptr) db::loadClient(p.settings.clientLibrary);
        if (o.operation != nullptr) p.credentials = commandLineCredentials(o, p.settings);
        // Only the number, written again in decimal, goes on.
        if (o.operation != nullptr && o.operation->input != operations::InputStep::None)
            p.code = o.operation->codeInput->read(o.code);
        if (o.operation != nullptr && o.operation->databaseOfCode != nullptr) {
            // An undo: the database and kind of the run it undoes.
            operations::UndoTarget target = o.operation->databaseOfCode(*p.code);
            p.options.database = std::move(target.database);
            p.options.kind = target.kind;
        } else if (o.operation != nullptr && !o.kind && (o.operation->needsItsKind || o.operation->usesMarks)) {
            // Only the database was given: it tells its kind. One that cannot
            // be opened is left to the run, whose connect step says why and
            // whose record keeps it.
            bool opened = true;
            try {
                p.options.kind = kindOfDatabaseAt(*o.database, p.credentials, p.settings.lcCtype);
            } catch (const db::DbError&) {
                opened = false;
            }
            if (opened && !o.kind && o.operation->needsItsKind)
                throw OperationError(wrongKindText(*o.database, DatabaseKind::Zorvan, std::nullopt));
        }
        // The window's marks at start-up are a choice for clearing: a care
        // operation that reads the marks (the statistics) takes every entry
        // unless --marks says otherwise.
        const bool care = o.operation != nullptr && !o.operation->appears.button;
        if (o.kind && (o.operation == nullptr || o.operation->usesMarks))
            applyMarks(p.catalog, *o.kind, care && !o.marks ? std::optional<std::string>("all") : o.marks);
        if (o.operation == nullptr) return listCatalog(p.catalog, !o.noHeader, o.json, terminal.out);
        if (o.logPath && !RunRecord::appendable(*o.logPath))
            throw UsageError("não foi possível abrir o arquivo de registro " + *o.logPath);
        if (!o.yes && !terminal.inputIsTerminal && asksConfirmation(p))
            throw UsageError("a operação pede confirmação e não há terminal: nada foi enviado (use --yes)");
    } catch (const UsageError& e) {
        err << "quelvora-cli: " << e.what() << "\n(quelvora-cli --help mostra o uso)\n" << std::flush;
        return kExitRefused;
    } catch (const OperationError& e) {
        tellError(err, e.what());
        return kExitRefused;
    } catch (const db::ClientMissing& e) {
        err << "quelvora-cli: " << e.what() << "\n" << std::flush;
        return kExitConnection;
    }
    return std::nullopt;
}

// Tells whoever asked (the signal handling) of the run control while the
// session lives, and that it is gone when it goes.
class SessionNotice {
public:
    SessionNotice(const std::function<void(RunControl*)>& onSession, RunControl& control) : onSession_(onSession) {
        if (onSession_) onSession_(&control);
    }
    ~SessionNotice() {
        if (onSession_) onSession_(nullptr);
    }
    SessionNotice(const SessionNotice&) = delete;
    SessionNotice& operator=(const SessionNotice&) = delete;

private:
    const std::function<void(RunControl*)>& onSession_;
};

// What the terminal says before a question: the database and what the
// answer applies to.
std::vector<std::string> confirmationContext(const Prepared& p, const std::string& path) {
    const Options& o = p.options;
    const bool backup = (o.backup || p.settings.backupBeforeRun) && operations::backupBeforeRunApplies(*o.operation);
    return operations::runFacts(*o.operation, o.kind, path, &p.catalog, p.code, o.dryRun, backup).lines();
}

// Whether the code an operation was given matched anything: a run that went
// through with no row changed says it did not; one that an error ended (a
// refusal of the code) says nothing of it.
std::optional<bool> codeMatched(const Prepared& p, const RunControl& control, const operations::RunOutcome& outcome) {
    const RunSummary& summary = control.summary();
    if (!p.code || !control.frameWasOpened() || !summary.connected || summary.interrupted ||
        outcome.end != operations::RunEnd::Done)
        return std::nullopt;
    return summary.rowsAffected > 0;
}

// The end of a run on stderr, as its record ends; with --json, the run's
// document on stdout.
void tellEnd(const Prepared& p, const RunControl& control, const operations::RunOutcome& outcome,
             const JsonReport& json, int status, Terminal& terminal) {
    if (!control.frameWasOpened()) return;
    const std::optional<bool> matched = codeMatched(p, control, outcome);
    terminal.err << operations::runEndLine(outcome) << "\n";
    if (matched && !*matched)
        terminal.err << "resumo: o código " << *p.code << " não corresponde a nenhuma linha; nada foi alterado\n";
    terminal.err << std::flush;
    if (p.options.json && json.finished()) terminal.out << json.document(status, matched) << "\n" << std::flush;
}

// The care step after the run: --then, else the settings' after_run (a
// value the settings file checked against the table) for a button's
// operation; null when there is none.
const Operation* stepAfter(const Prepared& p, std::span<const Operation> operations) {
    const Options& o = p.options;
    if (o.then) return operations::findCommand(operations, *o.then);
    return operations::stepFromSetting(operations, p.settings.afterRun, *o.operation);
}

// The command line's side of a run and of the step after it: each ends
// with its status, its summary on stderr and, with --json, its document;
// the step's questions name the step; a step that does not run says why.
class CommandLineRuns : public operations::RunListener {
public:
    CommandLineRuns(const Prepared& p, CliHost& host, const RunControl& control, const LogOption& log,
                    const JsonReport& json, Terminal& terminal)
        : p_(p), host_(host), control_(control), log_(log), json_(json), terminal_(terminal) {}

    void runEnded(const Operation& operation, const operations::RunOutcome& outcome) override {
        const Prepared& current = step_ ? *step_ : p_;
        const int status = statusOf(outcome, operation, host_, log_, terminal_.err);
        tellEnd(current, control_, outcome, json_, status, terminal_);
        (step_ ? stepStatus_ : runStatus_) = status;
    }
    void stepStarting(const Operation& step) override {
        step_.emplace();
        step_->options = p_.options;
        step_->options.operation = &step;
        step_->options.commandName = std::string(step.command);
        step_->options.marks.reset();
        step_->settings = p_.settings;
        step_->credentials = p_.credentials;
        host_.setConfirmationContext(confirmationContext(*step_, host_.databasePath()));
    }
    void stepSkipped(const Operation& step, operations::StepSkip why) override {
        const char* text =
            why == operations::StepSkip::DryRun ? "não executado depois de um ensaio"
            : why == operations::StepSkip::Failures
                ? "não executado: a execução terminou com falhas (--then-always o executa mesmo assim)"
                : "não executado: a execução não foi até o fim";
        terminal_.err << "quelvora-cli: " << step.command << " depois da execução: " << text << "\n"
                      << std::flush;
    }

    // The worse of the two: a step that failed is what the caller must see.
    int status() const { return stepStatus_ != kExitOk ? stepStatus_ : runStatus_; }

private:
    const Prepared& p_;
    CliHost& host_;
    const RunControl& control_;
    const LogOption& log_;
    const JsonReport& json_;
    Terminal& terminal_;
    std::optional<Prepared> step_;
    int runStatus_ = kExitOk;
    int stepStatus_ = kExitOk;
};

int runCommandLine(const std::vector<std::string>& args, Terminal& terminal,
                   const std::function<void(RunControl*)>& onSession, std::span<const Operation> operations) {
    Prepared p;
    if (const std::optional<int> status = prepare(args, terminal, operations, p)) return *status;
    const Options& o = p.options;
    // Without --database the kind names the settings' path.
    const std::string path =
        o.database ? *o.database : (o.kind == DatabaseKind::Pdv ? p.settings.pdvPath : p.settings.zorvanPath);
    CliHost host(terminal, o.kind, path, o.quiet, o.yes);
    host.setVerbose(o.verbose);
    host.setLogToStderr(o.json);
    host.setConfirmationContext(confirmationContext(p, path));
    Session session(host, p.settings, p.credentials);
    RunControl& control = session.control();
    control.addObserver(&host);
    LogOption log(o.logPath, terminal.err);
    log.observe(control);
    // Every run in the month's record of the state folder too, as the
    // window's: the history lists both programs' runs. A record that could
    // not be written there is told, and changes no status.
    operations::RunService runs(session);
    struct MonthlyNotice {
        const MonthlyRunRecord& record;
        std::ostream& err;
        ~MonthlyNotice() {
            if (!record.written()) err << "quelvora-cli: " << record.failure() << "\n" << std::flush;
        }
    } monthlyNotice{runs.record(), terminal.err};
    DryRunReport dryRunReport(host);
    if (o.dryRun) control.addObserver(&dryRunReport);
    JsonReport json;
    if (o.json) control.addObserver(&json);
    const SessionNotice notice(onSession, control);

    operations::RunRequest request;
    request.operation = o.operation;
    request.catalog = &p.catalog;
    request.code = p.code;
    if (!o.operation->appears.button)
        request.care = operations::CareInput{o.backupFile, o.into, o.replace, !o.noKeep};
    request.dryRun = o.dryRun;
    // --backup, or the settings' backup_before_run; the folder from the
    // option, else from the settings, else beside the database.
    request.backup = o.backup || p.settings.backupBeforeRun;
    request.backupFolder = o.backupFolder.value_or(p.settings.backupFolder);
    request.verifyBackup = p.settings.verifyBackup;
    request.stepAfter = stepAfter(p, operations);
    request.stepAfterFailures = o.thenAlways;
    request.stepCare = operations::CareInput{o.backupFile, o.into, o.replace, !o.noKeep};
    CommandLineRuns listener(p, host, control, log, json, terminal);
    runs.run(request, listener);
    return listener.status();
}

}  // namespace

int run(const std::vector<std::string>& args, Terminal& terminal,
        const std::function<void(RunControl*)>& onSession) {
    return run(args, terminal, onSession, operations::table());
}

int run(const std::vector<std::string>& args, Terminal& terminal, const std::function<void(RunControl*)>& onSession,
        std::span<const Operation> operations) {
    // The errors the run expects are told where they are met; anything else
    // (a bug, memory exhausted) is told here instead of ending in terminate.
    try {
        return runCommandLine(args, terminal, onSession, operations);
    } catch (const std::exception& e) {
        terminal.err << "quelvora-cli: erro inesperado: " << e.what() << "\n" << std::flush;
    } catch (...) {
        terminal.err << "quelvora-cli: erro inesperado\n" << std::flush;
    }
    return kExitFailures;
}

int withLostOutput(int status, Terminal& terminal) {
    terminal.out.flush();
    terminal.err.flush();
    const bool outLost = terminal.out.fail();
    if (!outLost && !terminal.err.fail()) return status;
    if (outLost) {
        // Told on stderr when it can still be written.
        terminal.err << "quelvora-cli: a saída padrão não pôde ser gravada; a execução foi até o fim\n"
                     << std::flush;
    }
    return status == kExitOk || status == kExitFailures ? kExitOutputLost : status;
}

}  // namespace quelvora::cli
