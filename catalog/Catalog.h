#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "catalog/DatabaseKind.h"
#include "catalog/CatalogTable.h"

namespace quelvora {

struct CatalogEntry {
    std::string_view tableName;
    std::string_view description;
    std::string_view mark;
};

std::span<const CatalogEntry> pdvCatalogList();     // 39 entries
std::span<const CatalogEntry> zorvanCatalogList();  // 117 entries
std::span<const std::string_view> tabelasGroup();   // 27 names, cb_Tabelas
std::span<const std::string_view> produtosGroup();  // 34 names, cb_Produtos

// The two group check boxes of the ZORVAN catalog by name, Produtos first as
// the window applies them. SCA_UNIDADE and SCA_UNIDADE_XML are in both.
struct CatalogGroup {
    std::string_view name;  // "Produtos", "Tabelas"
    std::span<const std::string_view> members;
};
std::span<const CatalogGroup> catalogGroups();
// The group named by word in any case, or null.
const CatalogGroup* findCatalogGroup(std::string_view word);
// The names of the groups the entry is in, joined by ',' ("Produtos",
// "Tabelas", "Produtos,Tabelas"); empty when in none.
std::string groupsOfEntry(std::string_view tableName);

// Builds the catalog of a database kind from its fixed list, default marks.
class CatalogBuilder {
public:
    explicit CatalogBuilder(CatalogTable& table) : table_(table) {}
    void BuildCatalog(DatabaseKind kind);
    void AddCatalogRow(std::string_view tableName, std::string_view description, std::string_view mark);

private:
    CatalogTable& table_;
    int runningNumber_ = 0;
};

// Mark editing.
void SetTableMark(CatalogTable& table, std::string_view tableName, const std::string& mark);
// dbg_TabelasDblClick: "S" becomes "N", anything else "S".
void ToggleCurrentMark(CatalogTable& table);
// Applies a group check box: every name of the group gets "S" when checked,
// "N" otherwise.
void ApplyGroupMark(CatalogTable& table, std::span<const std::string_view> group, bool checked);
// Gives every entry the mark, row by row through the cursor as the grid's
// own edits go; the cursor ends on the last entry.
void MarkAll(CatalogTable& table, const std::string& mark);

// True when the entry is found (case-insensitive) and marked exactly "S";
// moves the cursor to the entry when found.
bool IsTableMarked(CatalogTable& table, std::string_view tableName);

}  // namespace quelvora
