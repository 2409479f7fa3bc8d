#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/CatalogTable.h"

namespace quelvora {

// A selection file could not be read or written; what() says why.
class SelectionFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// CRC-32 (the zip polynomial) that closes a selection file, over every byte
// before it.
std::uint32_t selectionFileChecksum(const std::string& data);

// Binary selection file: magic tag, version, the four field definitions and
// every record. Writing replaces the file whole, through a flushed temporary
// file beside it; the folder is not created.
void saveSelectionFile(const std::string& path, const std::vector<CatalogRecord>& records);
// Reads and validates a whole file; throws SelectionFileError on anything that
// is not a well-formed selection file.
std::vector<CatalogRecord> loadSelectionFile(const std::string& path);

// The messages of the two selection buttons.
namespace selection_texts {
inline constexpr const char* kSaved = "O arquivo foi salvo com sucesso.";
inline constexpr const char* kWriteFailure = "Falha na gravação do arquivo:\r\n";
inline constexpr const char* kNotFound = "Arquivo não encontrado!";
inline constexpr const char* kCountMismatch = "O Arquivo selecionado está diferente das tabelas configuradas!";
inline constexpr const char* kReadFailure = "Falha na abertura do arquivo:\r\n";
}  // namespace selection_texts

// btn_SalvarSelecaoClick / btn_AbrirSelecaoClick: do the work and return the
// message to show; every failure becomes the write- or read-failure message.
std::string saveSelection(const std::string& path, const CatalogTable& table);
std::string loadSelection(const std::string& path, CatalogTable& table);

}  // namespace quelvora
