#include "session/BackupCheck.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/FileCare.h"
#include "platform/Paths.h"
#include "platform/System.h"

namespace quelvora {

namespace {

std::atomic<int> checksOfThisProcess{0};

// Removes the local folder of the check's database however the check ends.
struct LocalLeftover {
    std::string path;
    ~LocalLeftover() {
        std::error_code ignore;
        if (!path.empty()) std::filesystem::remove_all(platform::pathFromUtf8(path), ignore);
    }
};

// The restore's error is about writing the check's own database: the disk
// is full, or the file could not be created or written.
bool checkCouldNotWrite(const std::string& error, const std::string& restored) {
    for (const std::string& full :
         {std::string("No space left on device"), std::string(std::strerror(ENOSPC)),
          std::string("free disk space exhausted")})
        if (error.find(full) != std::string::npos) return true;
    return error.find(restored) != std::string::npos &&
           (error.find("\"write\"") != std::string::npos || error.find("\"open") != std::string::npos ||
            error.find("create") != std::string::npos);
}

// <file>.conferencia-<process id>-<n>, a new folder that only its owner may
// enter; BackupNotCheckable when none can be made.
std::string privateFolderBeside(const std::string& file) {
    const std::string stem = file + ".conferencia-" + std::to_string(platform::processId()) + "-";
    for (int n = ++checksOfThisProcess;; n = ++checksOfThisProcess) {
        const std::string name = stem + std::to_string(n);
        std::error_code ec;
        if (platform::createPrivateFolder(name, ec)) return name;
        if (ec != std::errc::file_exists)
            throw BackupNotCheckable("não foi possível criar a pasta temporária da conferência " + name + ": " +
                                     platform::errorText(ec));
    }
}

std::string thousands(std::int64_t value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ".");
    return digits;
}

}  // namespace

std::string temporaryDatabaseOnServer(const std::string& file) {
    return file + ".conferencia-" + std::to_string(platform::processId()) + "-" +
           std::to_string(++checksOfThisProcess) + ".fdb";
}

std::string connectionPathFor(const std::string& serviceName, const std::string& file) {
    constexpr std::string_view kService = "service_mgr";
    if (serviceName == kService || !serviceName.ends_with(kService)) return file;
    return serviceName.substr(0, serviceName.size() - kService.size()) + file;
}

DatabaseContents verifyBackupFile(const db::Database& credentials, const std::string& serviceName,
                                  const std::string& backupPath, const db::ServiceManager::OutputLine& onLine,
                                  const std::function<void(const std::string&)>& beforeTable) {
    const bool remote = serviceName != "service_mgr";
    // Locally inside a folder only its owner may enter: the engine makes
    // every database it creates readable by its group.
    std::string restored;
    LocalLeftover leftover;
    if (remote) {
        restored = temporaryDatabaseOnServer(backupPath);
    } else {
        leftover.path = privateFolderBeside(backupPath);
        restored = leftover.path + "/conferencia.fdb";
    }
    try {
        db::ServiceManager service(serviceName, credentials.userName(), credentials.password(),
                                   credentials.role());
        service.restoreWithPageSize(backupPath, restored, 0, onLine);
    } catch (const db::DbError& e) {
        if (!remote && checkCouldNotWrite(e.what(), restored)) throw BackupNotCheckable(e.what());
        throw;
    }
    db::Database database;
    connectLike(database, credentials, connectionPathFor(serviceName, restored));
    DatabaseContents contents;
    try {
        contents = readContents(database, beforeTable);
    } catch (...) {
        // A server's file goes only through the server.
        if (remote) {
            try {
                database.drop();
            } catch (const db::DbError&) {
                // The count's error is the one to tell.
            }
        }
        throw;
    }
    // Dropped through the engine that made it: a server's file can be
    // removed no other way; a local one goes with it too.
    database.drop();
    return contents;
}

std::string contentsSummary(const DatabaseContents& contents) {
    const std::size_t tables = contents.rowCounts.size();
    const std::int64_t rows = contents.totalRows();
    return std::to_string(tables) + (tables == 1 ? " tabela, " : " tabelas, ") + thousands(rows) +
           (rows == 1 ? " linha" : " linhas");
}

}  // namespace quelvora
