#include "session/StateFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Paths.h"
#include "platform/PrivateFiles.h"
#include "platform/System.h"

namespace quelvora {

std::string stateFolder() { return platform::utf8FromPath(platform::userStateFolder()); }

std::string monthlyRunRecordPath(const std::string& folder, std::time_t when) {
    const std::tm local = platform::localTime(when);
    char name[32];
    std::strftime(name, sizeof name, "quelvora-%Y-%m.log", &local);
    return folder + "/" + name;
}

bool makePrivateFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    // Parents first, each new one closed to other users: the records name
    // databases and what was deleted from them.
    const fs::path path = platform::pathFromUtf8(folder);
    fs::path partial;
    for (const fs::path& part : path) {
        partial /= part;
        if (fs::exists(partial, ec)) continue;
        if (!fs::create_directory(partial, ec)) return false;
        fs::permissions(partial, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return fs::is_directory(folder, ec);
}

void MonthlyRunRecord::fail(std::string why) {
    written_ = false;
    failure_ = std::move(why);
}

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
    if (platform::writableByOthers(folder)) {
        fail("a pasta dos registros " + folder +
             " pode ser alterada por outros usuários: o registro da execução não foi gravado");
        return;
    }
    lastPath_ = monthlyRunRecordPath(folder, std::time(nullptr));
    record_.emplace(lastPath_);
    record_->runStarted(info);
}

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
    if (!record_->written())
        fail("não foi possível gravar o registro da execução em " + lastPath_ + ": " + record_->failure());
    record_.reset();
}

}  // namespace quelvora
