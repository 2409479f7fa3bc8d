#include "session/BackupBeforeRun.h"

#include <filesystem>
#include <system_error>

#include "db/Services.h"
#include "platform/Paths.h"
#include "platform/System.h"

namespace quelvora {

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

void makeBackupBeforeRun(Session& session, const std::string& folder) {
    OperationHost& host = session.host();
    const db::ServiceTarget target = db::serviceTargetFor(host.databasePath());
    std::string file = backupFilePath(target.databasePath, folder, std::time(nullptr));
    std::error_code ec;
    if (!target.remote) {
        // Two runs in one second must not write over the first one's copy.
        const std::string base = file.substr(0, file.size() - 4);
        for (int n = 2; std::filesystem::exists(platform::pathFromUtf8(file), ec); ++n)
            file = base + "-" + std::to_string(n) + ".fbk";
    }
    try {
        if (!target.remote) {
            const std::filesystem::path parent = platform::pathFromUtf8(file).parent_path();
            if (!parent.empty() && !std::filesystem::is_directory(parent, ec) &&
                !std::filesystem::create_directories(parent, ec))
                throw db::DbError("não foi possível criar a pasta " + parent.string() + ": " + ec.message());
        }
        db::ServiceManager service(target.serviceName, session.DB_GERAL.userName(),
                                   session.DB_GERAL.password());
        service.backup(target.databasePath, file, [&host](const std::string& line) {
            host.setStatusText(backup_texts::kStatus + line);
            host.processMessages();
        });
        if (!target.remote && !std::filesystem::is_regular_file(platform::pathFromUtf8(file), ec))
            throw db::DbError("o arquivo da cópia não foi criado");
    } catch (const db::DbError& e) {
        // A copy cut short is no copy: nothing half-written is left behind.
        if (!target.remote) std::filesystem::remove(platform::pathFromUtf8(file), ec);
        const std::string text =
            backup_texts::kFailed + file + ":\r\n" + e.what() + "\r\n" + backup_texts::kNothingSent;
        session.AddLog(text);
        throw BackupFailed(text);
    }
    session.AddLog((target.remote ? backup_texts::kDoneByServer : backup_texts::kDone) + file);
}

}  // namespace quelvora
