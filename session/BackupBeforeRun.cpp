#include "session/BackupBeforeRun.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "db/Services.h"
#include "session/BackupCheck.h"
#include "session/ToolProgress.h"
#include "platform/ExclusiveFiles.h"
#include "platform/Paths.h"
#include "platform/System.h"

namespace quelvora {

namespace {

// Numbers this process's backups: with the process id it makes names that no
// other run chooses.
std::atomic<int> backupsOfThisProcess{0};

std::string withoutExtension(const std::string& file) { return file.substr(0, file.size() - 4); }

// The service writes into a new owner-only file beside the backup's name:
// its bytes are never readable by others, even while it is written, and an
// interrupted backup leaves no file under the backup's name.
std::string createTemporaryFile(const std::string& firstChoice, int run) {
    const std::string stem = firstChoice + "." + std::to_string(platform::processId()) + "-";
    for (int n = run;; ++n) {
        const std::string temporary = stem + std::to_string(n) + ".tmp";
        std::error_code ec;
        if (platform::createOwnerOnlyFile(temporary, ec)) return temporary;
        // A file left by a killed run of an earlier process with this id.
        if (ec != std::errc::file_exists)
            throw db::DbError("não foi possível criar o arquivo " + temporary + ": " +
                              platform::errorText(ec));
    }
}

// The finished backup takes the first free one of its names. The rename
// never replaces a file, so of two runs that race for one name the second
// takes the next.
std::string giveFinalName(const std::string& temporary, const std::string& firstChoice) {
    for (int n = 1;; ++n) {
        const std::string file = backupFileChoice(firstChoice, n);
        std::error_code ec;
        if (platform::renameWithoutReplacing(temporary, file, ec)) return file;
        if (ec != std::errc::file_exists)
            throw db::DbError("não foi possível dar à cópia o nome " + file + ": " + platform::errorText(ec));
    }
}

// Removes the file it names when it goes, however the backup ended (a
// service error, an exception of the host while it shows progress).
struct TemporaryFile {
    std::string path;
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        std::error_code ignore;
        if (!path.empty()) std::filesystem::remove(platform::pathFromUtf8(path), ignore);
    }
};

void createFolderOf(const std::string& file) {
    const std::filesystem::path parent = platform::pathFromUtf8(file).parent_path();
    std::error_code ec;
    if (parent.empty() || std::filesystem::is_directory(parent, ec)) return;
    // Another run may make the same folder at the same moment: what counts
    // is that it is there afterwards, whoever made it.
    std::error_code made;
    std::filesystem::create_directories(parent, made);
    if (!std::filesystem::is_directory(parent, ec))
        throw db::DbError("não foi possível criar a pasta " + platform::utf8FromPath(parent) + ": " +
                          platform::errorText(made ? made : ec));
}

}  // namespace

std::string backupFilePath(const std::string& databasePath, const std::string& folder, std::time_t when) {
    // Both separators: a server path may be a Windows one.
    const std::size_t cut = databasePath.find_last_of("/\\");
    const std::string fileName = cut == std::string::npos ? databasePath : databasePath.substr(cut + 1);
    const std::size_t dot = fileName.rfind('.');
    const std::string name = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    std::string where = folder;
    if (where.empty()) where = cut == std::string::npos ? "." : databasePath.substr(0, cut == 0 ? 1 : cut);
    const char separator =
        where.find('\\') != std::string::npos && where.find('/') == std::string::npos ? '\\' : '/';
    if (where.back() != '/' && where.back() != '\\') where += separator;
    const std::tm local = platform::localTime(when);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S.fbk", &local);
    return where + name + stamp;
}

std::string backupFileChoice(const std::string& firstChoice, int n) {
    return n <= 1 ? firstChoice : withoutExtension(firstChoice) + "-" + std::to_string(n) + ".fbk";
}

std::string serverBackupFilePath(const std::string& firstChoice, long processId, int run) {
    return withoutExtension(firstChoice) + "-" + std::to_string(processId) + "-" + std::to_string(run) +
           ".fbk";
}

namespace {
// The run record names a local backup wherever the history is read from.
std::string absoluteName(const std::string& file) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(platform::pathFromUtf8(file), ec);
    return ec ? file : platform::utf8FromPath(absolute.lexically_normal());
}
}  // namespace

void makeBackupBeforeRun(Session& session, const std::string& folder) {
    OperationHost& host = session.host();
    const db::ServiceTarget target = db::serviceTargetFor(host.databasePath());
    const int run = ++backupsOfThisProcess;
    const std::string firstChoice = backupFilePath(target.databasePath, folder, std::time(nullptr));
    // The server's file cannot be reserved from here: its name is one that
    // only this run can choose.
    std::string file =
        target.remote ? serverBackupFilePath(firstChoice, platform::processId(), run) : firstChoice;
    TemporaryFile temporary;
    try {
        if (!target.remote) {
            createFolderOf(firstChoice);
            temporary.path = createTemporaryFile(firstChoice, run);
        }
        db::ServiceManager service(target.serviceName, session.DB_GERAL.userName(), session.DB_GERAL.password(),
                                   session.DB_GERAL.role());
        // The embedded service manager truncates the file it is given and
        // keeps its owner-only mode.
        service.backup(target.databasePath, target.remote ? file : temporary.path,
                       toolProgress(session, backup_texts::kStatus));
        if (!target.remote) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(platform::pathFromUtf8(temporary.path), ec);
            if (ec || size == 0) throw db::DbError("o arquivo da cópia não foi criado");
            file = giveFinalName(temporary.path, firstChoice);
            temporary.path.clear();
        }
    } catch (const db::DbError& e) {
        // A copy cut short is no copy: the temporary file goes with it.
        const std::string text =
            backup_texts::kFailed + file + ":\r\n" + e.what() + "\r\n" + backup_texts::kNothingSent;
        session.AddLog(LogKind::Failure, text);
        throw BackupFailed(text);
    }
    session.AddLog(LogKind::Backup, (target.remote ? backup_texts::kDoneByServer : backup_texts::kDone) + file);
    session.control().backupMade(target.remote ? file : absoluteName(file));
    if (session.control().verifyBackup()) verifyBackupBeforeRun(session, target.serviceName, file);
}

void verifyBackupBeforeRun(Session& session, const std::string& serviceName, const std::string& file) {
    OperationHost& host = session.host();
    auto show = [&host](const std::string& text) {
        host.setStatusText(text);
        host.processMessages();
    };
    DatabaseContents contents;
    try {
        contents = verifyBackupFile(
            session.DB_GERAL, serviceName, file,
            toolProgress(session, backup_check_texts::kStatus),
            [&](const std::string& table) { show(backup_check_texts::kCounting + table); });
    } catch (const db::DbError& e) {
        // The copy stays where it is, for whoever wants to look at it; the
        // run does not start on it.
        const std::string text = backup_check_texts::kFailed + file + ":\r\n" + e.what() + "\r\n" +
                                 backup_texts::kNothingSent;
        session.AddLog(LogKind::Failure, text);
        throw BackupFailed(text);
    }
    session.AddLog(LogKind::Information, backup_texts::kVerified + contentsSummary(contents) + ".");
}

}  // namespace quelvora
