#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quelvora {

// One row of the catalog (CDS_TABELAS). Texts are UTF-8; the field sizes
// count characters.
struct CatalogRecord {
    std::int32_t TABELA_ORDEM = 0;
    std::string TABELA_NOME;   // at most 31 characters
    std::string DESCRICAO;     // at most 60 characters
    std::string EXCLUIR;       // one character: "S" clears, anything else keeps

    bool operator==(const CatalogRecord&) const = default;
};

inline constexpr int kTableNameSize = 31;
inline constexpr int kDescriptionSize = 60;
inline constexpr int kMarkSize = 1;

// The in-memory catalog table: records kept in TABELA_ORDEM order (its index),
// with a cursor. Observers hear of every change so a view can follow.
class CatalogTable {
public:
    // Removes every record; the cursor goes to "no record".
    void clear();
    // Inserts and posts a record at its place in TABELA_ORDEM order; the new
    // record becomes current.
    void insert(const CatalogRecord& record);
    // Replaces the whole content (as loading a file does); the cursor goes to
    // the first record.
    void assign(std::vector<CatalogRecord> records);

    int recordCount() const { return static_cast<int>(records_.size()); }
    const std::vector<CatalogRecord>& records() const { return records_; }

    // Cursor: index of the current record, -1 when the table is empty.
    int recNo() const { return cursor_; }
    void setRecNo(int index);
    void first();
    const CatalogRecord& current() const;

    // Moves the cursor to the record whose TABELA_NOME equals the name without
    // regard to letter case; returns false and leaves the cursor when none.
    bool locate(const std::string& tableName);

    // Edit and post the current record's mark.
    void setCurrentMark(const std::string& mark);

    // Called after every change, with what changed: the whole content, one
    // record's mark (row), or the cursor (row: the new current record).
    enum class Change { Content, Record, Cursor };
    using Observer = std::function<void(Change change, int row)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }

private:
    void changed(Change change, int row = -1);

    std::vector<CatalogRecord> records_;
    int cursor_ = -1;
    Observer observer_;
};

}  // namespace quelvora
