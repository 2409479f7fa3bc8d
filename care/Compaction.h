#pragma once

#include <functional>
#include <optional>
#include <string>

#include "session/Session.h"

namespace quelvora::care {

namespace compaction_texts {
inline constexpr const char* kStatusBackup = "Compactação: cópia: ";
inline constexpr const char* kStatusRestore = "Compactação: restauração: ";
inline constexpr const char* kStatusCounting = "Compactação: conferindo ";
inline constexpr const char* kMismatch =
    "O banco compactado não confere com o original; nada foi substituído e o banco novo foi apagado. Diferenças:";
inline constexpr const char* kDryRun = "Ensaio: a compactação não é feita num ensaio; nada foi alterado.";
inline constexpr const char* kNeedsInto =
    "Para compactar um banco de dados num servidor, informe o caminho do banco novo no servidor (--into).";
inline constexpr const char* kServerCopyLeft =
    "A cópia intermediária ficou no servidor (o serviço não apaga arquivos do servidor): ";
}  // namespace compaction_texts

struct CompactionChoice {
    // A server's database: the new file on the server. Nothing is replaced.
    std::optional<std::string> into;
    // Keep the original renamed beside the new file.
    bool keepOriginal = true;
};

// Compacts the host's database by a backup and restore cycle, in the
// operation frame: refused while other connections are attached; the new
// file is restored beside the original with its page size, compared with it
// (row counts, generators, metadata), and only then takes its name, the
// original renamed <name>-antes-da-compactacao-<yyyymmdd-hhmmss>.fdb. Any
// failure, mismatch or interruption leaves the original as it was and
// removes the temporary files. The sizes and the time go to the log and the
// run's results.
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
