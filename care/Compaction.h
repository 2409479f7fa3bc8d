#pragma once

#include <functional>
#include <optional>
#include <string>

#include "session/Session.h"

namespace quelvora::care {

namespace compaction_texts {
inline constexpr const char* kStatusBackup = "Compactação: cópia: ";
inline constexpr const char* kStatusRestore = "Compactação: restauração: ";
inline constexpr const char* kStatusCopying = "Compactação: cópia e restauração: ";
inline constexpr const char* kStatusCounting = "Compactação: conferindo ";
inline constexpr const char* kMismatch =
    "O banco compactado não confere com o original; nada foi substituído e o banco novo foi apagado. Diferenças:";
inline constexpr const char* kDryRun = "Ensaio: a compactação não é feita num ensaio; nada foi alterado.";
inline constexpr const char* kNeedsInto =
    "Para compactar um banco de dados num servidor, informe o caminho do banco novo no servidor (--into).";
inline constexpr const char* kIntoTaken =
    " já existe; a compactação grava o banco compactado só num arquivo novo (--into). Nada foi alterado.";
inline constexpr const char* kOtherOwner =
    " pertence a outro usuário, e o banco compactado não poderia ter o mesmo dono: rode a compactação como "
    "esse "
    "usuário ou como administrador. Nada foi alterado.";
inline constexpr const char* kBackupFailed = "A cópia do banco para a compactação não pôde ser gravada em ";
inline constexpr const char* kCopyFailed = "A cópia do banco para a compactação não pôde ser feita:\r\n";
inline constexpr const char* kRestoreFailed = "O banco compactado não pôde ser gravado em ";
inline constexpr const char* kOriginalUntouched = "O banco original não foi alterado.";
inline constexpr const char* kServerCopyLeft =
    "A cópia intermediária ficou no servidor (o serviço não apaga arquivos do servidor): ";
}  // namespace compaction_texts

struct CompactionChoice {
    // A new file for the compacted copy (on the server, for a server's
    // database): nothing is replaced, and an existing file is refused.
    std::optional<std::string> into;
    // Keep the original renamed beside the new file.
    bool keepOriginal = true;
};

// Compacts the host's database by a backup and restore cycle, in the
// operation frame: refused while other connections are attached. A local
// database's backup feeds the restore through memory as it is made (no
// backup file); a server's is written on the server and restored from
// there. Without --into the database is closed to other connections for the
// whole cycle (ClosedDatabase); the new file is restored beside the original
// (the file behind a link) with its page size and owner-only, compared with
// it (row counts, generators, metadata), given the original's owner and
// mode, and only then takes its name in one step, the original kept as
// <name>-antes-da-compactacao-<yyyymmdd-hhmmss>.fdb. Any failure, mismatch
// or interruption leaves the original as it was, removes the temporary
// files and is a failure entry of the log. The sizes and the time go to the
// log and the run's results.
void CompactDatabase(Session& session, const CompactionChoice& choice);

// For tests: called with the new database's connection path before it is
// compared with the original (a test damages it there). Empty by default.
void setBeforeCompactionCheck(std::function<void(const std::string&)> hook);

// Other connections to the database a session is connected to (its own and
// the engine's system ones not counted).
std::int64_t otherAttachments(Session& session);

// The same counted through a connection of its own to the path, with the
// credentials of `credentials` (a session whose connection is closed).
std::int64_t otherAttachmentsNow(const db::Database& credentials, const std::string& path);

// The refusal when other connections are attached: names their count.
std::string attachmentsRefusal(std::int64_t count, const std::string& what);

}  // namespace quelvora::care
