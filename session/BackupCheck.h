#pragma once

#include <functional>
#include <string>

#include "db/Database.h"
#include "db/Services.h"
#include "session/DatabaseContents.h"

namespace quelvora {

namespace backup_check_texts {
inline constexpr const char* kStatus = "Conferindo a cópia: ";
inline constexpr const char* kCounting = "Conferindo a cópia: contando ";
inline constexpr const char* kFailed = "A cópia de segurança não passou na conferência: ";
}  // namespace backup_check_texts

// The check itself could not be made: no room or no right to write its
// temporary database beside the backup. Nothing is known of the backup.
class BackupNotCheckable : public db::DbError {
public:
    using db::DbError::DbError;
};

// A temporary database beside a server's file, as the server sees the name:
// <file>.conferencia-<process id>-<n>.fdb (its files cannot be looked at
// from here: the process id and this process's count make the name one
// nobody else takes).
std::string temporaryDatabaseOnServer(const std::string& file);

// The database path to connect to a file that a service (serviceName of a
// db::ServiceTarget) holds: the file itself for the embedded engine,
// "host:file" or "inet://host/file" for a server.
std::string connectionPathFor(const std::string& serviceName, const std::string& file);

// Checks a gbak-format backup: restored by the service into a temporary
// database beside it, every table counted, the database removed again
// however the check ends. Returns what the backup holds; a backup that does
// not restore (cut short, damaged, no backup at all) ends in db::DbError;
// one whose check could not be written, in BackupNotCheckable. The
// temporary database is owner-only from its creation.
// credentials gives the user, password, role and character set; onLine
// hears the service's output, beforeTable each table as it is counted.
DatabaseContents verifyBackupFile(const db::Database& credentials, const std::string& serviceName,
                                  const std::string& backupPath, const db::ServiceManager::OutputLine& onLine,
                                  const std::function<void(const std::string&)>& beforeTable = {});

// "5 tabelas, 1.234 linhas": what a checked backup holds.
std::string contentsSummary(const DatabaseContents& contents);

}  // namespace quelvora
