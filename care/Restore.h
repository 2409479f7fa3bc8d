#pragma once

#include <optional>
#include <string>

#include "session/Session.h"

namespace quelvora::care {

namespace restore_texts {
inline constexpr const char* kStatusRestore = "Restauração: ";
inline constexpr const char* kStatusCounting = "Restauração: conferindo ";
inline constexpr const char* kStatusVerify = "Conferência da cópia: ";
inline constexpr const char* kStatusVerifyCounting = "Conferência da cópia: contando ";
inline constexpr const char* kTargetExists =
    "já existe; a restauração nunca grava sobre um arquivo existente (use outro nome, ou --replace para o banco "
    "de dados). Nada foi alterado.";
inline constexpr const char* kOtherOwner =
    " pertence a outro usuário, e o banco restaurado não poderia ter o mesmo dono: rode a restauração como "
    "esse "
    "usuário ou como administrador. Nada foi alterado.";
inline constexpr const char* kNotRestorable = "A cópia não pôde ser restaurada: ";
inline constexpr const char* kVerifyImpossible =
    "Não foi possível conferir a cópia de segurança (isto não quer dizer que ela esteja ruim): ";
inline constexpr const char* kVerifyFailed = "A cópia de segurança não passou na conferência: ";
}  // namespace restore_texts

struct RestoreChoice {
    std::string backup;
    // The new database; without it, <name>-restaurado-<yyyymmdd-hhmmss>.fdb
    // beside the host's database.
    std::optional<std::string> into;
    // Over the host's database, the old file kept renamed
    // <name>-antes-da-restauracao-<yyyymmdd-hhmmss>.fdb.
    bool replace = false;
    bool keepOriginal = true;
    // The word of the old file's kept name: <name>-<word>-<yyyymmdd-hhmmss>.fdb.
    const char* keptAs = "antes-da-restauracao";
};

// The new database a restore without --into writes.
std::string defaultRestoreTarget(const std::string& databasePath, std::time_t when);

// Restores a gbak-format backup in the operation frame. Into a new file:
// never over an existing one, restored under a temporary name, opened and
// counted, then named. Over the host's database: refused while other
// connections are attached, then the same check and the replace that keeps
// the old file, as a compaction does.
void RestoreBackup(Session& session, const RestoreChoice& choice);

// Checks a backup: restored into a temporary database beside it, every table
// counted, the database removed. One log entry with what it holds, or one
// failure entry with why it does not restore.
void VerifyBackup(Session& session, const std::string& backup);

}  // namespace quelvora::care
