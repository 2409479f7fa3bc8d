#pragma once

#include <ctime>
#include <string>

#include "session/Session.h"

namespace quelvora {

namespace backup_texts {
inline constexpr const char* kStatus = "Cópia de segurança: ";
inline constexpr const char* kDone = "Cópia de segurança gravada em ";
inline constexpr const char* kDoneByServer = "Cópia de segurança gravada pelo servidor em ";
inline constexpr const char* kFailed = "Falha na cópia de segurança do banco de dados em ";
inline constexpr const char* kVerified = "Cópia conferida (restaurada num banco temporário e contada): ";
inline constexpr const char* kNothingSent =
    "A operação não foi iniciada; nada foi enviado ao banco de dados.";
}  // namespace backup_texts

// Ends a run before its connection when the backup before it failed; its
// failure entry is in the log.
class BackupFailed : public LoggedFailure {
public:
    using LoggedFailure::LoggedFailure;
};

// <folder>/<name>-<yyyymmdd-hhmmss>.fbk for the database path as its service
// sees it (the file name without its extension); an empty folder means the
// database's own folder. The first name a backup of that moment may take.
std::string backupFilePath(const std::string& databasePath, const std::string& folder, std::time_t when);

// The n-th name a local backup takes when those before it are taken: the
// first choice itself, then <...>-2.fbk, <...>-3.fbk.
std::string backupFileChoice(const std::string& firstChoice, int n);

// A backup that a server writes: <...>-<process id>-<run>.fbk, a name that
// no other run chooses (this process numbers its backups).
std::string serverBackupFilePath(const std::string& firstChoice, long processId, int run);

// The step before the first statement of a run that asked for a backup: a
// gbak-format backup of the host's database path through the services API
// (the embedded engine's for a local file, the server's for host:path, which
// writes the file on its side), its output shown as status texts, one log
// entry for its file. A local backup is written owner-only under a temporary
// name and takes its own name only once complete, never over another file.
// On failure one log entry and BackupFailed: nothing has been sent, and no
// local file is left.
// With the run control's verifyBackup, the backup is then checked
// (verifyBackupBeforeRun).
void makeBackupBeforeRun(Session& session, const std::string& folder);

// Restores the backup just made into a temporary database beside it (on the
// server for a server's backup), counts every table and removes the
// database: one log entry with what it holds. A backup that fails the check
// is kept, logged as a failure, and ends the run with BackupFailed before
// its connection.
void verifyBackupBeforeRun(Session& session, const std::string& serviceName, const std::string& file);

}  // namespace quelvora
