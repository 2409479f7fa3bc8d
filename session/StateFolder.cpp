/*
 * Keeps one run record file per month in the per-user state folder and passes a run's events to
 * it. runStarted makes the folder when needed, refuses one that other users can write in, picks
 * the month's file and opens a RunRecord in record_. Every later event reaches that record only
 * while it is open. runFinished closes it and turns a failed write into failure_, so a run refused
 * at its start has record_ empty and its events are dropped.
 */
#include "session/StateFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/Paths.h"
#include "platform/PrivateFiles.h"
#include "platform/System.h"

namespace quelvora {

std::string stateFolder() { return platform::utf8FromPath(platform::userStateFolder()); }

// The month comes from local time. The name, such as quelvora-2024-03.log, is 20 characters, well
// within the buffer.
std::string monthlyRunRecordPath(const std::string& folder, std::time_t when) {
    const std::tm local = platform::localTime(when);
    char name[32];
    std::strftime(name, sizeof name, "quelvora-%Y-%m.log", &local);
    return folder + "/" + name;
}

bool makePrivateFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = platform::pathFromUtf8(folder);
    if (fs::is_directory(target, ec)) return true;
    // Up from the folder to the first one that exists, then down, making
    // each: a walk down from the root would ask about "C:" (no folder: the
    // current one of that drive) and "\\server" (no folder at all).
    std::vector<fs::path> missing;
    // The climb stops at an empty path (a relative path climbed past its first part) or at a root,
    // whose parent is itself. For /a/b/c with only /a present, missing holds /a/b/c, then /a/b,
    // and is made in reverse.
    for (fs::path path = target; !path.empty() && !fs::exists(path, ec); path = path.parent_path()) {
        missing.push_back(path);
        if (path == path.parent_path()) break;
    }
    // Each new one closed to other users: the records name databases and
    // what was deleted from them.
    for (auto part = missing.rbegin(); part != missing.rend(); ++part) {
        // A false return, whether from an error or a folder that appeared meanwhile, ends the
        // walk. owner_all with replace clears every group and other bit.
        if (!fs::create_directory(*part, ec)) return false;
        fs::permissions(*part, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    // The final check decides the result, also when the climb ended early on an error from
    // exists().
    return fs::is_directory(target, ec);
}

void MonthlyRunRecord::fail(std::string why) {
    written_ = false;
    failure_ = std::move(why);
}

// Everything left by the previous run is cleared first, so lastPath(), written() and failure()
// describe this run alone.
void MonthlyRunRecord::runStarted(const RunInfo& info) {
    record_.reset();
    written_ = true;
    failure_.clear();
    lastPath_.clear();
    const std::string folder = stateFolder();
    if (folder.empty() || !makePrivateFolder(folder)) {
        fail("não foi possível gravar o registro da execução (sem pasta de estado)");
        return;
    }
    // The check runs on the folder whether it was just made or found. A refusal leaves both
    // lastPath_ and record_ empty.
    if (platform::writableByOthers(folder)) {
        fail("a pasta dos registros " + folder +
             " pode ser alterada por outros usuários: o registro da execução não foi gravado");
        return;
    }
    // The month is fixed when the run starts, so a run that crosses the month's end stays in one
    // file.
    lastPath_ = monthlyRunRecordPath(folder, std::time(nullptr));
    record_.emplace(lastPath_);
    record_->runStarted(info);
}

// Between runs, or after a refused start, record_ is empty and the event is dropped.
void MonthlyRunRecord::statementDone(const StatementRecord& record) {
    if (record_) record_->statementDone(record);
}

void MonthlyRunRecord::logEntry(LogKind kind, const std::string& text) {
    if (record_) record_->logEntry(kind, text);
}

void MonthlyRunRecord::parameterKnown(const std::string& name, const std::string& value) {
    if (record_) record_->parameterKnown(name, value);
}

void MonthlyRunRecord::resultKnown(const RunResult& result) {
    if (record_) record_->resultKnown(result);
}

void MonthlyRunRecord::backupMade(const std::string& file) {
    if (record_) record_->backupMade(file);
}

void MonthlyRunRecord::committed() {
    if (record_) record_->committed();
}

void MonthlyRunRecord::runFinished(const RunSummary& summary) {
    if (!record_) return;
    record_->runFinished(summary);
    // The record's written() and failure() must be read before reset destroys it.
    if (!record_->written())
        fail("não foi possível gravar o registro da execução em " + lastPath_ + ": " + record_->failure());
    record_.reset();
}

}  // namespace quelvora
