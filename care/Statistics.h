#pragma once

#include <string>

#include "catalog/CatalogTable.h"
#include "session/Session.h"

namespace quelvora::care {

namespace statistics_texts {
inline constexpr const char* kMenuText = "Estatísticas do banco de dados";
inline constexpr const char* kStatus = "Lendo as estatísticas do banco de dados...";
inline constexpr const char* kCounting = "Contando as linhas: ";
inline constexpr const char* kFileSize = "Tamanho do arquivo: ";
inline constexpr const char* kTransactions = "Transações: ";
inline constexpr const char* kAttachments = "Conexões ao banco de dados: ";
inline constexpr const char* kAttachmentsOwn = " (contando esta)";
inline constexpr const char* kMissing = ": a tabela não existe no banco de dados";
inline constexpr const char* kCountFailed = "Falha ao contar as linhas de ";
}  // namespace statistics_texts

// "SCA_ITEM (Itens)": how a catalog entry is named in the log.
std::string entryName(const CatalogRecord& record);

// Reads what the database says of itself (file size when the file is on this
// machine, page size and count, ODS version, the header's transaction
// figures, the attachments) and counts the rows of every marked catalog
// entry; an entry the database lacks is told, and the count goes on.
// Read-only; runs inside the frame.
void statistics(Session& session, const CatalogTable& catalog);

}  // namespace quelvora::care
