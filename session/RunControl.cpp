/*
 * Implements the session's run control: it listens to every statement execution, keeps the run's
 * summary and tells the observers what happens. The operation frame drives it in order:
 * frameOpened resets summary and stage and announces the run, then connected, beforeExecute and
 * afterExecute around each statement with checkInterruption before it, frameClosing,
 * beforeClosingCommit, which rolls back a dry run, and frameClosed, which clears the stop request
 * and reports the summary. The stage is atomic so other threads can read how far a run has come.
 * Free helpers split SQL into upper-case leading words and make recorded paths absolute.
 */
#include "session/RunControl.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "db/Services.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "session/DatabaseKindCheck.h"
#include "session/Session.h"

namespace quelvora {

namespace {

// Skips leading bytes up to and including blank, control characters among them, and upper-cases
// the rest as ASCII.
std::string upperTrimmed(const std::string& sql) {
    std::size_t b = 0;
    while (b < sql.size() && static_cast<unsigned char>(sql[b]) <= ' ') ++b;
    std::string out;
    out.reserve(sql.size() - b);
    for (std::size_t i = b; i < sql.size(); ++i) out += platform::asciiUpper(sql[i]);
    return out;
}

// The words of a statement, split at blanks and control characters.
std::vector<std::string> leadingWords(const std::string& upper, std::size_t count) {
    // Stops after count words. A '(' ends a word and is then skipped as a separator, so "INSERT
    // INTO T(A)" yields INSERT, INTO, T, A.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (words.size() < count && i < upper.size()) {
        while (i < upper.size() && static_cast<unsigned char>(upper[i]) <= ' ') ++i;
        const std::size_t start = i;
        while (i < upper.size() && static_cast<unsigned char>(upper[i]) > ' ' && upper[i] != '(') ++i;
        if (i > start) words.push_back(upper.substr(start, i - start));
        else if (i < upper.size()) ++i;
    }
    return words;
}

std::string localTimeNow() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = platform::localTime(now);
    // The format of RunInfo::startTime; 32 bytes hold its 19 characters and the terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The path as the client was given it, a local relative one made absolute:
// the embedded engine opens it from the current folder, which the record
// would not say. A name with no file behind it stays as it is (an alias of
// the engine's databases.conf, or a path that fails to connect).
std::string absoluteLocalPath(const std::string& path, bool onlyAnExistingFile) {
    namespace fs = std::filesystem;
    // Empty paths and those the service layer takes for a server's are kept as given, since a
    // local folder says nothing about them.
    if (path.empty() || db::serviceTargetFor(path).remote) return path;
    const fs::path name = platform::pathFromUtf8(path);
    if (name.is_absolute()) return path;
    std::error_code ec;
    const fs::path absolute = fs::absolute(name, ec);
    // With onlyAnExistingFile, a name that is no file here, such as an alias, stays unchanged; a
    // failing absolute() also keeps the input.
    if (ec || (onlyAnExistingFile && !fs::exists(absolute, ec))) return path;
    return platform::utf8FromPath(absolute.lexically_normal());
}

// For the connected database: the file must exist, so aliases survive unchanged.
std::string recordedDatabasePath(const std::string& path) { return absoluteLocalPath(path, true); }

}  // namespace

// For files a run writes, which may not exist yet.
std::string recordedFilePath(const std::string& path) { return absoluteLocalPath(path, false); }

bool isGeneratorRestart(const std::string& sql) {
    const std::vector<std::string> words = leadingWords(upperTrimmed(sql), 4);
    // Example: "set generator G to 0" and "ALTER SEQUENCE G RESTART WITH 1" (RESTART as fourth
    // word) are restarts; "ALTER SEQUENCE G" alone is not.
    if (words.size() >= 2 && words[0] == "SET" && words[1] == "GENERATOR") return true;
    if (words.size() >= 4 && words[0] == "ALTER" && (words[1] == "SEQUENCE" || words[1] == "GENERATOR") &&
        words[3] == "RESTART")
        return true;
    return false;
}

std::string changedTable(const std::string& sql) {
    const std::vector<std::string> words = leadingWords(upperTrimmed(sql), 5);
    if (words.size() >= 3 && words[0] == "DELETE" && words[1] == "FROM") return words[2];
    // UPDATE OR INSERT INTO T is tested before plain UPDATE, which would return OR. Names come
    // back upper-cased, so "delete from t" gives T.
    if (words.size() >= 5 && words[0] == "UPDATE" && words[1] == "OR" && words[2] == "INSERT") return words[4];
    if (words.size() >= 2 && words[0] == "UPDATE") return words[1];
    if (words.size() >= 3 && words[0] == "INSERT" && words[1] == "INTO") return words[2];
    return {};
}

void RunControl::checkInterruption() {
    // summary_.interrupted makes this log and throw happen once per run; outside a frame or while
    // held, a request waits for a later check.
    if (!inFrame_ || interruptionHeld_ || summary_.interrupted || !interruptionRequested()) return;
    summary_.interrupted = true;
    session_.AddLog(LogKind::Interruption, lastStatement_.empty() ? std::string(run_texts::kInterruptedBeforeAny)
                                           : run_texts::kInterruptedAfter + lastStatement_);
    throw RunInterrupted("Processamento interrompido pelo usuário");
}

void RunControl::describe(std::string operation, std::vector<std::pair<std::string, std::string>> parameters) {
    operation_ = std::move(operation);
    parameters_ = std::move(parameters);
}

void RunControl::addParameter(const std::string& name, const std::string& value) {
    for (RunObserver* o : observers_) o->parameterKnown(name, value);
}

void RunControl::addResult(const std::string& name, const std::string& value) {
    const RunResult result{name, value, false};
    for (RunObserver* o : observers_) o->resultKnown(result);
}

void RunControl::addResult(const std::string& name, std::int64_t value) {
    const RunResult result{name, std::to_string(value), true};
    for (RunObserver* o : observers_) o->resultKnown(result);
}

void RunControl::backupMade(const std::string& file) {
    summary_.backup = file;
    for (RunObserver* o : observers_) o->backupMade(file);
}

void RunControl::toolOutput(const std::string& line) {
    for (RunObserver* o : observers_) o->toolOutput(line);
}

bool RunControl::toolOutputAsked() const {
    for (const RunObserver* o : observers_)
        if (o->asksForToolOutput()) return true;
    return false;
}

void RunControl::setTotalSteps(int total) { totalSteps_ = total; }

void RunControl::stepStarting() {
    // The host hears the steps done before this one, so the first call reports 0 of the total.
    session_.host().progress(stepsDone_, totalSteps_);
    ++stepsDone_;
}

void RunControl::frameOpened() {
    inFrame_ = true;
    frameWasOpened_ = true;
    // A backup before a run that is not a dry run counts as sending from the start, so a host will
    // not end the process during it.
    stage_.store(backupFolder_ && !dryRun_ ? Stage::Sending : Stage::NothingSent);
    summary_ = {};
    summary_.dryRun = dryRun_;
    stepsDone_ = 0;
    totalSteps_ = 0;
    lastStatement_.clear();
    started_ = std::chrono::steady_clock::now();
    // In a dry run the shared transaction's commits are held, so everything stays in one
    // transaction that beforeClosingCommit rolls back.
    session_.TR_GERAL.setCommitsHeld(dryRun_);
    // The recorded path is spent by this run even when no observer hears it, so it cannot carry
    // over to the next run.
    const std::optional<std::string> recordedDatabase = std::exchange(recordedDatabase_, std::nullopt);
    if (observers_.empty()) return;
    RunInfo info;
    info.startTime = localTimeNow();
    info.osUser = platform::osUserName();
    if (session_.host().databaseKindKnown()) info.kind = kindName(session_.host().databaseKind());
    // A path given by recordDatabase may be a file not yet written; the host's path is made
    // absolute only when its file exists.
    info.databasePath = recordedDatabase ? recordedFilePath(*recordedDatabase)
                                         : recordedDatabasePath(session_.host().databasePath());
    info.operation = operation_;
    info.parameters = parameters_;
    info.dryRun = dryRun_;
    for (RunObserver* o : observers_) o->runStarted(info);
}

void RunControl::connected() { summary_.connected = true; }

void RunControl::frameClosing() {
    for (RunObserver* o : observers_) o->runEnding();
}

void RunControl::beforeClosingCommit() {
    // Only a dry run with its transaction still open is rolled back here, before the closing
    // commit could write it.
    if (dryRun_ && session_.TR_GERAL.inTransaction()) session_.TR_GERAL.rollback();
}

void RunControl::frameClosed() {
    inFrame_ = false;
    interruptionHeld_ = false;
    stage_.store(Stage::NoRun);
    session_.TR_GERAL.setCommitsHeld(false);
    // A stop asked for during this run is spent; the next run starts afresh.
    interruptionRequested_.store(false, std::memory_order_relaxed);
    // Elapsed time runs on the steady clock from frameOpened, unaffected by changes to the wall
    // clock.
    summary_.totalSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    for (RunObserver* o : observers_) o->runFinished(summary_);
}

void RunControl::logEntry(LogKind kind, const std::string& text) {
    // Only Failure entries count, whatever their text.
    if (kind == LogKind::Failure) ++summary_.failures;
    for (RunObserver* o : observers_) o->logEntry(kind, text);
}

bool RunControl::beforeExecute(db::Statement& statement, db::TraceKind kind) {
    stage_.store(Stage::Sending);
    pendingText_ = statement.tracedText();
    // Only in a dry run is an executed (not opened) generator restart withheld: its record goes to
    // the observers marked skipped, and false keeps it from being sent.
    if (!dryRun_ || kind != db::TraceKind::Execute || !isGeneratorRestart(pendingText_)) return true;
    StatementRecord record;
    record.sql = pendingText_;
    record.skipped = true;
    for (RunObserver* o : observers_) o->statementDone(record);
    return false;
}

void RunControl::afterExecute(db::Statement& statement, db::TraceKind kind, std::chrono::nanoseconds elapsed,
                              bool failed) {
    // Every execution counts, failed ones included, and becomes the statement an interruption
    // names; the record is built only for a dry run or when observers listen.
    lastStatement_ = pendingText_;
    ++summary_.statements;
    if (!detailed()) return;
    StatementRecord record;
    record.sql = pendingText_;
    record.query = kind == db::TraceKind::Open;
    record.milliseconds = std::chrono::duration<double, std::milli>(elapsed).count();
    record.failed = failed;
    if (!failed && !record.query) record.rowsAffected = statement.rowsAffected();
    // Failed statements and queries keep rowsAffected at -1, so they add to no table.
    const std::string table = record.rowsAffected >= 0 ? changedTable(record.sql) : std::string();
    if (!table.empty()) {
        summary_.rowsAffected += record.rowsAffected;
        bool found = false;
        // A linear search keeps tables in order of first change; several statements on one table
        // add up under one entry.
        for (auto& [name, rows] : summary_.rowsPerTable) {
            if (name != table) continue;
            rows += record.rowsAffected;
            found = true;
            break;
        }
        if (!found) summary_.rowsPerTable.emplace_back(table, record.rowsAffected);
    }
    for (RunObserver* o : observers_) o->statementDone(record);
}

void RunControl::committed() {
    for (RunObserver* o : observers_) o->committed();
}

}  // namespace quelvora
